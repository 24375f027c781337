#include "Files.h"
namespace norrik::python { void DefineFiles(pybind11::module_ &) {} }
