#ifndef NORRIK_PYTHON_FILES_H
#define NORRIK_PYTHON_FILES_H

#include <pybind11/pybind11.h>

namespace norrik::python {

// Framework files: histograms and trees.
void DefineFiles(pybind11::module_ &m);

} // namespace norrik::python

#endif
