"""What the package offers, from the extension and around it."""

from ._norrik import Error, Setup, Record, RawFile, read_values, verbose, is_verbose  # noqa: F401
