// Calibrations of pedestal runs from Python.
#include "Calibration.h"
#include "Errors.h"
#include "Quiet.h"
#include "Runs.h"

#include "FrameworkOutput.h"
#include "SetupIdentity.h"

#include "TFile.h"
#include "TNamed.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaEvent.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>

namespace py = pybind11;

namespace norrik::python {

namespace {

using CalibrationPtr = std::shared_ptr<TKaCalibration>;

// One detector's calibration, alive as long as the calibration holding it.
class DetectorCalibration {
public:
   // calib must point into the calibration that owner holds; the shared pointer then keeps it
   // valid even after Python has dropped the Calibration object.
   DetectorCalibration(CalibrationPtr owner, const TKaDetCalib *calib) : fOwner(std::move(owner)), fCalib(calib) {}

   std::pair<int, int> Key() const { return {fCalib->GetFamID(), fCalib->GetDetID()}; }
   int Channels() const { return fCalib->GetNChannels(); }
   int ChipSize() const { return fCalib->GetChipSize(); }
   int Records() const { return fCalib->GetNRecords(); }

   // get is a const member function of TKaDetCalib that takes a channel index, and T is the numpy
   // element type its result is cast to. Index i of each such array is channel i, so arrays of one
   // detector line up with each other and with the masks.
   template <class T, class Get>
   py::array PerChannel(Get get) const
   {
      py::array_t<T> values(Channels());
      T *out = values.mutable_data();
      for (int i = 0; i < Channels(); ++i)
         out[i] = static_cast<T>((fCalib->*get)(i));
      return std::move(values);
   }

   // With bits set, a channel is true when at least one of them is in its status; bits = 0 asks
   // for good channels, those with no status bit at all. A channel of status 10 (2 noisy + 8 hot)
   // is true in both the noisy and the hot mask and false in the good and dead ones.
   py::array Mask(UChar_t bits) const
   {
      py::array_t<bool> mask(Channels());
      bool *out = mask.mutable_data();
      for (int i = 0; i < Channels(); ++i)
         out[i] = bits ? (fCalib->GetStatus(i) & bits) != 0 : fCalib->GetStatus(i) == 0;
      return std::move(mask);
   }

   // Has one entry per readout chip, not per channel, so its length differs from that of the other
   // arrays.
   py::array CMSpread() const
   {
      py::array_t<float> values(fCalib->GetNChips());
      for (int chip = 0; chip < fCalib->GetNChips(); ++chip)
         values.mutable_data()[chip] = fCalib->GetCMSpread(chip);
      return std::move(values);
   }

private:
   // Not read by any method: it is held just to keep the object behind fCalib alive.
   CalibrationPtr fOwner;
   const TKaDetCalib *fCalib;
};

// Takes ownership of the raw pointer it is built from. The shared pointer is passed on to each
// DetectorCalibration and through CalibrationOf, so the calibration is deleted when its last
// holder goes.
class Calibration {
public:
   // identity: of the set-up the calibration was made on, which its file carries (none when unknown).
   Calibration(TKaCalibration *calibration, SetupIdentity identity)
      : fCalibration(calibration), fIdentity(std::move(identity))
   {
   }

