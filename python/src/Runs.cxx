// Set-ups, raw files and their records.
#include "Arrays.h"
#include "Calibration.h"
#include "Errors.h"
#include "Quiet.h"
#include "Runs.h"

#include "EventWalk.h"
#include "PedestalFiles.h"
#include "RunInput.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"
#include "TKaDetHit.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"
#include "TKaTestData.h"

#include <pybind11/stl.h>

#include <cstring>
#include <optional>

namespace py = pybind11;

namespace norrik::python {

namespace {
// The shipped set-up where the package finds it (installed or in the build tree).
std::string DefaultSetupFolder()
{
   // Runs a Python import, so the caller must hold the GIL; an import failure surfaces as the
   // Python exception.
   return py::module_::import("norrik._config").attr("data").cast<std::string>();
}
} // namespace

// An empty folder name means the shipped set-up. fFolder then holds the real path, so Folder()
// gives a name that can be used to build the same set-up again.
Setup::Setup(const std::string &folder) : fFolder(folder.empty() ? DefaultSetupFolder() : folder)
{
   std::string error;
   {
      // Building may print, so it runs in a scope of its own; the output is restored before a
      // failure is raised with the text from error.
      LibraryCall call;
      fEvent = SetupFolder(fFolder).Build(error);
   }
   if (!fEvent)
      Fail(error);
}

std::vector<std::tuple<int, int, int>> Setup::Detectors() const
{
   std::vector<std::tuple<int, int, int>> detectors;
   // Copies the numbers out of the event, so the list does not depend on the set-up staying alive.
   ForEachDetector(*fEvent, [&](TKaDetFamily &family, TKaDetector &detector) {
      detectors.emplace_back(family.GetID(), detector.GetDetID(), detector.GetNChannels());
   });
   return detectors;
}

// A str or path-like as a file name.
std::string PathOf(const py::object &path)
{
   // Python's os.fspath accepts strings and path-like objects and raises TypeError for things such
   // as numbers, so a wrong argument fails here and not later as a strange file name.
   return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}


std::string SetupFolderOf(const py::object &setup)
{
   // Accepts None for the shipped set-up, a Setup object or a path. Of a Setup only the folder is
   // taken: a run builds detectors of its own, so reading a file does not overwrite the values of
   // the Setup or of another run.
   if (setup.is_none())
      return DefaultSetupFolder();
   if (py::isinstance<Setup>(setup))
      return setup.cast<Setup &>().Folder();
   return PathOf(setup);
}

Run::Run(const std::string &setupFolder, const std::string &rawFile) : path(rawFile)
{
   std::string error;
   bool ready;
   {
      LibraryCall call;
      // Builds the event from the set-up folder and examines the raw file. On failure the raw
      // file's name goes to Fail(), which then raises FileNotFoundError if that file is missing.
      ready = input.Prepare(setupFolder, rawFile, error);
   }
   if (!ready)
      Fail(error, rawFile);
}

// Defaulted here and not in the class, because deleting the processor, the finders and the reader
// needs their complete types, which this file includes.
Run::~Run() = default;

// Builds the chain that Next() runs on signal records: the processor works on the run's event, the
// cluster finder on the processor and the track finder on the clusters. Each is bound to the one
// before, so they have to be made in this order.
void Run::UseCalibration(std::shared_ptr<TKaCalibration> calib, float snCut)
{
   // The processor is given a bare pointer, so the run keeps a share of the calibration for as
   // long as the processor may use it.
   calibration = std::move(calib);
   processor = std::make_unique<TKaSignalProcessor>(calibration.get());
   // Zero or less means no cut was given, and the processor keeps its own.
   if (snCut > 0)
      processor->SetSNCut(snCut);
   TString why;
   if (!processor->Bind(&input.Event(), why))
      Fail(path + ": " + why.Data());
   clusters = std::make_unique<TKaClusterFinder>();
   if (!clusters->Bind(processor.get()))
      Fail(path + ": the clusters of the calibration's planes cannot be found");
   tracks = std::make_unique<TKaTrackFinder>();
   // Not an error: clusters can still be used without tracks. The empty pointer tells Next() to
   // skip the search and Tracks() to raise.
   if (!tracks->Bind(clusters.get()))
      tracks.reset();
}

void Run::LoadPedestals(const std::string &dir)
{
   // The run number in the file names is that of the first record; later records of another run do
   // not change which pedestals are loaded.
   const int run = input.Facts().firstRun;
   for (int id : kFamilyIDs) {
      TKaDetFamily *family = input.Event().GetFamily(id);
      // The list of identifiers is fixed, so a family that this set-up does not have is passed
      // over without needing a file.
      if (!family)
         continue;
      std::string file = PedestalFile(dir, id, run);
      std::string error;
      bool read;
      {
         LibraryCall call;
         // The check comes first and the file is loaded only if it passes. It leaves its reason in
         // error; when the load itself fails, error may be empty and a general text is used below.
         read = CheckPedestalFile(*family, file, error) && family->ReadPedFile(file.data());
      }
      if (!read)
         Fail(error.empty() ? file + ": cannot be read" : error, file);
   }
}

// Reads the next record into the run's single event, overwriting the one before, then brings hits,
// clusters and tracks up to date with it. Returns false at the end of the file and goes on doing
// so when called again.
bool Run::Next(bool fill)
{
   if (read >= Records())
      return false;
   // Created at the first read, so a run made only to look at its facts does not start the reader.
   if (!reader)
      reader = std::make_unique<TKaTestData>(path.data());
   // A false result alone is not taken as the end or as a failure. Only when the reader has also
   // closed before the expected number of records is the file reported as cut short; otherwise the
   // record counts as read.
   if (!reader->GetNextEvent(&input.Event()) && !reader->IsOpen())
      Fail(path + ": the reader stopped after " + std::to_string(read) + " records");
   // Error records hold no values to make hits from.
   if (fill && input.Event().GetDataType() != kerror)
      input.Event().FillData();
   // Runs whether or not fill is set. The order matters, since clusters come from the processed
   // signals and tracks from the clusters. On records of other types the three keep their earlier
   // results, which Record::CheckProcessed() keeps out of reach.
   if (processor && input.Event().GetDataType() == kSIGNAL) {
      processor->Process();
      clusters->Find();
      if (tracks)
         tracks->Find();
   }
   // Counts the records read so far, so the record now in the event has the index read - 1.
   ++read;
   return true;
}

TKaDetector &DetectorOf(TKaEvent &event, int family, int detector)
{
   TKaDetFamily *f = event.GetFamily(family);
   TKaDetector *d = f ? f->GetDetector(detector) : nullptr;
   // A detector without a raw data buffer is treated as absent, so callers can use GetRawData()
   // without testing for null.
   if (!d || !d->GetRawData())
      throw py::key_error("the set-up has no detector (" + std::to_string(family) + ", " +
                          std::to_string(detector) + ")");
   return *d;
}

namespace {
class Record;

class RawFile {
public:
   // Opens the run, then loads the pedestals and the calibration if given. A failure in any step
   // throws, so Python does not receive a half-prepared file.
   RawFile(const py::object &path, const py::object &setup, const py::object &pedestals,
           const py::object &calibration, float snCut)
      : fRun(std::make_shared<Run>(SetupFolderOf(setup), PathOf(path)))
   {
      if (!pedestals.is_none())
         fRun->LoadPedestals(PathOf(pedestals));
      if (!calibration.is_none()) {
         std::shared_ptr<TKaCalibration> calib = CalibrationOf(calibration);
         LibraryCall call;
         fRun->UseCalibration(std::move(calib), snCut);
      }
   }

