// The analysis of a signal run from Python: norrik::AnalysisJob and its results.
#include "Analysis.h"
#include "Errors.h"
#include "Quiet.h"
#include "Runs.h"

#include "AnalysisJob.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace py = pybind11;

namespace norrik::python {

namespace {

// Copies one value per pad into a new array: get picks the field and T is the numpy element type.
// The order is that of d.pads, so index i of channels, pad_predicted, pad_matched, pad_efficiency
// and pad_error means the same pad.
template <class T, class Get>
py::array PerPad(const DeviceEfficiency &d, Get get)
{
   py::array_t<T> values(d.pads.size());
   for (size_t i = 0; i < d.pads.size(); ++i) values.mutable_data()[i] = static_cast<T>(get(d.pads[i]));
   return std::move(values);
}

// Copies a flat bin list into a two-dimensional array of shape (nu, nv). numpy's default row order
// makes v run fastest, so with nv = 4 the bin [1, 2] is values[1 * 4 + 2] = values[6]. The copy
// does not check lengths: values must hold no more than nu * nv entries.
py::array MapValues(const DeviceEfficiency::Map &map, const std::vector<double> &values)
{
   py::array_t<double> out({map.nu, map.nv});
   std::copy(values.begin(), values.end(), out.mutable_data());
   return std::move(out);
}

// Returns the n + 1 limits of n equal bins. With n = 4, low = -2 and high = 2 the edges are -2,
// -1, 0, 1, 2. The product is formed in double before the division by n, so no integer division
// cuts the steps.
py::array Edges(int n, double low, double high)
{
   py::array_t<double> edges(n + 1);
   for (int i = 0; i <= n; ++i) edges.mutable_data()[i] = low + (high - low) * i / n;
   return std::move(edges);
}

// The matched share of the tracks per bin, NaN where no track went.
py::array MapEfficiency(const DeviceEfficiency::Map &map)
{
   // Has the same shape and bin order as MapValues, so the three maps can be compared bin by bin.
   // The loop runs over tracks and uses the same index for matched, which must be at least as
   // long. A bin with 4 tracks and 3 matched gives 0.75; one with 0 tracks gives NaN, which keeps
   // it apart from a true efficiency of 0.
   py::array_t<double> out({map.nu, map.nv});
   for (size_t i = 0; i < map.tracks.size(); ++i)
      out.mutable_data()[i] =
         map.tracks[i] > 0 ? map.matched[i] / map.tracks[i] : std::numeric_limits<double>::quiet_NaN();
   return std::move(out);
}

// Turns the Python arguments into an AnalysisJob, runs it, and returns the job itself as the
// result object. An output, report or alignment of None leaves that field of the job as it was
// constructed.
AnalysisJob Analyse(const py::object &path, const py::object &calibration, const py::object &setup,
                    const py::object &output, const py::object &report, const py::object &alignment, double window)
{
   AnalysisJob job;
   job.rawFile = PathOf(path);
   job.calibrationFile = PathOf(calibration);
   job.setupFolder = SetupFolderOf(setup);
   if (!output.is_none()) job.outputFile = PathOf(output);
   if (!report.is_none()) job.reportFile = PathOf(report);
   if (!alignment.is_none()) job.alignmentFile = PathOf(alignment);
   job.window = window;
   std::string error;
   // Declared outside the block so that the LibraryCall has ended, and standard output is
   // restored, before a failure is raised.
   bool ok;
   {
      LibraryCall call;
      ok = job.Run(error);
   }
   if (!ok) {
      // FileNotFoundError when an input is missing.
      std::string missing;
      // Looks for a missing input only after the job has failed, so the message stays the job's
      // own and just the exception type depends on this. The first missing file in the order raw,
      // calibration, alignment counts; empty names are skipped. If none is missing, the path stays
      // empty and Fail raises norrik.Error.
      for (const std::string &file : {job.rawFile, job.calibrationFile, job.alignmentFile})
         if (missing.empty() && !file.empty() && !std::filesystem::exists(file)) missing = file;
      Fail(error, missing);
   }
   return job;
}

} // namespace

void DefineAnalysis(py::module_ &m)
{
   using D = DeviceEfficiency;
   // The array properties build a new array at each access, so changing one in Python does not
   // alter the results. In a loop it is cheaper to read the property once.
   py::class_<D>(m, "DeviceEfficiency",
                 "A device under test measured with the telescope's tracks: tracks pointing at a good pad,\n"
                 "those matched to a cluster of the device, per pad and on the device's axes (copies).")
      .def_property_readonly("detector", [](const D &d) { return std::make_pair(d.family, d.detector); },
                             "(family, detector)")
      .def_readonly("predicted", &D::predicted, "Tracks pointing at a good pad.")
      .def_readonly("matched", &D::matched, "Of those, tracks with a cluster within the window.")
      .def_property_readonly("efficiency", &D::Efficiency)
      .def_property_readonly("error", &D::Error, "Binomial error of the efficiency.")
      .def_property_readonly("channels", [](const D &d) { return PerPad<int>(d, [](const D::Pad &p) { return p.channel; }); },
                             "The pads that tracks pointed at.")
      .def_property_readonly("pad_predicted",
                             [](const D &d) { return PerPad<long long>(d, [](const D::Pad &p) { return p.predicted; }); })
      .def_property_readonly("pad_matched",
                             [](const D &d) { return PerPad<long long>(d, [](const D::Pad &p) { return p.matched; }); })
      .def_property_readonly("pad_efficiency",
                             [](const D &d) { return PerPad<double>(d, [](const D::Pad &p) { return p.efficiency; }); })
      .def_property_readonly("pad_error",
                             [](const D &d) { return PerPad<double>(d, [](const D::Pad &p) { return p.error; }); },
                             "Binomial error per pad, never below that of one track more or less.")
      .def_property_readonly("map_tracks", [](const D &d) { return MapValues(d.map, d.map.tracks); },
                             "Tracks per bin of the device's axes, [u bin, v bin].")
      .def_property_readonly("map_matched", [](const D &d) { return MapValues(d.map, d.map.matched); })
      .def_property_readonly("map_efficiency", [](const D &d) { return MapEfficiency(d.map); },
                             "Matched share per bin, NaN where no track went.")
      .def_property_readonly("map_u_edges", [](const D &d) { return Edges(d.map.nu, d.map.uLow, d.map.uHigh); })
      .def_property_readonly("map_v_edges", [](const D &d) { return Edges(d.map.nv, d.map.vLow, d.map.vHigh); })
      .def_property_readonly("charge_mpv",
                             [](const D &d) { return d.charge.ok ? py::cast(d.charge.mode) : py::none(); },
                             "Most probable charge of the matched clusters (Landau fit), None without a fit.")
      .def_property_readonly("charge_mpv_error",
                             [](const D &d) { return d.charge.ok ? py::cast(d.charge.error) : py::none(); })
      .def("__repr__", [](const D &d) {
         return "<norrik.DeviceEfficiency (" + std::to_string(d.family) + ", " + std::to_string(d.detector) + "), " +
                std::to_string(d.matched) + " of " + std::to_string(d.predicted) + " tracks matched>";
      });

   // No constructor is bound, so Python gets these objects from analyse.
   py::class_<AnalysisJob>(m, "Analysis", "The results of norrik.analyse.")
      .def_readonly("records", &AnalysisJob::records)
      .def_readonly("signal_records", &AnalysisJob::signalRecords)
      .def_readonly("tracks", &AnalysisJob::tracks)
      .def_readonly("output", &AnalysisJob::outputFile, "The framework file written.")
      .def_readonly("report", &AnalysisJob::reportFile, "The report picture written.")
      .def_readonly("devices", &AnalysisJob::devices)
      .def("__getitem__",
           [](const AnalysisJob &job, std::pair<int, int> key) {
              // The lambda returns by value, so Python receives a copy that does not depend on the
              // Analysis object. The key is a (family, detector) pair: analysis[5, 1] passes the
              // tuple (5, 1).
              for (const D &d : job.devices)
                 if (d.family == key.first && d.detector == key.second) return d;
              throw py::key_error("no device (" + std::to_string(key.first) + ", " + std::to_string(key.second) + ")");
           },
           py::arg("detector"))
      .def_property_readonly("no_track",
                             [](const AnalysisJob &job) {
                                py::dict d;
                                // The reason text is the key, so two entries with the same reason
                                // would leave just the later count.
                                for (const auto &n : job.noTrack) d[py::str(n.reason)] = n.records;
                                return d;
                             },
                             "Records without a track, by reason.")
      .def_property_readonly("stage_seconds", [](const AnalysisJob &job) {
         // The names are matched to job.seconds by index, so their order must follow the job's
         // stage numbers. A new stage needs a name here too: the array has kStages slots, and one
         // without a name would hold a null pointer.
         static const char *names[AnalysisJob::kStages] = {"read", "calibrate", "cluster", "track", "devices", "write"};
         py::dict d;
         for (int s = 0; s < AnalysisJob::kStages; ++s) d[names[s]] = job.seconds[s];
         return d;
      });

   // Everything after setup must be passed by keyword, so options can be added or reordered
   // without changing the meaning of existing calls.
   m.def("analyse", &Analyse, py::arg("path"), py::arg("calibration"), py::arg("setup") = py::none(), py::kw_only(),
         py::arg("output") = py::none(), py::arg("report") = py::none(), py::arg("alignment") = py::none(),
         py::arg("window") = 3.0,
         "Analyses a signal run as 'norrik analyse' does: calibration (a Calib_Run<run>.root file), clusters,\n"
         "tracks, the devices under test; writes output (default Analysis_Run<run>.root) and the report\n"
         "picture (default beside it as .png). Returns the counts and each device's efficiency.");
}

} // namespace norrik::python
