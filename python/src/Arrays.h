#ifndef NORRIK_PYTHON_ARRAYS_H
#define NORRIK_PYTHON_ARRAYS_H

#include <pybind11/numpy.h>

#include <memory>

namespace norrik::python {

// A read-only numpy array over n values at data, keeping owner alive while
// the array (or any view of it) lives.
template <class T, class Owner>
pybind11::array ReadOnlyView(const T *data, pybind11::ssize_t n, const std::shared_ptr<Owner> &owner)
{
   auto *keep = new std::shared_ptr<Owner>(owner);
   pybind11::capsule base(keep, [](void *p) { delete static_cast<std::shared_ptr<Owner> *>(p); });
   pybind11::array_t<T> view({n}, {static_cast<pybind11::ssize_t>(sizeof(T))}, data, base);
   pybind11::detail::array_proxy(view.ptr())->flags &= ~pybind11::detail::npy_api::NPY_ARRAY_WRITEABLE_;
   return std::move(view);
}

} // namespace norrik::python

#endif