   const CalibrationPtr &Get() const { return fCalibration; }
   int RunNumber() const { return fCalibration->GetRun(); }
   int Records() const { return fCalibration->GetNRecords(); }
   std::vector<DetectorCalibration> Detectors() const
   {
      std::vector<DetectorCalibration> detectors;
      for (int i = 0; i < fCalibration->GetNDetCalibs(); ++i)
         detectors.emplace_back(fCalibration, fCalibration->GetDetCalib(i));
      return detectors;
   }
   // Unlike Detectors, which lists by index, this looks up a (family, detector) pair and raises
   // KeyError when there is none.
   DetectorCalibration Find(std::pair<int, int> key) const
   {
      const TKaDetCalib *calib = fCalibration->FindDetCalib(key.first, key.second);
      if (!calib)
         throw py::key_error("the calibration has no detector (" + std::to_string(key.first) + ", " +
                             std::to_string(key.second) + ")");
      return DetectorCalibration(fCalibration, calib);
   }
   // Works in three steps, create, write and commit, each done only if the one before succeeded.
   // The inner block ends the output object and the LibraryCall before Fail raises.
   void Write(const std::string &file) const
   {
      std::string error;
      bool written;
      {
         LibraryCall call;
         FrameworkOutput out;
         // An empty identity is passed as a null pointer, so a calibration of unknown set-up is
         // written without one.
         written = out.Create(file, "", fIdentity.Empty() ? nullptr : &fIdentity, error);
         // WriteTo reports only success or failure, so the message is made here; the other two
         // steps fill error themselves.
         if (written && !fCalibration->WriteTo(&out.File())) {
            error = file + ": could not write " + file;
            written = false;
         }
         written = written && out.Commit(error);
      }
      if (!written)
         Fail(error);
   }

private:
   CalibrationPtr fCalibration;
   SetupIdentity fIdentity;
};

// The calibration of the pedestal records of a raw file.
Calibration Calibrate(const py::object &path, const py::object &setup, std::optional<int> firstRecords,
                      std::optional<float> signalCut, std::optional<float> deadCut, std::optional<float> noisyCut)
{
   const std::string file = PathOf(path);
   Run run(SetupFolderOf(setup), file);
   // Checked on the counts gathered when the file was opened, so a file without pedestals is
   // refused before any record is read.
   if (run.input.Facts().byType[kpedestal] == 0)
      Fail(file + ": holds no pedestal records");
   TKaCalibrator calibrator;
   // An argument left as None arrives as an empty optional, and the calibrator keeps its own
   // default for it.
   if (firstRecords)
      calibrator.SetFirstRecords(*firstRecords);
   if (signalCut)
      calibrator.SetSignalCut(*signalCut);
   if (deadCut)
      calibrator.SetDeadCut(*deadCut);
   if (noisyCut)
      calibrator.SetNoisyCut(*noisyCut);
   TString why;
   // Begin ties the calibrator to the event that run.Next refills, which is why AddRecord takes no
   // argument. It must come before the first AddRecord.
   if (!calibrator.Begin(&run.input.Event(), why))
      Fail(SetupFolderOf(setup) + ": " + why.Data());
   // Starts from the file's first run and is then overwritten by each pedestal record, so the last
   // one decides: pedestals of run 41 followed by run 42 give a calibration marked 42.
   int runNumber = run.input.Facts().firstRun;
   // Run::Next has to be called within a LibraryCall, so this one lives through the whole loop and
   // on to the return.
   LibraryCall call;
   while (run.Next(false)) {
      // A raw file can mix record types; signal or calibration records must not enter the
      // pedestals and noise.
      if (run.input.Event().GetDataType() != kpedestal)
         continue;
      calibrator.AddRecord();
      runNumber = run.input.Event().GetRun();
   }
   // A null result means failure, with the reason in why. Otherwise the Calibration built below
   // takes over the pointer.
   TKaCalibration *calibration = calibrator.Finish(why);
   if (!calibration)
      Fail(file + ": " + why.Data());
   calibration->SetRun(runNumber);
   return Calibration(calibration, run.input.Identity());
}

// Reads the file in two passes, first the calibration and then the identity of its set-up. Only
// the first can fail the call: a file with no readable identity still gives a calibration.
Calibration ReadCalibration(const py::object &path)
{
   const std::string file = PathOf(path);
   TString why;
   TKaCalibration *calibration;
   std::string messages;
   {
      LibraryCall call;
      calibration = TKaCalibration::ReadFile(file.c_str(), why);
      // Copied out before the LibraryCall ends, to serve as the error text when ReadFile gives no
      // reason of its own.
      messages = call.Messages();
   }
   if (!calibration)
      Fail(file + ": " + (why.Length() ? why.Data() : messages), file);
   SetupIdentity identity;
   {
      LibraryCall call;
      TFile in(file.c_str());
      // The cast gives null both for a missing key and for an object of another type. In either
      // case, or when the title does not parse, the identity is reset to empty and a later write
      // leaves it out.
      std::unique_ptr<TNamed> named(dynamic_cast<TNamed *>(in.Get(SetupIdentity::kKey)));
      if (!named || !identity.Parse(named->GetTitle())) identity = SetupIdentity();
   }
   return Calibration(calibration, identity);
}

} // namespace

// Returns a copy of the shared pointer, so the caller's calibration stays valid after the Python
// object is gone.
std::shared_ptr<TKaCalibration> CalibrationOf(const py::object &calibration)
{
   return calibration.cast<const Calibration &>().Get();
}

void DefineCalibration(py::module_ &m)
{
   using D = DetectorCalibration;
   py::class_<D>(m, "DetectorCalibration", "Pedestal, noise and status per channel of one detector (copies).")
      .def_property_readonly("detector", &D::Key, "(family, detector)")
      .def_property_readonly("channels", &D::Channels)
      .def_property_readonly("chip_size", &D::ChipSize)
      .def_property_readonly("records", &D::Records)
      .def_property_readonly("pedestal", [](const D &d) { return d.PerChannel<float>(&TKaDetCalib::GetPedestal); })
      .def_property_readonly("raw_noise", [](const D &d) { return d.PerChannel<float>(&TKaDetCalib::GetRawNoise); })
      .def_property_readonly("noise", [](const D &d) { return d.PerChannel<float>(&TKaDetCalib::GetNoise); },
                             "Common-mode-corrected noise per channel.")
      .def_property_readonly("used", [](const D &d) { return d.PerChannel<int>(&TKaDetCalib::GetNUsed); })
      .def_property_readonly("status", [](const D &d) { return d.PerChannel<uint8_t>(&TKaDetCalib::GetStatus); },
                             "Status bits per channel: 1 dead, 2 noisy, 4 no data, 8 hot.")
      .def_property_readonly("good", [](const D &d) { return d.Mask(0); })
      .def_property_readonly("dead", [](const D &d) { return d.Mask(TKaDetCalib::kDead); })
      .def_property_readonly("noisy", [](const D &d) { return d.Mask(TKaDetCalib::kNoisy); })
      .def_property_readonly("no_data", [](const D &d) { return d.Mask(TKaDetCalib::kNoData); })
      .def_property_readonly("hot", [](const D &d) { return d.Mask(TKaDetCalib::kHot); })
      .def_property_readonly("cm_spread", &D::CMSpread, "Common-mode spread per readout chip.")
      .def("__repr__", [](const D &d) {
         return "<norrik.DetectorCalibration (" + std::to_string(d.Key().first) + ", " +
                std::to_string(d.Key().second) + "), " + std::to_string(d.Channels()) + " channels>";
      });

   py::class_<Calibration>(m, "Calibration", "The calibration of every detector of a set-up.")
      .def_property_readonly("run", &Calibration::RunNumber)
      .def_property_readonly("records", &Calibration::Records)
      .def_property_readonly("detectors", &Calibration::Detectors)
      .def("__getitem__", &Calibration::Find, py::arg("detector"))
      .def("write", [](const Calibration &c, const py::object &path) { c.Write(PathOf(path)); }, py::arg("path"),
           "Writes the calibration as a framework file (what 'norrik pedestal' writes).")
      .def_static("read", &ReadCalibration, py::arg("path"), "Reads a calibration file (Calib_Run<run>.root).");

   // pybind11/stl.h turns None into an empty optional, so the cuts can default to None here
   // without repeating the calibrator's values.
   m.def("calibrate", &Calibrate, py::arg("path"), py::arg("setup") = py::none(), py::kw_only(),
         py::arg("first_records") = py::none(), py::arg("signal_cut") = py::none(),
         py::arg("dead_cut") = py::none(), py::arg("noisy_cut") = py::none(),
         "Calibrates on the pedestal records of a raw file: pedestal, noise, common mode and bad channels.");
}

} // namespace norrik::python