   long long Records() const { return fRun->Records(); }
   int FirstRun() const { return fRun->input.Facts().firstRun; }
   py::dict Types() const
   {
      py::dict types;
      // The five types get a key each, even with a count of 0.
      for (int type = 0; type < 5; ++type)
         types[RawFacts::TypeName(type)] = fRun->input.Facts().byType[type];
      return types;
   }
   std::shared_ptr<Run> Next();

private:
   std::shared_ptr<Run> fRun;
};

// One record of a raw file: its header, copied, and the detectors of the
// event, which hold its values until the next record is read.
class Record {
public:
   // Has to be made right after Run::Next(), because index and header are taken from whatever
   // record the event holds at that moment.
   Record(std::shared_ptr<Run> run) : fRun(std::move(run)), fIndex(fRun->read - 1)
   {
      TKaEvent &e = fRun->input.Event();
      // The order is the one the accessors below index by; the data type, at 5, also decides which
      // values may be read.
      fHeader = {e.GetSoftware(), e.GetEventNumber(), e.GetRun(), e.GetDate(), e.GetTime(), e.GetDataType()};
   }

   long long Index() const { return fIndex; }
   int Software() const { return fHeader[0]; }
   int Event() const { return fHeader[1]; }
   int RunNumber() const { return fHeader[2]; }
   int Date() const { return fHeader[3]; }
   int Time() const { return fHeader[4]; }
   int DataType() const { return fHeader[5]; }

