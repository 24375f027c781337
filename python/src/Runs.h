#ifndef NORRIK_PYTHON_RUNS_H
#define NORRIK_PYTHON_RUNS_H

#include "RunInput.h"
#include "TKaTestData.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class TKaCalibration;
class TKaDetector;
class TKaEvent;
class TKaClusterFinder;
class TKaSignalProcessor;
class TKaTrackFinder;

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

// A raw file whose every record header has passed the checks of the
// application library (which refuses, with its message, what would make the
// library's reader end the program), and that reader.
struct Run {
   RunInput input;
   std::string path;
   std::unique_ptr<TKaTestData> reader;
   long long read = 0; // records read so far
   // With a calibration: pedestal, common mode and S/N of every signal record.
   std::shared_ptr<TKaCalibration> calibration;
   std::unique_ptr<TKaSignalProcessor> processor;
   std::unique_ptr<TKaClusterFinder> clusters;
   std::unique_ptr<TKaTrackFinder> tracks; // null when the set-up has no telescope to track with

   Run(const std::string &setupFolder, const std::string &rawFile);
   ~Run();
   void UseCalibration(std::shared_ptr<TKaCalibration> calibration, float snCut);
   // The pedestal files Ped_Det<family>_Run<run> of dir, for the file's first run.
   void LoadPedestals(const std::string &dir);
   long long Records() const { return input.Facts().records; }
   // The next record into the event (FillData on it with fill, and the
   // processor's pass on a signal record); false at the end.
   // Call it within a LibraryCall.
   bool Next(bool fill);
};

// A str or path-like as a file name.
std::string PathOf(const pybind11::object &path);
// The folder of a Setup, a folder name, or the shipped set-up for None.
std::string SetupFolderOf(const pybind11::object &setup);

// The detector of the event; KeyError when the set-up has none such.
TKaDetector &DetectorOf(TKaEvent &event, int family, int detector);

void DefineRuns(pybind11::module_ &m);

} // namespace norrik::python

#endif
