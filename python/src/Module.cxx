// The extension module norrik._norrik; the package norrik (norrik/__init__.py) offers it.
#include "Analysis.h"
#include "Errors.h"
#include "Files.h"
#include "Calibration.h"
#include "Quiet.h"
#include "Runs.h"

namespace py = pybind11;
using namespace norrik::python;

// The body runs when Python first imports the extension. The name _norrik must match that of the
// built library file, or the import does not find its entry function.
PYBIND11_MODULE(_norrik, m)
{
   m.doc() = "Norrik: test-beam runs, calibrations and framework files as numpy arrays.";
   DefineErrors(m);
   // A bare verbose() switches the messages on.
   m.def("verbose", &SetVerbose, py::arg("on") = true,
         "Lets the library's messages on standard output through (True) or keeps them away (False, the default).");
   m.def("is_verbose", &IsVerbose);
   DefineRuns(m);
   DefineCalibration(m);
   DefineFiles(m);
   DefineAnalysis(m);
}