   // Gateway to the event for this record. All records of a file share one event, so a record is
   // current only while nothing newer has been read: after three reads, index 2 passes and index 1
   // raises. The header accessors do not come through here and work for old records too.
   TKaEvent &Current() const
   {
      if (fRun->read - 1 != fIndex)
         Fail("record " + std::to_string(fIndex) + " has been replaced by record " +
              std::to_string(fRun->read - 1) + ": .copy() the arrays of a record before reading the next");
      return fRun->input.Event();
   }

   // The detector of a record that holds values (an error record holds none).
   TKaDetector &WithValues(int family, int detector) const
   {
      TKaDetector &d = DetectorOf(Current(), family, detector);
      if (DataType() == kerror)
         Fail("record " + std::to_string(fIndex) + " is an error record: it holds no values");
      return d;
   }

   py::array Raw(int family, int detector) const
   {
      TKaDetector &d = WithValues(family, detector);
      // No copy is made. The view holds a share of the run, so the buffer outlives the RawFile,
      // but its contents change with the next record.
      return ReadOnlyView(d.GetRawData(), d.GetNChannels(), fRun);
   }

   py::array Pedestals(int family, int detector) const
   {
      // Uses DetectorOf() and not WithValues(), because pedestals belong to the run, so an error
      // record can show them as well.
      TKaDetector &d = DetectorOf(Current(), family, detector);
      return ReadOnlyView(d.GetPedData(), d.GetNChannels(), fRun);
   }

   py::array Subtracted(int family, int detector) const
   {
      TKaDetector &d = WithValues(family, detector);
      const int n = d.GetNChannels();
      py::array_t<float> values(n);
      float *out = values.mutable_data();
      const Short_t *raw = d.GetRawData();
      const Float_t *ped = d.GetPedData();
      // The raw integer is converted before subtracting, so fractions and negative results
      // survive: raw 105 with pedestal 100.5 gives 4.5. Without pedestals the raw value is
      // returned.
      for (int i = 0; i < n; ++i)
         out[i] = static_cast<float>(raw[i]) - (ped ? ped[i] : 0.0f);
      return std::move(values);
   }

   py::tuple Hits(int family, int detector) const
   {
      TKaDetector &d = WithValues(family, detector);
      std::vector<int> channels;
      std::vector<float> values;
      // Lists the hits made by FillData(), which RawFile::Next() asks for. Channels and values are
      // filled together, so equal positions belong to one hit.
      ForEachIn<TKaDetHit>(d.GetDetHitList(), [&](TKaDetHit &hit) {
         channels.push_back(hit.GetID());
         values.push_back(hit.GetValue());
      });
      return py::make_tuple(py::array_t<int>(channels.size(), channels.data()),
                            py::array_t<float>(values.size(), values.data()));
   }

   // The processor's plane of a detector, on a signal record of a calibrated run.
   void CheckProcessed() const
   {
      // Called for its check alone, so that a record already replaced does not pass off the
      // processor's newer results as its own.
      Current();
      if (!fRun->processor)
         Fail("signal-to-noise values need a calibration: RawFile(path, calibration=...)");
      if (DataType() != kSIGNAL)
         Fail("record " + std::to_string(fIndex) + " is no signal record: it has no signal-to-noise values");
   }

