#ifndef NORRIK_PYTHON_ERRORS_H
#define NORRIK_PYTHON_ERRORS_H

#include <pybind11/pybind11.h>

#include <string>

namespace norrik::python {

// norrik.Error, the exception of every failure of the library.
void DefineErrors(pybind11::module_ &m);

// Raises norrik.Error with the message (FileNotFoundError when path names
// nothing).
[[noreturn]] void Fail(const std::string &message, const std::string &path = "");

} // namespace norrik::python

#endif
