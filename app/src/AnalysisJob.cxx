/*
 * Runs the reconstruction of a signal run from raw file to report. Run binds a chain in which the
 * calibrated event feeds the cluster finder and its clusters feed the track finder, then drives it
 * record by record inside the callback of ReadAll. Along the way it changes the strip positions
 * (eta tables) and the resolutions, restarting what depended on the old ones. With an alignment
 * output set, the tracks go to the aligner instead of the resolution learner. Results are kept in
 * members, which Report prints afterwards, so Run has to come first.
 */
#include "AnalysisJob.h"

#include "AnalysisHistograms.h"
#include "AnalysisReport.h"
#include "CalibrationFiles.h"
#include "ChannelRange.h"
#include "CorrectedSetup.h"
#include "DeviceUnderTest.h"
#include "HistogramList.h"
#include "FrameworkOutput.h"
#include "PendingFile.h"
#include "RecordTrees.h"
#include "ResolutionLearner.h"
#include "RunInput.h"
#include "SetupFolder.h"

#include "TFile.h"
#include "TH1F.h"
#include "TKaAligner.h"
#include "TKaCalibration.h"
#include "TKaClusterFinder.h"
#include "TKaDetCalib.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <chrono>
#include <memory>

namespace norrik {

namespace {

using Clock = std::chrono::steady_clock;

// The time since the last lap, added to a stage.
class StageClock {
public:
   // Keeps a pointer to the caller's array, which must outlive the clock and have an entry for
   // each stage passed to Lap.
   explicit StageClock(double *seconds) : fSeconds(seconds), fMark(Clock::now()) {}
   // Charges the time since the previous lap to the stage that has just ended, so laps in a row
   // leave no gap: marks at 0, 2 and 5 ms give 2 ms to the first stage and 3 ms to the second.
   void Lap(int stage)
   {
      const Clock::time_point now = Clock::now();
      fSeconds[stage] += std::chrono::duration<double>(now - fMark).count();
      fMark = now;
   }

private:
   double *fSeconds;
   Clock::time_point fMark;
};

} // namespace

bool AnalysisJob::Run(std::string &error)
{
   if (setupFolder.empty()) setupFolder = SetupFolder::Default();
   RunInput input;
   if (keepGoing) input.KeepGoing("analyse");
   if (!input.Open(setupFolder, rawFile, error)) return false;
   // The corrected placement goes into the event before the processor and the finders are bound,
   // so that the whole chain is set up on the same geometry.
   if (!alignmentFile.empty() && !ApplyCorrectedSetup(input.Event(), alignmentFile, error)) return false;
   std::unique_ptr<TKaCalibration> calibration = LoadCalibration(calibrationFile, input.Event(), error);
   if (!calibration) return false;
   TKaSignalProcessor processor(calibration.get());
   TString why;
   if (!processor.Bind(&input.Event(), why)) {
      error = calibrationFile + ": " + why.Data();
      return false;
   }
   TKaClusterFinder clusters;
   clusters.Bind(&processor);
   // Clipped strips leave a cluster's position off by up to a pitch: a class of errors of their own.
   for (int k = 0; k < clusters.GetNPlanes(); ++k)
      clusters.SetClipping(clusters.GetFamID(k), ClippingRaw(clusters.GetFamID(k)));
   TKaTrackFinder finder;
   // Each link holds a pointer to the one before it, so for every record the calls must run in the
   // same order: Process, clusters.Find, finder.Find.
   finder.Bind(&clusters);
   TKaAligner aligner;
   const bool aligning = !alignOutput.empty();
   if (aligning) {
      // Misaligned planes: a wide window and no chi-square cut, which would
      // keep the tracks where misalignment shows least.
      finder.SetWindow(1.0);
      // So high that in practice no track is cut.
      finder.SetMaxChi2Ndf(1e9);
      aligner.Bind(&finder, &clusters);
   }
   // Default names follow the first run: run 12 gives Analysis_Run12.root, and the report takes
   // that name with .png.
   if (outputFile.empty()) outputFile = "Analysis_Run" + std::to_string(input.Facts().firstRun) + ".root";
   if (reportFile.empty()) {
      const size_t dot = outputFile.rfind('.');
      reportFile = (dot == std::string::npos ? outputFile : outputFile.substr(0, dot)) + ".png";
   }
   // Collected so that no output can overwrite a file this run reads; checked before the output is
   // created.
   std::vector<std::string> inputs = input.Inputs();
   inputs.push_back(calibrationFile);
   if (!alignmentFile.empty()) inputs.push_back(alignmentFile);
   if (!CheckOutputIsNoInput(outputFile, inputs, error) || !CheckOutputIsNoInput(reportFile, inputs, error) ||
       (aligning && !CheckOutputIsNoInput(alignOutput, inputs, error)))
      return false;

   FrameworkOutput output;
   if (!output.Create(outputFile, "reconstruction of a signal run", &input.Identity(), error)) return false;
   TFile &file = output.File();
   // Makes the output ROOT's current directory, where a new tree goes by default.
   file.cd();
   RecordTrees trees;
   HistogramList hists;
   const int nPlanes = clusters.GetNPlanes();
   std::vector<PlaneHistograms> planeHists;
   std::vector<DeviceUnderTest> duts;
   planes.clear();
   for (int k = 0; k < nPlanes; ++k) {
      TKaDetCalib *dc = processor.GetDetCalib(k);
      Plane plane;
      plane.family = dc->GetFamID();
      plane.detector = dc->GetDetID();
      plane.telescope = finder.IsTelescope(k);
      planes.push_back(plane);
      planeHists.emplace_back(hists, plane.family, plane.detector, clusters.IsStripPlane(k));
      // Planes that are not strip planes are the devices under test: tracks are matched to them to
      // find their efficiency.
      if (!clusters.IsStripPlane(k)) duts.emplace_back(k, *processor.GetDetector(k), *dc, planeHists.back(), hists);
   }
   TrackHistograms trackHists(hists);

   ResolutionLearner learner;
   StageClock clock(seconds);
   const Clock::time_point start = Clock::now();
   const bool readAll = input.ReadAll(
      [&](TKaEvent &event) {
         // The time since the end of the previous callback was spent reading, including the
         // records skipped just below.
         clock.Lap(kRead);
         // Left out before the count, so signalRecords numbers signal records only, and the
         // thresholds below count in those.
         if (event.GetDataType() != kSIGNAL) return;
         ++signalRecords;
         processor.Process();
         clock.Lap(kCalibrate);
         // The eta table of the records so far corrects the strip positions from this one on; made
         // when a record follows them only, so that a table always applies to some record.
         if (signalRecords == kEtaRecords + 1) etaPlanes = clusters.BuildEta(kEtaRecords / 2);
         // Made again only if the first table covered at least one plane. Like the first, it comes
         // before Find, so this record's clusters already use it.
         if (signalRecords == kEtaRebuildRecords + 1 && etaPlanes > 0) etaRebuiltPlanes = clusters.BuildEta(kEtaRecords / 2);
         clusters.Find();
         clock.Lap(kCluster);
         finder.Find();
         if (aligning) {
            aligner.AddTracks();
         } else {
            // The resolutions again from the records after the last change of the positions.
            if ((signalRecords == kEtaRecords + 1 && etaPlanes > 0) ||
                (signalRecords == kEtaRebuildRecords + 1 && etaRebuiltPlanes > 0))
               learner.Restart(signalRecords);
            // Added after a possible restart, so the record that first uses a new eta table is
            // also the first of the new sample.
            learner.Add(clusters, finder, signalRecords);
         }
         if (onTracks) onTracks(signalRecords, clusters, finder);
         clock.Lap(kTrack);
         // Filled for records without tracks too, which land in the bin at 0.
         trackHists.perRecord->Fill(finder.GetNTracks());
         for (int k = 0; k < nPlanes; ++k) planeHists[k].FillClusters(clusters, k);
         for (int t = 0; t < finder.GetNTracks(); ++t) {
            const TKaTrack &track = *finder.GetTrack(t);
            ++tracks;
            trackHists.Fill(track);
            for (int k = 0; k < nPlanes; ++k) planeHists[k].FillResidual(track, finder, clusters, k);
            for (DeviceUnderTest &d : duts) d.Match(track, finder, clusters, window);
         }
         // What depends on the resolutions from the tracks fitted with the ones just learnt on.
         if (!aligning && learner.LearnedAt() == signalRecords) {
            // This record was filled above with tracks fitted before the new resolutions, so
            // emptying now drops it as well: learnt at record 500, the histograms start with 501.
            // After a restart of the learner this can happen again.
            trackHists.RestartChi2();
            for (PlaneHistograms &h : planeHists) h.RestartResidual();
         }
         clock.Lap(kDevices);
         // One call per signal record, whether or not it has tracks.
         trees.Fill(event.GetEventNumber(), clusters, finder);
         clock.Lap(kWrite);
      },
      "analyse", records, error);
   // Reading after the last callback, up to the end of the input, counts as reading too.
   clock.Lap(kRead);
   totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
   // Leaving before Commit keeps an incomplete output from taking its final name.
   if (!readAll) return false;

   resolutionsFrom = learner.LearnedAt();
   classResolutions.clear();
   if (learner.ByClass())
      for (const ResolutionLearner::ClassErrors &e : learner.GetClassErrors()) classResolutions.push_back({e.pitch, e.rms});
   for (int k = 0; k < nPlanes; ++k) planes[k].resolution = finder.GetResolution(k);
   noTrack.clear();
   // Outcomes that never occurred are left out of the report.
   for (int o = TKaTrackFinder::kNoClusters; o < TKaTrackFinder::kOutcomes; ++o)
      if (finder.GetNRecords(o) > 0) noTrack.push_back({TKaTrackFinder::OutcomeText(o), finder.GetNRecords(o)});
   devices.clear();
   for (DeviceUnderTest &d : duts) {
      // Finish is handed the histogram list, so it has to run before hists.Write below; the result
      // is read once it is done.
      d.Finish(hists);
      devices.push_back(d.Result());
   }

   file.cd();
   bool written = trees.Write();
   // The call stands first so that the histograms are written even when the trees failed; Close
   // below is likewise called in either case.
   written = hists.Write() && written;
   std::string unwritten;
   if (!output.Close(unwritten) || !written) {
      error = outputFile + ": cannot be written";
      return false;
   }
   // Committed before the alignment is computed: if that fails, Run returns false but the
   // reconstruction file stays.
   if (!output.Commit(error)) return false;
   if (aligning) {
      // The shifts found are relative to the placement used in this run, so they are applied to
      // the alignment file if one was given, else to the set-up's own geometry.
      const std::string original = alignmentFile.empty() ? setupFolder + "/AllGeometry.dat" : alignmentFile;
      if (!aligner.Align(why)) {
         error = "alignment: " + std::string(why.Data()) + "; no corrected set-up written";
         return false;
      }
      if (!aligner.WriteGeometry(original.c_str(), alignOutput.c_str(), why)) {
         error = why.Data();
         return false;
      }
      // Set only once the corrected geometry is written; Report prints the alignment on this
      // condition.
      aligned = true;
      alignmentTracks = (long long)aligner.GetNTracks();
      alignmentIterations = aligner.GetNIterations();
      for (int k = 0; k < nPlanes; ++k) {
         planes[k].reference = aligner.IsReference(k);
         planes[k].shiftU = aligner.GetShiftU(k);
         planes[k].shiftV = aligner.GetShiftV(k);
         planes[k].rotation = aligner.GetRotation(k);
      }
   }
   // Last step: when it fails, Run returns false although the reconstruction file and a corrected
   // set-up are already in place.
   return WriteAnalysisReport(trackHists, planeHists, duts, reportFile, pdf, inputs, error);
}

// Prints only the parts whose results Run has set; a count of zero or an empty list leaves its
// lines out.
void AnalysisJob::Report(FILE *out) const
{
   std::fprintf(out, "analyse: %lld signal records of %lld in %s, calibration %s\n", signalRecords, records,
                rawFile.c_str(), calibrationFile.c_str());
   std::fprintf(out, "analyse: %lld tracks\n", tracks);
   // Resolutions are kept in mm and printed in um: 0.0123 becomes 12.3.
   if (resolutionsFrom > 0) {
      std::fprintf(out, "analyse: telescope resolutions from the residuals up to record %lld:", resolutionsFrom);
      for (const Plane &p : planes)
         if (p.telescope) std::fprintf(out, " %.1f", 1000 * p.resolution);
      std::fprintf(out, " um\n");
   }
   for (const ClassResolutions &c : classResolutions) {
      std::fprintf(out, "analyse: cluster errors by class on the %.3f mm pitch (1 strip; 2 strips, then 3 or more, "
                        "by charge shared from none to even; clipped):", c.pitch);
      // A class without a value prints a dash, so the numbers stay in step with the classes named
      // in the heading.
      for (double rms : c.rms) {
         if (rms > 0)
            std::fprintf(out, " %.1f", 1000 * rms);
         else
            std::fprintf(out, " -");
      }
      std::fprintf(out, " um\n");
   }
   if (resolutionsFrom > 0)
      std::fprintf(out, "analyse: track chi-square and residual histograms from record %lld on, with those resolutions\n",
                   resolutionsFrom + 1);
   if (etaPlanes > 0)
      std::fprintf(out, "analyse: strip positions by eta from record %lld on, on %d planes\n", kEtaRecords + 1,
                   etaPlanes);
   if (etaRebuiltPlanes > 0)
      std::fprintf(out, "analyse: eta table made again from %lld records, from record %lld on, on %d planes\n",
                   kEtaRebuildRecords, kEtaRebuildRecords + 1, etaRebuiltPlanes);
   for (const NoTrack &n : noTrack)
      std::fprintf(out, "analyse: %lld records %s, no track fitted\n", n.records, n.reason.c_str());
   for (const DeviceEfficiency &d : devices)
      std::fprintf(out, "analyse: device %d:%d: %lld of %lld tracks matched, efficiency %.4f\n", d.family, d.detector,
                   d.matched, d.predicted, d.Efficiency());
   for (const DeviceEfficiency &d : devices)
      if (d.charge.ok)
         std::fprintf(out,
                      "analyse: device %d:%d: most probable cluster charge %.1f +- %.1f ADC counts "
                      "(Landau fit, chi2/ndf %.1f/%d)\n",
                      d.family, d.detector, d.charge.mode, d.charge.error, d.charge.chi2, d.charge.ndf);
   std::fprintf(out, "analyse: wrote %s and %s\n", outputFile.c_str(), reportFile.c_str());
   if (aligned) {
      std::fprintf(out, "analyse: aligned on %lld tracks in %d iterations, wrote %s:\n", alignmentTracks,
                   alignmentIterations, alignOutput.c_str());
      for (const Plane &p : planes)
         std::fprintf(out, "analyse:   plane %d:%d%s shift u %+.4f v %+.4f mm, rotation %+.3f mrad\n", p.family,
                      p.detector, p.reference ? " (reference)" : "", p.shiftU, p.shiftV, p.rotation);
   }
   // Indexed by the stage constants given to Lap, so the order here must follow theirs.
   static const char *names[kStages] = {"read", "calibrate", "cluster", "track", "devices", "write"};
   // Seconds to microseconds per signal record: 2 s over 4000 records is 2 * 250 = 500 us. Zero
   // without signal records avoids a division by zero.
   const double per = signalRecords > 0 ? 1e6 / signalRecords : 0;
   std::fprintf(out, "%-12s %14s %10s\n", "stage", "us/record", "share");
   double sum = 0;
   // Shares are of the summed stages, so they add up to 100%; the total row shows the separately
   // measured time of the whole loop, which can differ slightly from that sum.
   for (double s : seconds) sum += s;
   for (int s = 0; s < kStages; ++s)
      std::fprintf(out, "%-12s %14.2f %9.1f%%\n", names[s], seconds[s] * per, sum > 0 ? 100 * seconds[s] / sum : 0.0);
   std::fprintf(out, "%-12s %14.2f %9.1f%%\n", "total", totalSeconds * per, 100.0);
}

} // namespace norrik