   int Plane(int family, int detector) const
   {
      CheckProcessed();
      // The processor numbers its planes by itself, so the (family, detector) pair is translated
      // here. A negative result means the calibration does not cover the detector, even if the
      // set-up has it.
      const int plane = fRun->processor->FindPlane(family, detector);
      if (plane < 0)
         throw py::key_error("the calibration has no detector (" + std::to_string(family) + ", " +
                             std::to_string(detector) + ")");
      return plane;
   }

   template <class Get>
   py::array PerChannel(int family, int detector, Get get) const
   {
      const int plane = Plane(family, detector);
      const int n = fRun->processor->GetDetector(plane)->GetNChannels();
      py::array_t<float> values(n);
      // Calls the chosen processor method through a member pointer with plane and channel. Plane()
      // has already made sure that the processor exists and holds this record.
      for (int i = 0; i < n; ++i)
         values.mutable_data()[i] = (fRun->processor.get()->*get)(plane, i);
      return std::move(values);
   }

   py::array SNHits(int family, int detector) const
   {
      const int plane = Plane(family, detector);
      py::array_t<int> channels(fRun->processor->GetNHits(plane));
      for (py::ssize_t i = 0; i < channels.size(); ++i)
         channels.mutable_data()[i] = fRun->processor->GetHitChannel(plane, static_cast<int>(i));
      return std::move(channels);
   }

   // The clusters of every plane: a dict of arrays, one entry per cluster.
   py::dict Clusters() const
   {
      // Passing this check also means the cluster finder is there, as UseCalibration() either sets
      // up both or throws.
      CheckProcessed();
      LibraryCall call;
      // Gathered once, plane by plane, and reused for each column, so position k means the same
      // cluster in every array.
      std::vector<const TKaCluster *> all;
      const TKaClusterFinder &finder = *fRun->clusters;
      for (int plane = 0; plane < finder.GetNPlanes(); ++plane)
         for (int i = 0; i < finder.GetNClusters(plane); ++i)
            all.push_back(finder.GetCluster(plane, i));
      py::dict columns;
      // Makes one array from one getter. The element type is the getter's return type, so integers
      // and floating-point columns get matching numpy types without being named.
      auto column = [&](const char *name, auto get) {
         using T = decltype(get(std::declval<const TKaCluster &>()));
         std::vector<T> values;
         for (const TKaCluster *c : all)
            values.push_back(get(*c));
         columns[name] = py::array_t<T>(values.size(), values.data());
      };
      column("family", [](const TKaCluster &c) { return c.GetFamID(); });
      column("detector", [](const TKaCluster &c) { return c.GetDetID(); });
      column("seed", [](const TKaCluster &c) { return c.GetSeed(); });
      column("size", [](const TKaCluster &c) { return c.GetSize(); });
      column("flags", [](const TKaCluster &c) { return c.GetFlags(); });
      column("charge", [](const TKaCluster &c) { return c.GetCharge(); });
      column("sn", [](const TKaCluster &c) { return c.GetSN(); });
      column("measured", [](const TKaCluster &c) { return c.GetMeasured(); });
      column("u", [](const TKaCluster &c) { return c.GetU(); });
      column("v", [](const TKaCluster &c) { return c.GetV(); });
      column("x", [](const TKaCluster &c) { return c.GetX(); });
      column("y", [](const TKaCluster &c) { return c.GetY(); });
      column("z", [](const TKaCluster &c) { return c.GetZ(); });
      return columns;
   }

