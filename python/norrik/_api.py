"""What the package offers, from the extension."""

from ._norrik import (Error, Setup, Record, RawFile, read_values, verbose, is_verbose,  # noqa: F401
                      Calibration, DetectorCalibration, calibrate,
                      open, File, Histogram, Axis, Tree, Branch, Jagged,
                      analyse, Analysis, DeviceEfficiency)
