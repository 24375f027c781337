/*
 * Creates the Python exception norrik.Error and raises it, or FileNotFoundError, from C++ code.
 * DefineErrors must run before Fail is used, since Fail raises through the exception object stored
 * there.
 */
#include "Errors.h"

#include <sys/stat.h>

namespace py = pybind11;

namespace norrik::python {

namespace {
PyObject *gError = nullptr;
}

void DefineErrors(py::module_ &m)
{
   gError = PyErr_NewExceptionWithDoc("norrik.Error", "A failure of the Norrik library, with the library's message.",
                                      PyExc_RuntimeError, nullptr);
   m.attr("Error") = py::handle(gError);
}

void Fail(const std::string &message, const std::string &path)
{
   struct stat info;
   // An empty path, the default, skips this test.
   if (!path.empty() && stat(path.c_str(), &info) != 0) {
      PyErr_SetString(PyExc_FileNotFoundError, message.c_str());
      throw py::error_already_set();
   }
   PyErr_SetString(gError, message.c_str());
   throw py::error_already_set();
}

} // namespace norrik::python