   // The tracks of the record: a dict of arrays, one entry per track.
   py::dict Tracks() const
   {
      CheckProcessed();
      // The track finder is missing when it could not be bound to the clusters.
      if (!fRun->tracks)
         Fail("the set-up has no telescope planes to find tracks with");
      LibraryCall call;
      const TKaTrackFinder &finder = *fRun->tracks;
      // One vector per column, filled together in the loop, so position k is the same track
      // throughout. With no tracks the arrays are empty but the keys are still there.
      std::vector<double> x0, y0, tx, ty, chi2;
      std::vector<int> ndf, hits;
      for (int i = 0; i < finder.GetNTracks(); ++i) {
         const TKaTrack &t = *finder.GetTrack(i);
         x0.push_back(t.GetX0());
         y0.push_back(t.GetY0());
         tx.push_back(t.GetTx());
         ty.push_back(t.GetTy());
         chi2.push_back(t.GetChi2());
         ndf.push_back(t.GetNdf());
         hits.push_back(t.GetNHits());
      }
      py::dict columns;
      auto put = [&](const char *name, const auto &values) {
         using T = typename std::decay_t<decltype(values)>::value_type;
         columns[name] = py::array_t<T>(values.size(), values.data());
      };
      put("x0", x0);
      put("y0", y0);
      put("tx", tx);
      put("ty", ty);
      put("chi2", chi2);
      put("ndf", ndf);
      // The column named planes holds the number of hits on the track.
      put("planes", hits);
      return columns;
   }

private:
   std::shared_ptr<Run> fRun;
   long long fIndex;
   std::array<int, 6> fHeader;
};

std::shared_ptr<Run> RawFile::Next()
{
   LibraryCall call;
   // Asks for hits to be filled, because Record::Hits() reads them. StopIteration at the end
   // finishes a Python for loop.
   if (!fRun->Next(true))
      throw py::stop_iteration();
   return fRun;
}

py::array ReadValues(const py::object &path, std::pair<int, int> which, long long start,
                     std::optional<long long> stop, const py::object &setup)
{
   // Opens the file anew, so this neither disturbs nor depends on a RawFile being iterated over
   // the same file.
   Run run(SetupFolderOf(setup), PathOf(path));
   // The detector stays the same object while the run refills its event, so it is looked up once;
   // an unknown one fails before reading starts.
   TKaDetector &detector = DetectorOf(run.input.Event(), which.first, which.second);
   const long long records = run.Records();
   // Handles bounds as a Python slice does, counting negatives from the end and limiting to the
   // file. With 10 records, -3 becomes 7, -20 becomes 0 and 15 becomes 10.
   auto clamp = [records](long long i) { return std::max(0LL, std::min(records, i < 0 ? records + i : i)); };
   const long long first = clamp(start);
   // A stop before the start gives an empty array: start 5 and stop 3 make end 5 and so no rows.
   const long long end = std::max(first, clamp(stop.value_or(records)));
   const int channels = detector.GetNChannels();
   py::array_t<int16_t> values({static_cast<py::ssize_t>(end - first), static_cast<py::ssize_t>(channels)});
   int16_t *out = values.mutable_data();
   LibraryCall call;
   // The limit is tested before reading, so nothing beyond the last wanted record is read. Records
   // before the first are read and dropped, so a late start still costs the way there.
   while (run.read < end && run.Next(false)) {
      // After Next() the count is one ahead of the record's index. With first = 2 the counts 1 and
      // 2 are skipped, and count 3, the record of index 2, goes to row 0.
      if (run.read <= first)
         continue;
      int16_t *row = out + (run.read - 1 - first) * channels;
      // The new array is uninitialised and an error record has no values, so its row must be
      // zeroed explicitly; the detector's buffer is not to be trusted for it.
      if (run.input.Event().GetDataType() == kerror)
         std::memset(row, 0, sizeof(int16_t) * channels);
      else
         std::memcpy(row, detector.GetRawData(), sizeof(int16_t) * channels);
   }
   return std::move(values);
}

} // namespace

void DefineRuns(py::module_ &m)
{
   py::class_<Setup>(m, "Setup", "The detectors of a set-up folder (its six description files).")
      .def(py::init([](const py::object &folder) {
              // None becomes an empty string, which Setup takes as the shipped folder.
              return std::make_unique<Setup>(folder.is_none() ? std::string() : PathOf(folder));
           }),
           py::arg("folder") = py::none(),
           "Builds the set-up of folder (the shipped sample set-up by default).")
      .def_property_readonly("folder", &Setup::Folder)
      .def_property_readonly("detectors", &Setup::Detectors,
                             "(family, detector, channels) of every detector, in the set-up's order.")
      .def("__repr__", [](const Setup &s) { return "<norrik.Setup " + s.Folder() + ">"; });

   // Python cannot construct a Record; it comes from iterating a RawFile. Methods that take a
   // detector accept the pair as one tuple, so r.raw((family, detector)) needs the inner
   // parentheses.
   py::class_<Record>(m, "Record",
                      "One record of a raw file. Its arrays view the reader's buffers, which the next record "
                      "overwrites: .copy() what you keep before reading on.")
      .def_property_readonly("index", &Record::Index, "Position of the record in the file, from 0.")
      .def_property_readonly("software", &Record::Software)
      .def_property_readonly("event", &Record::Event)
      .def_property_readonly("run", &Record::RunNumber)
      .def_property_readonly("date", &Record::Date)
      .def_property_readonly("time", &Record::Time)
      .def_property_readonly("data_type", &Record::DataType, "1 signal, 2 pedestal, 3 calibration, 4 error.")
      .def("raw", [](const Record &r, std::pair<int, int> d) { return r.Raw(d.first, d.second); },
           py::arg("detector"), "Raw values (int16) of detector (family, detector): a read-only view.")
      .def("pedestals", [](const Record &r, std::pair<int, int> d) { return r.Pedestals(d.first, d.second); },
           py::arg("detector"), "Pedestals (float32) of the detector: a read-only view.")
      .def("subtracted", [](const Record &r, std::pair<int, int> d) { return r.Subtracted(d.first, d.second); },
           py::arg("detector"), "Raw values minus pedestals (float32, a new array).")
      .def("hits", [](const Record &r, std::pair<int, int> d) { return r.Hits(d.first, d.second); },
           py::arg("detector"), "(channels, values) of the detector's hits (new arrays).")
      .def("signal", [](const Record &r, std::pair<int, int> d) {
              return r.PerChannel(d.first, d.second, &TKaSignalProcessor::GetSignal);
           }, py::arg("detector"),
           "Pedestal- and common-mode-corrected values (float32) of a signal record of a calibrated run.")
      .def("sn", [](const Record &r, std::pair<int, int> d) {
              return r.PerChannel(d.first, d.second, &TKaSignalProcessor::GetSN);
           }, py::arg("detector"), "Signal-to-noise ratio per channel (float32).")
      .def("sn_hits", [](const Record &r, std::pair<int, int> d) { return r.SNHits(d.first, d.second); },
           py::arg("detector"), "Channels above the S/N cut (good channels only).")
      .def("clusters", &Record::Clusters,
           "Clusters of every plane of a calibrated signal record: {family, detector, seed, size, flags, charge, "
           "sn, measured, u, v, x, y, z} as arrays, one entry per cluster (positions in mm).")
      .def("tracks", &Record::Tracks,
           "Straight tracks through the telescope: {x0, y0, tx, ty, chi2, ndf, planes}, one entry per track; "
           "x(z) = x0 + tx z.");

   // The object is its own iterator, so a file is gone through once: a second loop goes on where
   // the first stopped, and starting over takes a new RawFile. Its length remains the total number
   // of records, not what is left.
   py::class_<RawFile>(m, "RawFile",
                       "A raw event file, every record header checked before reading. Iterating yields "
                       "Record objects; the detectors' values of a record are valid until the next.")
      .def(py::init<const py::object &, const py::object &, const py::object &, const py::object &, float>(),
           py::arg("path"), py::arg("setup") = py::none(), py::arg("pedestals") = py::none(), py::kw_only(),
           py::arg("calibration") = py::none(), py::arg("sn_cut") = 0.0f,
           "setup: a Setup or a folder (default: the shipped set-up); pedestals: a folder holding the "
           "pedestal files of the run (Ped_Det<family>_Run<run>); calibration: a Calibration, for "
           "signal(), sn() and sn_hits() of the signal records (sn_cut: the S/N cut, default the "
           "processor's, 5).")
      .def("__len__", &RawFile::Records)
      .def_property_readonly("records", &RawFile::Records)
      .def_property_readonly("run", &RawFile::FirstRun, "Run number of the first record.")
      .def_property_readonly("types", &RawFile::Types, "Records per data type.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", [](RawFile &f) { return Record(f.Next()); });

   m.def("read_values", &ReadValues, py::arg("path"), py::arg("detector"), py::arg("start") = 0,
         py::arg("stop") = py::none(), py::arg("setup") = py::none(),
         "Raw values of detector (family, detector) in records [start, stop) as a 2D int16 array "
         "(records x channels); error records give rows of zeros.");
}

} // namespace norrik::python
