#ifndef NORRIK_PYTHON_ANALYSIS_H
#define NORRIK_PYTHON_ANALYSIS_H

#include <pybind11/pybind11.h>

namespace norrik::python {

// norrik.analyse and its results: the analysis of a signal run (what
// 'norrik analyse' does), the devices' efficiencies as numpy arrays.
void DefineAnalysis(pybind11::module_ &m);

} // namespace norrik::python

#endif
