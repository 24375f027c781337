"""Norrik from Python: test-beam runs, calibrations and framework files as numpy arrays.

    import norrik
    setup = norrik.Setup()                      # the shipped sample set-up
    for record in norrik.RawFile("run.raw", setup):
        raw = record.raw((7, 1))                # read-only view, valid until the next record
        kept = raw.copy()                       # copy what you keep beyond it
    values = norrik.read_values("run.raw", (7, 1))   # records x channels
    result = norrik.analyse("sig.raw", "Calib_Run1.root", output="run.root")
    result[5, 1].pad_efficiency                 # per pad, with .pad_error (binomial)

The library's messages on standard output are kept away unless norrik.verbose(True).
Failures raise norrik.Error (FileNotFoundError for a missing file) with the library's message.
"""

from . import _config

__version__ = _config.version
DATA = _config.data

_EXTENSION_NAMES = ("Setup", "RawFile", "Record", "read_values", "verbose", "is_verbose", "Error",
                    "Calibration", "DetectorCalibration", "calibrate", "open", "File", "Histogram",
                    "Axis", "Tree", "Branch", "Jagged", "analyse", "Analysis", "DeviceEfficiency")


def __getattr__(name):
    # The extension (and numpy with it) loads on first use, so that the import stays quick.
    if name in _EXTENSION_NAMES:
        from . import _api
        value = getattr(_api, name)
        globals()[name] = value
        return value
    raise AttributeError(f"module 'norrik' has no attribute {name!r}")


def __dir__():
    return sorted(list(globals()) + list(_EXTENSION_NAMES))
