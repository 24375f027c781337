#ifndef NORRIK_PYTHON_RUNS_H
#define NORRIK_PYTHON_RUNS_H

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class TKaEvent;
class TKaDetector;

namespace norrik::python {

// The event geometry of a set-up folder.
class Setup {
public:
   explicit Setup(const std::string &folder);
   const std::string &Folder() const { return fFolder; }
   TKaEvent &Event() const { return *fEvent; }
   std::vector<std::tuple<int, int, int>> Detectors() const;

private:
   std::string fFolder;
   std::unique_ptr<TKaEvent> fEvent;
};

// The detector of the event; KeyError when the set-up has none such.
TKaDetector &DetectorOf(TKaEvent &event, int family, int detector);

void DefineRuns(pybind11::module_ &m);

} // namespace norrik::python

#endif
