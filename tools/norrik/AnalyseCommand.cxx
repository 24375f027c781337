// norrik analyse: clusters, tracks and the devices under test of a signal run.
#include "CalibrationFiles.h"
#include "Command.h"
#include "CommonOptions.h"
#include "EventWalk.h"
#include "PadLayout.h"
#include "PendingFile.h"
#include "PictureFile.h"
#include "RunInput.h"
#include "SetupFolder.h"

#include "TCanvas.h"
#include "TF1.h"
#include "TH1D.h"
#include "TFile.h"
#include "TH1F.h"
#include "TH2F.h"
#include "TKaAligner.h"
#include "TKaCalibration.h"
#include "TKaCluster.h"
#include "TKaDetCalib.h"
#include "TKaClusterFinder.h"
#include "TKaDetector.h"
#include "TKaPad.h"
#include "TKaRK53Pad.h"
#include "TKaSignalProcessor.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"
#include "TTree.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// A corrected set-up description (AllGeometry.dat lines "NAME FAMILY DETECTOR
// X Y Z THX PHX THY PHY THZ PHZ") applied to the event; false with a message
// naming the file and the first difference from the set-up.
bool ApplyPlacements(TKaEvent &event, const std::string &file, std::string &error)
{
   std::ifstream in(file);
   if (!in) {
      error = file + ": cannot be read";
      return false;
   }
   struct Line {
      double v[9];
   };
   // Ordered by family and detector. A second line for the same detector replaces the first.
   std::map<std::pair<int, int>, Line> lines;
   std::string text;
   int number = 0;
   while (std::getline(in, text)) {
      ++number;
      // The npos test has to come first: it catches blank lines, for which the index in the second
      // test would be out of range.
      if (text.find_first_not_of(" \t\r") == std::string::npos || text[text.find_first_not_of(" \t")] == '#') continue;
      std::istringstream words(text);
      std::string name;
      int family, detector;
      Line line;
      words >> name >> family >> detector;
      for (double &v : line.v) words >> v;
      // One test after all twelve words is enough: once a word is missing or not a number, the
      // stream stays failed. Further words on the line are ignored.
      if (!words) {
         error = file + ": line " + std::to_string(number) + " is not NAME FAMILY DETECTOR X Y Z and six angles";
         return false;
      }
      lines[{family, detector}] = line;
   }
   std::map<std::pair<int, int>, TKaDetector *> detectors;
   norrik::ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &det) {
      detectors[{family.GetID(), det.GetDetID()}] = &det;
   });
   // Both comparisons run before the first detector is changed, so a file that does not fit the
   // set-up leaves the event's placements as they were.
   for (const auto &l : lines)
      if (!detectors.count(l.first)) {
         error = file + ": detector " + std::to_string(l.first.first) + ":" + std::to_string(l.first.second) +
                 " is not in the set-up";
         return false;
      }
   // The reverse comparison: a file with fewer detectors would otherwise mix corrected and
   // uncorrected positions.
   for (const auto &d : detectors)
      if (!lines.count(d.first)) {
         error = file + ": the set-up's detector " + std::to_string(d.first.first) + ":" +
                 std::to_string(d.first.second) + " is not in it";
         return false;
      }
   for (const auto &l : lines) {
      // The two comparisons above guarantee that the key exists; otherwise operator[] would insert
      // a null pointer, dereferenced here.
      TKaDetector &det = *detectors[l.first];
      const double *v = l.second.v;
      det.SetXcent(v[0]), det.SetYcent(v[1]), det.SetZcent(v[2]);
      det.SetThX(v[3]), det.SetPhX(v[4]), det.SetThY(v[5]), det.SetPhY(v[6]), det.SetThZ(v[7]), det.SetPhZ(v[8]);
   }
   return true;
}

// The pads of a device on its own axes, to find the pad a track points at.
norrik::PadLayout DeviceLayout(TKaDetector &det)
{
   norrik::PadLayout layout;
   // Pad IDs start at the detector's lowest hit ID, channels at 0. The layout is given the channel
   // i, which is what Run uses for IsGood and the histogram bins.
   const int low = det.GetHitIDMin();
   for (int i = 0; i < det.GetNChannels(); ++i) {
      TKaPad *pad = det.GetPad(i + low);
      if (!pad || !pad->IsActive()) continue;
      // Ring pads are recognised by their class; the cast gives null for other pads, which are
      // taken as rectangles if they have a size.
      if (auto *ring = dynamic_cast<TKaRK53Pad *>(pad)) {
         // Corners 0 and 3 give the outer and inner radius, corners 0 and 1 the range of angles.
         const double rOut = std::hypot(ring->GetCornersX0(), ring->GetCornersY0());
         const double rIn = std::hypot(ring->GetCornersX3(), ring->GetCornersY3());
         const double lo = std::atan2(ring->GetCornersY0(), ring->GetCornersX0());
         // atan2 jumps from pi to -pi, so a pad across that cut gets an upper angle below its
         // lower one. Full turns are added until it is not: lo = 3.0 and hi = -3.0 become 3.0 and
         // 3.28.
         double hi = std::atan2(ring->GetCornersY1(), ring->GetCornersX1());
         while (hi < lo) hi += 8 * std::atan(1.0);
         if (rOut > rIn) layout.AddSector(i, rIn, rOut, lo, hi, pad->GetXcentP(), pad->GetYcentP());
      } else if (pad->GetWidth() > 0 && pad->GetHeight() > 0) {
         layout.AddRectangle(i, pad->GetXcentP(), pad->GetYcentP(), pad->GetWidth() / 2, pad->GetHeight() / 2);
      }
   }
   // Called once, after the last pad is in and before Run looks up channels.
   layout.Index();
   return layout;
}

// The most probable charge of a Landau fitted around the peak of h: from half its full width
// at half maximum below the peak to one full width above, where noise clusters and the tail
// do not weigh. (The simulated deposits follow a Moyal density, whose tail falls faster than
// the Landau's: a fit up to five widths above the peak would pull the mode 3% low.)
struct LandauPeak {
   bool ok = false;
   double mode = 0, error = 0, chi2 = 0;
   int ndf = 0;
};

// Fits three times, each time moving the range to the peak and width found before, so the result
// depends little on the start values. With fewer than 100 entries or a failed fit, ok stays false
// and the numbers must not be used.
LandauPeak FitLandauPeak(TH1 &h)
{
   LandauPeak peak;
   if (h.GetEntries() < 100) return peak;
   // The histogram's name is part of the function's name, so the fits of several devices do not
   // share one.
   TF1 f(("landau_" + std::string(h.GetName())).c_str(), "landau", h.GetXaxis()->GetXmin(), h.GetXaxis()->GetXmax());
   f.InitFromHistogram(h, 1, h.GetNbinsX());
   for (int pass = 0; pass < 3; ++pass) {
      // The Landau density is 4.02 sigma wide at half its maximum.
      const double mode = f.GetMaximumX(), fwhm = 4.02 * f.GetParameter(2);
      // With a mode of 100 and a sigma of 10 the full width is 40.2 and the range becomes 79.9 to
      // 140.2.
      f.SetRange(mode - 0.5 * fwhm, mode + fwhm);
      // R makes the fit keep to the range just set, without which the passes would all fit the
      // whole axis; Q keeps it quiet.
      if (h.Fit(&f, "QR") != 0) return peak;
   }
   peak.ok = true;
   // Read off the curve, because the location parameter of ROOT's landau is not its maximum: the
   // peak lies about 0.223 sigma below it.
   peak.mode = f.GetMaximumX();
   // The mode's error, neglecting the correlation of location and width.
   peak.error = std::hypot(f.GetParError(1), 0.22278 * f.GetParError(2));
   peak.chi2 = f.GetChisquare();
   peak.ndf = f.GetNDF();
   return peak;
}

// Makes a histogram that belongs to the vector alone. Without SetDirectory(nullptr) the current
// file would own it as well and delete it on closing. The returned pointer is borrowed and valid
// as long as the vector keeps the histogram.
TH1F *Hist(std::vector<std::unique_ptr<TH1>> &all, const std::string &name, const std::string &title, int n, double lo,
           double hi)
{
   auto *h = new TH1F(name.c_str(), title.c_str(), n, lo, hi);
   h->SetDirectory(nullptr);
   all.emplace_back(h);
   return h;
}

// The clusters and tracks of every signal record, one tree entry per record.
class RecordTrees {
public:
   // The trees attach to the current directory, so the output file must be current when this
   // object is made. The counters are booked before the columns, whose leaf lists refer to them by
   // name. The branches keep the addresses of the members, so the object must stay where it is.
   RecordTrees() : fClusters("clusters", "clusters of every plane, per record"), fTracks("tracks", "tracks, per record")
   {
      fClusters.Branch("event", &fEvent, "event/I");
      fClusters.Branch("ncluster", &fN, "ncluster/I");
      Column(fClusters, "family", fFamily, "ncluster", 'I');
      Column(fClusters, "detector", fDetector, "ncluster", 'I');
      Column(fClusters, "seed", fSeed, "ncluster", 'I');
      Column(fClusters, "size", fSize, "ncluster", 'I');
      Column(fClusters, "charge", fCharge, "ncluster", 'D');
      Column(fClusters, "u", fU, "ncluster", 'D');
      Column(fClusters, "v", fV, "ncluster", 'D');
      Column(fClusters, "x", fX, "ncluster", 'D');
      Column(fClusters, "y", fY, "ncluster", 'D');
      Column(fClusters, "z", fZ, "ncluster", 'D');
      fTracks.Branch("event", &fEvent, "event/I");
      fTracks.Branch("ntrack", &fNTracks, "ntrack/I");
      Column(fTracks, "x0", fX0, "ntrack", 'D');
      Column(fTracks, "tx", fTx, "ntrack", 'D');
      Column(fTracks, "y0", fY0, "ntrack", 'D');
      Column(fTracks, "ty", fTy, "ntrack", 'D');
      Column(fTracks, "chi2", fChi2, "ntrack", 'D');
      Column(fTracks, "ndf", fNdf, "ntrack", 'I');
   }

   // Lays the clusters of all planes end to end in the columns, then the tracks, and adds one
   // entry to both trees. Entry n of the two trees thus belongs to the same record, even when it
   // has no cluster or track.
   void Fill(int event, const TKaClusterFinder &clusters, const TKaTrackFinder &tracks)
   {
      fEvent = event;
      // The total is needed before any value is stored, because Room may move the columns.
      fN = 0;
      for (int k = 0; k < clusters.GetNPlanes(); ++k) fN += clusters.GetNClusters(k);
      // The names must be those booked in the constructor: Room finds the branches by them.
      Room(fClusters, fN, {{"family", &fFamily}, {"detector", &fDetector}, {"seed", &fSeed}, {"size", &fSize}},
           {{"charge", &fCharge}, {"u", &fU}, {"v", &fV}, {"x", &fX}, {"y", &fY}, {"z", &fZ}});
      // i runs on across the planes while j starts again: with 2, 0 and 3 clusters, the third
      // plane fills places 2 to 4.
      int i = 0;
      for (int k = 0; k < clusters.GetNPlanes(); ++k)
         for (int j = 0; j < clusters.GetNClusters(k); ++j, ++i) {
            const TKaCluster &c = *clusters.GetCluster(k, j);
            fFamily[i] = c.GetFamID(), fDetector[i] = c.GetDetID(), fSeed[i] = c.GetSeed(), fSize[i] = c.GetSize();
            fCharge[i] = c.GetCharge(), fU[i] = c.GetU(), fV[i] = c.GetV();
            fX[i] = c.GetX(), fY[i] = c.GetY(), fZ[i] = c.GetZ();
         }
      fNTracks = tracks.GetNTracks();
      Room(fTracks, fNTracks, {{"ndf", &fNdf}}, {{"x0", &fX0}, {"tx", &fTx}, {"y0", &fY0}, {"ty", &fTy}, {"chi2", &fChi2}});
      for (int t = 0; t < fNTracks; ++t) {
         const TKaTrack &track = *tracks.GetTrack(t);
         fX0[t] = track.GetX0(), fTx[t] = track.GetTx(), fY0[t] = track.GetY0(), fTy[t] = track.GetTy();
         fChi2[t] = track.GetChi2(), fNdf[t] = track.GetNdf();
      }
      // A failure is remembered until Write reports it, and no further entry is filled after it.
      fFailed = fFailed || fClusters.Fill() < 0 || fTracks.Fill() < 0;
   }

   // Writes both trees into the current directory; false when a write failed.
   bool Write()
   {
      const bool ok = !fFailed && fClusters.Write() > 0 && fTracks.Write() > 0;
      // The trees are members of this object. They are detached here, before the file is closed,
      // since closing would delete the trees still attached to it.
      fClusters.SetDirectory(nullptr);
      fTracks.SetDirectory(nullptr);
      return ok;
   }

private:
   template <class T>
   static void Column(TTree &tree, const char *name, std::vector<T> &column, const char *count, char type)
   {
      // Gives the branch a real address from the start; an empty vector need not have one.
      column.resize(16);
      // Gives for example "charge[ncluster]/D": an array whose length in each entry is the value
      // of ncluster.
      tree.Branch(name, column.data(), (std::string(name) + "[" + count + "]/" + type).c_str());
   }
   // Makes room for n values in every column, telling the branches that moved.
   static void Room(TTree &tree, int n, std::initializer_list<std::pair<const char *, std::vector<int> *>> ints,
                    std::initializer_list<std::pair<const char *, std::vector<double> *>> doubles)
   {
      auto fit = [&](const char *name, auto *column) {
         // Columns do not shrink. Old values beyond n stay in memory but are not written, as the
         // counter sets the length.
         if (size_t(n) <= column->size()) return;
         // At least doubles, so that growth is rare: 17 values after 16 make room for 32, 100
         // values make room for 100.
         column->resize(std::max(size_t(n), 2 * column->size()));
         // resize may have moved the values, and the branch would go on reading the old address.
         tree.SetBranchAddress(name, column->data());
      };
      for (const auto &c : ints) fit(c.first, c.second);
      for (const auto &c : doubles) fit(c.first, c.second);
   }

   TTree fClusters, fTracks;
   int fEvent = 0, fN = 0, fNTracks = 0;
   std::vector<int> fFamily, fDetector, fSeed, fSize, fNdf;
   std::vector<double> fCharge, fU, fV, fX, fY, fZ, fX0, fTx, fY0, fTy, fChi2;
   bool fFailed = false;
};

// What Run keeps for a plane that is not a strip plane. The histograms are borrowed from Run's
// list, which has to outlive this.
struct Device {
   int plane;
   int family, detector;
   norrik::PadLayout layout;
   TH1F *predicted, *matched, *efficiency, *residualU, *residualV, *charge, *size;
   TH2F *map, *mapMatched, *mapEfficiency, *padCharge;
};

// The options fill the fields, Run does the work and Report prints what Run left in the members,
// as Run's own objects are gone by then. The counters, plane IDs and summaries are not reset, so a
// job is good for one run.
struct AnalyseJob {
   std::string rawFile, setupFolder = norrik::SetupFolder::Default(), calibrationFile, alignmentFile, outputFile,
                        reportFile;
   std::string alignOutput; // the corrected set-up description, when aligning
   bool pdf = false, keepGoing = false;
   TKaAligner aligner;
   bool aligned = false;
   double window = 3; // mm, track to device cluster: beyond the half diagonal of a 3 mm pad

   long long records = 0, signalRecords = 0, tracks = 0;
   static const long long kEtaRecords = 5000;
   int etaPlanes = 0;
   // Each telescope plane's resolution, from the unbiased residuals of the
   // tracks through every telescope plane in the records after the last
   // change of the positions (the eta switch).
   static const long long kLearnTracks = 2000;
   // Per plane, the sums of the residuals and of their squares.
   std::vector<double> sum, sum2;
   double learnTracks = 0;
   long long learnFrom = 1, learnedAt = 0;
   bool learned = false;

   // Called once per signal record after the tracks are found. It collects residuals until enough
   // tracks are in, hands the variances to the finder and then rests, until the eta switch starts
   // it once more.
   void LearnResolutions()
   {
      // The eta table is built while record 5000 is handled, so record 5001 is the first with
      // corrected positions. Residuals from before would describe the old positions, so learning
      // starts again; the earlier resolutions stay in use meanwhile. If no plane got a table,
      // nothing changed and the first result stands.
      if (signalRecords == kEtaRecords + 1 && etaPlanes > 0) learned = false, learnTracks = 0, learnFrom = signalRecords;
      if (learned || signalRecords < learnFrom) return;
      const int planes = finder.GetNPlanes();
      // The number of hits of a complete track: telescope planes that are not excluded.
      int telescope = 0;
      for (int k = 0; k < planes; ++k) telescope += finder.IsTelescope(k) && !finder.IsExcluded(k);
      if (learnTracks == 0) sum.assign(planes, 0), sum2.assign(planes, 0);
      for (int t = 0; t < finder.GetNTracks(); ++t) {
         const TKaTrack &track = *finder.GetTrack(t);
         // Incomplete tracks are left out, so that the planes are measured on the same kind of
         // track.
         if (track.GetNHits() != telescope) continue;
         for (int k = 0; k < planes; ++k) {
            double r, e;
            if (!finder.IsTelescope(k) || !finder.UnbiasedResidual(track, k, r, e)) continue;
            sum[k] += r, sum2[k] += r * r;
         }
         ++learnTracks;
      }
      // Tested after the whole record, so the last record may carry the count somewhat past 2000.
      if (learnTracks < kLearnTracks) return;
      std::vector<double> variance(planes, 0);
      // Mean square less squared mean, so a constant offset of a plane does not count as width:
      // residuals of 0.01 and 0.03 give 0.0005 - 0.0004 = 0.0001.
      for (int k = 0; k < planes; ++k) variance[k] = sum2[k] / learnTracks - std::pow(sum[k] / learnTracks, 2);
      // Set even if the finder does not take the variances, so the same attempt is not repeated
      // with every record. learnedAt changes on success alone, and Report prints the resolutions
      // by it.
      learned = true;
      if (finder.SetResolutionsFromResiduals(variance.data())) learnedAt = signalRecords;
   }

   TKaTrackFinder finder;
   // The order is that of the names in Report; kStages is the number of stages.
   enum { kRead, kCalibrate, kCluster, kTrack, kDevices, kWrite, kStages };
   double seconds[kStages] = {};

   // Opens the inputs, binds the stages, makes one pass over the records, then derives the
   // efficiencies, writes the file, aligns if asked and draws the report. On false, error holds
   // the message.
   bool Run(std::string &error)
   {
      norrik::RunInput input;
      if (keepGoing) input.KeepGoing("analyse");
      if (!input.Open(setupFolder, rawFile, error)) return false;
      // Applied before the calibration is loaded and the stages are bound, so that they start from
      // the corrected placements.
      if (!alignmentFile.empty() && !ApplyPlacements(input.Event(), alignmentFile, error)) return false;
      std::unique_ptr<TKaCalibration> calibration = norrik::LoadCalibration(calibrationFile, input.Event(), error);
      if (!calibration) return false;
      TKaSignalProcessor processor(calibration.get());
      TString why;
      if (!processor.Bind(&input.Event(), why)) {
         error = calibrationFile + ": " + why.Data();
         return false;
      }
      TKaClusterFinder clusters;
      // Each stage reads the one before it: event, processor, clusters, finder. The calls made per
      // record below pass no data and must keep this order.
      clusters.Bind(&processor);
      finder.Bind(&clusters);
      if (!alignOutput.empty()) {
         // Misaligned planes: a wide window and no chi-square cut, which would
         // keep the tracks where misalignment shows least.
         finder.SetWindow(1.0);
         finder.SetMaxChi2Ndf(1e9);
         aligner.Bind(&finder, &clusters);
      }
      // The default name needs the run number, which is known once the input is open.
      if (outputFile.empty()) outputFile = "Analysis_Run" + std::to_string(input.Facts().firstRun) + ".root";
      if (reportFile.empty()) {
         // "Analysis_Run7.root" gives "Analysis_Run7.png"; a name without a dot gets .png
         // appended.
         const size_t dot = outputFile.rfind('.');
         reportFile = (dot == std::string::npos ? outputFile : outputFile.substr(0, dot)) + ".png";
      }
      // The output names are compared with the files this run reads before anything is created, so
      // that a mistyped name does not replace an input.
      std::vector<std::string> inputs = input.Inputs();
      inputs.push_back(calibrationFile);
      if (!alignmentFile.empty()) inputs.push_back(alignmentFile);
      if (!norrik::CheckOutputIsNoInput(outputFile, inputs, error) ||
          !norrik::CheckOutputIsNoInput(reportFile, inputs, error) ||
          (!alignOutput.empty() && !norrik::CheckOutputIsNoInput(alignOutput, inputs, error)))
         return false;

      // The ROOT file is written under a temporary path and committed after it has been written
      // and closed without error. The returns before that leave it uncommitted.
      norrik::PendingFile pending;
      if (!pending.CreateForWriter(outputFile, norrik::PendingFile::kSeeking, error)) return false;
      TFile file(pending.TempPath().c_str(), "RECREATE", "reconstruction of a signal run");
      if (!file.IsOpen()) {
         error = outputFile + ": cannot be written";
         return false;
      }
      // RecordTrees attaches its trees to the current directory, which has to be this file.
      file.cd();
      RecordTrees trees;
      // Owns the histograms; charge, size, count, residual and the devices hold plain pointers
      // into it.
      std::vector<std::unique_ptr<TH1>> hists;
      const int planes = clusters.GetNPlanes();
      // A residual histogram exists for strip planes alone. The null entries mark the devices,
      // both in the track loop and in WriteReport.
      std::vector<TH1F *> residual(planes, nullptr), charge(planes), size(planes), count(planes);
      std::vector<Device> devices;
      for (int k = 0; k < planes; ++k) {
         TKaDetCalib *dc = processor.GetDetCalib(k);
         // Report names the planes by these after the processor is gone.
         planeIDs.push_back({dc->GetFamID(), dc->GetDetID()});
         const std::string id = std::to_string(dc->GetFamID()) + "_" + std::to_string(dc->GetDetID());
         const std::string of = ", family " + std::to_string(dc->GetFamID()) + " detector " + std::to_string(dc->GetDetID());
         charge[k] = Hist(hists, "charge_" + id, "Cluster charge" + of + ";charge [ADC counts];clusters", 200, 0, 400);
         size[k] = Hist(hists, "size_" + id, "Cluster size" + of + ";channels;clusters", 10, 0.5, 10.5);
         count[k] = Hist(hists, "nclusters_" + id, "Clusters per record" + of + ";clusters;records", 20, -0.5, 19.5);
         if (clusters.IsStripPlane(k)) {
            residual[k] = Hist(hists, "residual_" + id, "Track residual" + of + ";measured - track [mm];clusters", 200,
                               -0.1, 0.1);
            // Strip planes are done; what follows is booked for devices.
            continue;
         }
         Device d;
         d.plane = k;
         d.family = dc->GetFamID();
         d.detector = dc->GetDetID();
         d.layout = DeviceLayout(*processor.GetDetector(k));
         const int n = dc->GetNChannels();
         // The half-integer edges put channel c in the middle of bin c + 1.
         d.predicted = Hist(hists, "predicted_" + id, "Tracks at each pad" + of + ";channel;tracks", n, -0.5, n - 0.5);
         d.matched = Hist(hists, "matched_" + id, "Tracks with a cluster at each pad" + of + ";channel;tracks", n, -0.5,
                          n - 0.5);
         d.efficiency = Hist(hists, "efficiency_" + id, "Efficiency per pad" + of + ";channel;efficiency", n, -0.5, n - 0.5);
         d.residualU = Hist(hists, "residual_u_" + id, "Residual along u" + of + ";cluster - track [mm];tracks", 200, -5, 5);
         d.residualV = Hist(hists, "residual_v_" + id, "Residual along v" + of + ";cluster - track [mm];tracks", 200, -5, 5);
         d.charge = charge[k];
         d.size = size[k];
         // Hist makes one-dimensional histograms, so the maps are detached from the file and
         // handed to the list here. Both steps are needed: without the first the file would delete
         // them too, without the second nobody would after detaching.
         d.map = new TH2F(("map_tracks_" + id).c_str(), ("Tracks" + of + ";u [mm];v [mm]").c_str(), 100, -50, 50, 100, -50, 50);
         d.mapMatched = new TH2F(("map_matched_" + id).c_str(), ("Efficiency map" + of + ";u [mm];v [mm]").c_str(), 100, -50, 50, 100, -50, 50);
         d.mapEfficiency = new TH2F(("map_efficiency_" + id).c_str(), ("Efficiency" + of + ";u [mm];v [mm]").c_str(), 100, -50, 50, 100, -50, 50);
         d.mapEfficiency->SetDirectory(nullptr);
         d.padCharge = new TH2F(("pad_charge_" + id).c_str(),
                                ("Charge of the matched cluster per pad" + of + ";channel;charge [ADC counts]").c_str(), n,
                                -0.5, n - 0.5, 200, 0, 400);
         d.padCharge->SetDirectory(nullptr);
         hists.emplace_back(d.padCharge);
         d.mapEfficiency->SetStats(kFALSE);
         hists.emplace_back(d.mapEfficiency);
         d.map->SetDirectory(nullptr);
         d.mapMatched->SetDirectory(nullptr);
         hists.emplace_back(d.map);
         hists.emplace_back(d.mapMatched);
         // The histogram pointers stay valid when the vector grows, as they point to objects owned
         // by hists.
         devices.push_back(std::move(d));
      }
      TH1F *chi2 = Hist(hists, "chi2ndf", "Track #chi^{2}/ndf;#chi^{2}/ndf;tracks", 100, 0, 10);
      TH1F *slopeX = Hist(hists, "slope_x", "Track slope dx/dz;dx/dz [mrad];tracks", 100, -10, 10);
      TH1F *slopeY = Hist(hists, "slope_y", "Track slope dy/dz;dy/dz [mrad];tracks", 100, -10, 10);
      TH1F *ntracks = Hist(hists, "ntracks", "Tracks per record;tracks;records", 10, -0.5, 9.5);

      Clock::time_point mark = Clock::now();
      // Books the time since the previous call under the given stage and restarts the clock, so no
      // interval is counted twice or left out.
      auto lap = [&](int stage) {
         const Clock::time_point now = Clock::now();
         seconds[stage] += std::chrono::duration<double>(now - mark).count();
         mark = now;
      };
      const Clock::time_point start = Clock::now();
      const bool readAll = input.ReadAll(
         [&](TKaEvent &event) {
            // The time between two callbacks was spent in the reader.
            lap(kRead);
            // Other records count in records but not in signalRecords, and appear in neither
            // histograms nor trees.
            if (event.GetDataType() != kSIGNAL) return;
            ++signalRecords;
            processor.Process();
            lap(kCalibrate);
            clusters.Find();
            // The eta table of the first records corrects the strip positions from then on.
            if (signalRecords == kEtaRecords) etaPlanes = clusters.BuildEta(kEtaRecords / 2);
            lap(kCluster);
            finder.Find();
            // While aligning, resolutions are not learned: the residuals still contain the
            // displacements that are to be found, and the finder's cuts are wide open.
            if (alignOutput.empty())
               LearnResolutions();
            else
               aligner.AddTracks();
            lap(kTrack);
            ntracks->Fill(finder.GetNTracks());
            for (int k = 0; k < planes; ++k) {
               count[k]->Fill(clusters.GetNClusters(k));
               for (int i = 0; i < clusters.GetNClusters(k); ++i) {
                  charge[k]->Fill(clusters.GetCluster(k, i)->GetCharge());
                  size[k]->Fill(clusters.GetCluster(k, i)->GetSize());
               }
            }
            for (int t = 0; t < finder.GetNTracks(); ++t) {
               const TKaTrack &track = *finder.GetTrack(t);
               ++tracks;
               // Without degrees of freedom there is no chi2/ndf.
               if (track.GetNdf() > 0) chi2->Fill(track.GetChi2Ndf());
               // From mm per mm to mrad: a slope of 0.002 is filled as 2.
               slopeX->Fill(1000 * track.GetTx());
               slopeY->Fill(1000 * track.GetTy());
               for (int k = 0; k < planes; ++k) {
                  const TKaCluster *c = clusters.GetCluster(k, track.GetCluster(k));
                  // Passes over planes where the track has no cluster, and the devices, which have
                  // no residual histogram.
                  if (!c || !residual[k]) continue;
                  double u, v, eu, ev, z;
                  finder.Predict(track, k, u, v, eu, ev, z);
                  // A strip plane measures one coordinate, so the prediction is compared along
                  // that one.
                  residual[k]->Fill(c->GetMeasured() - (clusters.MeasuresV(k) ? v : u));
               }
               for (Device &d : devices) {
                  double u, v, eu, ev, z;
                  finder.Predict(track, d.plane, u, v, eu, ev, z);
                  const int pad = d.layout.ChannelAt(u, v);
                  // Tracks beside the pads or on a channel not marked good do not enter the
                  // efficiency at all, so such channels do not lower it.
                  if (pad < 0 || !processor.GetDetCalib(d.plane)->IsGood(pad)) continue;
                  d.predicted->Fill(pad);
                  d.map->Fill(u, v);
                  const TKaCluster *best = nullptr;
                  // Starting from the window makes it the limit: with 3 mm, clusters at 3.5, 2.5
                  // and 2.0 mm leave the last as best. A distance equal to the limit is accepted.
                  double nearest = window;
                  for (int i = 0; i < clusters.GetNClusters(d.plane); ++i) {
                     const TKaCluster *c = clusters.GetCluster(d.plane, i);
                     const double dist = std::hypot(c->GetU() - u, c->GetV() - v);
                     if (dist <= nearest) nearest = dist, best = c;
                  }
                  // The track stays in predicted without an entry in matched: this is what lowers
                  // the efficiency.
                  if (!best) continue;
                  // Filled at the pad the track points at, not at the cluster's own channel. No
                  // bin of matched can therefore exceed the same bin of predicted, even when a
                  // neighbouring pad collected the charge.
                  d.matched->Fill(pad);
                  d.padCharge->Fill(pad, best->GetCharge());
                  d.mapMatched->Fill(u, v);
                  d.residualU->Fill(best->GetU() - u);
                  d.residualV->Fill(best->GetV() - v);
               }
            }
            lap(kDevices);
            // Comes after the finder, as it copies the clusters and tracks of the current record
            // before the next one replaces them.
            trees.Fill(event.GetEventNumber(), clusters, finder);
            lap(kWrite);
         },
         "analyse", records, error);
      // Books what the reader did after the last callback.
      lap(kRead);
      // Covers the pass over the records alone; opening, fits, output and report are outside it.
      total = std::chrono::duration<double>(Clock::now() - start).count();
      if (!readAll) return false;
      for (Device &d : devices) {
         for (int b = 1; b <= d.predicted->GetNbinsX(); ++b) {
            const double n = d.predicted->GetBinContent(b), m = d.matched->GetBinContent(b);
            // Pads without tracks keep the content 0, which here means not measured.
            if (n <= 0) continue;
            const double e = m / n;
            d.efficiency->SetBinContent(b, e);
            // The binomial error, with a floor that keeps it above zero at efficiencies of 0 and
            // 1. For 100 tracks, e = 0.9 gives sqrt(0.09 / 100) = 0.03, and e = 1 gives sqrt(0.01
            // / 100) = 0.01 instead of 0.
            d.efficiency->SetBinError(b, std::sqrt(std::max(e * (1 - e), 1.0 / n) / n));
         }
         for (int bx = 1; bx <= d.map->GetNbinsX(); ++bx)
            for (int by = 1; by <= d.map->GetNbinsY(); ++by) {
               const double n = d.map->GetBinContent(bx, by);
               if (n > 0) d.mapEfficiency->SetBinContent(bx, by, d.mapMatched->GetBinContent(bx, by) / n);
            }
         // Fitted to all clusters of the device, not just those matched to a track.
         const LandauPeak peak = FitLandauPeak(*d.charge);
         if (peak.ok) {
            const std::string id = std::to_string(d.family) + "_" + std::to_string(d.detector);
            // A histogram of one bin carries the fitted charge and its error into the output file.
            // It is left out when the fit failed.
            auto *mpv = new TH1D(("charge_mpv_" + id).c_str(),
                                 ("Most probable cluster charge of device " + std::to_string(d.family) + ":" +
                                  std::to_string(d.detector) + " (Landau fit);;charge [ADC counts]").c_str(), 1, 0, 1);
            mpv->SetDirectory(nullptr);
            mpv->SetBinContent(1, peak.mode);
            mpv->SetBinError(1, peak.error);
            mpv->SetEntries(1);
            hists.emplace_back(mpv);
         }
         // predicted and matched are filled once per track, so their entries are numbers of
         // tracks. They are copied because the histograms end with Run.
         deviceSummary.push_back({d.family, d.detector, d.predicted->GetEntries(), d.matched->GetEntries(), peak});
      }
      // WriteOutput closes the file, so Commit handles a complete one.
      if (!WriteOutput(file, trees, hists, error) || !pending.Commit(error)) return false;
      if (!alignOutput.empty()) {
         TString why;
         // The corrections found now are relative to the placements used in this run, so they are
         // applied to the description those came from.
         const std::string original = alignmentFile.empty() ? setupFolder + "/AllGeometry.dat" : alignmentFile;
         // Runs after the commit: if the alignment fails, the histograms are kept although Run
         // returns false.
         if (!aligner.Align(why)) {
            error = "alignment: " + std::string(why.Data()) + "; no corrected set-up written";
            return false;
         }
         if (!aligner.WriteGeometry(original.c_str(), alignOutput.c_str(), why)) {
            error = why.Data();
            return false;
         }
         aligned = true;
      }
      // The file is closed by now; the histograms can still be drawn because they do not belong to
      // it.
      return WriteReport(chi2, slopeX, slopeY, residual, charge, devices, inputs, error);
   }

   bool WriteOutput(TFile &file, RecordTrees &trees, std::vector<std::unique_ptr<TH1>> &hists, std::string &error)
   {
      file.cd();
      bool ok = trees.Write();
      // Write stands before ok, so the remaining histograms are written even after one has failed.
      for (auto &h : hists) ok = h->Write() > 0 && ok;
      file.Close();
      // Tested after Close, which itself still writes to the file.
      if (!ok || file.TestBit(TFile::kWriteError)) {
         error = outputFile + ": cannot be written";
         return false;
      }
      return true;
   }

   bool WriteReport(TH1F *chi2, TH1F *slopeX, TH1F *slopeY, const std::vector<TH1F *> &residual, const std::vector<TH1F *> &charge,
                    std::vector<Device> &devices, const std::vector<std::string> &inputs, std::string &error)
   {
      TCanvas canvas("report", "analysis report", 1500, 1000);
      canvas.Divide(3, 2);
      int pad = 1;
      canvas.cd(pad++);
      // Empty when no track had a degree of freedom, as with tracks through the fewest planes; the
      // slope in y takes its place.
      if (chi2->GetEntries() > 0)
         chi2->Draw();
      else
         slopeY->Draw();
      canvas.cd(pad++);
      slopeX->Draw();
      // The first strip plane stands for all of them.
      for (TH1F *r : residual)
         if (r) {
            canvas.cd(pad++);
            r->Draw();
            break;
         }
      // The same test as above finds the same plane, so the two figures belong together.
      for (size_t k = 0; k < charge.size(); ++k)
         if (residual[k]) {
            canvas.cd(pad++);
            charge[k]->Draw();
            break;
         }
      for (Device &d : devices) {
         // The canvas has six pads. With a strip plane four are taken by now, which leaves room
         // for two devices.
         if (pad > 6) break;
         canvas.cd(pad++);
         // A fixed scale from 0 to 1, so that colours can be compared between devices.
         d.mapEfficiency->SetMinimum(0);
         d.mapEfficiency->SetMaximum(1);
         d.mapEfficiency->Draw("COLZ");
      }
      // Without the pdf flag the second name is empty and skipped.
      for (const std::string &file : {reportFile, pdf ? reportFile.substr(0, reportFile.rfind('.')) + ".pdf" : std::string()}) {
         if (file.empty()) continue;
         if (!norrik::SavePicture(canvas, file, inputs, error)) {
            // Keeps a message from SavePicture if there is one.
            if (error.empty()) error = file + ": could not be written";
            return false;
         }
      }
      return true;
   }

   // Prints the members that Run filled, so it is meant to be called after it.
   void Report(FILE *out) const
   {
      std::fprintf(out, "analyse: %lld signal records of %lld in %s, calibration %s\n", signalRecords, records,
                   rawFile.c_str(), calibrationFile.c_str());
      std::fprintf(out, "analyse: %lld tracks\n", tracks);
      if (learnedAt > 0) {
         std::fprintf(out, "analyse: telescope resolutions from the residuals up to record %lld:", learnedAt);
         // Resolutions are in mm and shown in um: 0.005 prints as 5.0.
         for (int k = 0; k < finder.GetNPlanes(); ++k)
            if (finder.IsTelescope(k)) std::fprintf(out, " %.1f", 1000 * finder.GetResolution(k));
         std::fprintf(out, " um\n");
      }
      if (etaPlanes > 0)
         std::fprintf(out, "analyse: strip positions by eta from record %lld on, on %d planes\n", kEtaRecords + 1,
                      etaPlanes);
      // Starts at the first outcome without a fitted track; reasons that did not occur are left
      // out.
      for (int o = TKaTrackFinder::kNoClusters; o < TKaTrackFinder::kOutcomes; ++o)
         if (finder.GetNRecords(o) > 0)
            std::fprintf(out, "analyse: %lld records %s, no track fitted\n", finder.GetNRecords(o),
                         TKaTrackFinder::OutcomeText(o));
      for (const DeviceSummary &d : deviceSummary)
         std::fprintf(out, "analyse: device %d:%d: %.0f of %.0f tracks matched, efficiency %.4f\n", d.family,
                      d.detector, d.matched, d.predicted, d.predicted > 0 ? d.matched / d.predicted : 0.0);
      for (const DeviceSummary &d : deviceSummary)
         if (d.charge.ok)
            std::fprintf(out,
                         "analyse: device %d:%d: most probable cluster charge %.1f +- %.1f ADC counts "
                         "(Landau fit, chi2/ndf %.1f/%d)\n",
                         d.family, d.detector, d.charge.mode, d.charge.error, d.charge.chi2, d.charge.ndf);
      std::fprintf(out, "analyse: wrote %s and %s\n", outputFile.c_str(), reportFile.c_str());
      if (aligned) {
         std::fprintf(out, "analyse: aligned on %lld tracks in %d iterations, wrote %s:\n", (long long)aligner.GetNTracks(),
                      aligner.GetNIterations(), alignOutput.c_str());
         for (int k = 0; k < finder.GetNPlanes(); ++k)
            std::fprintf(out, "analyse:   plane %d:%d%s shift u %+.4f v %+.4f mm, rotation %+.3f mrad\n",
                         deviceFamily(k), deviceDetector(k), aligner.IsReference(k) ? " (reference)" : "",
                         aligner.GetShiftU(k), aligner.GetShiftV(k), aligner.GetRotation(k));
      }
      static const char *names[kStages] = {"read", "calibrate", "cluster", "track", "devices", "write"};
      // Microseconds per signal record: 2 s over 10,000 records give 200. Without signal records
      // the column shows 0.
      const double per = signalRecords > 0 ? 1e6 / signalRecords : 0;
      std::fprintf(out, "%-12s %14s %10s\n", "stage", "us/record", "share");
      double sum = 0;
      // The shares refer to the sum of the stages. This local sum hides the member of the same
      // name.
      for (double s : seconds) sum += s;
      for (int s = 0; s < kStages; ++s)
         std::fprintf(out, "%-12s %14.2f %9.1f%%\n", names[s], seconds[s] * per, sum > 0 ? 100 * seconds[s] / sum : 0.0);
      std::fprintf(out, "%-12s %14.2f %9.1f%%\n", "total", total * per, 100.0);
   }

   std::vector<std::pair<int, int>> planeIDs;
   // 0 stands for a plane that Run has not listed.
   int deviceFamily(int k) const { return k < int(planeIDs.size()) ? planeIDs[k].first : 0; }
   int deviceDetector(int k) const { return k < int(planeIDs.size()) ? planeIDs[k].second : 0; }

   struct DeviceSummary {
      int family, detector;
      double predicted, matched;
      LandauPeak charge;
   };
   // In the order of the planes, one entry per device, added after the pass over the records.
   std::vector<DeviceSummary> deviceSummary;
   double total = 0;
};

class AnalyseCommand : public norrik::Command {
public:
   const char *Name() const override { return "analyse"; }
   const char *Summary() const override { return "reconstruct clusters and tracks of a signal run and measure the devices"; }
   int Run(const std::vector<std::string> &args) override
   {
      // Declared before the options, which keep pointers to its fields and fill them while
      // parsing.
      AnalyseJob job;
      norrik::Options options(
         Name(), "RAWFILE",
         "Runs calibration, clusters, tracks and the devices under test over every signal record\n"
         "of RAWFILE in one pass. Clusters: seeds at 5 and neighbours at 3 noise widths. Tracks:\n"
         "straight lines through the telescope's strip planes. Devices: every other plane, a\n"
         "track matched to its nearest cluster within --window mm. Writes every histogram into\n"
         "--output (default Analysis_Run<run>.root) and a picture of the first figures to check\n"
         "(--report, default beside the output as .png). Records where no track can be fitted\n"
         "are counted by reason. Ends with the time per record of each stage.");
      options.AddArgument("RAWFILE", "raw event file of a signal run", &job.rawFile);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &job.setupFolder);
      options.AddString("calibration", "FILE", "calibration file of a pedestal run of the set-up (Calib_Run<run>.root)",
                        &job.calibrationFile);
      options.AddString("alignment", "FILE", "corrected set-up description (AllGeometry.dat) with the planes' placements",
                        &job.alignmentFile);
      options.AddString("align", "FILE",
                        "align the planes on the run's tracks and write the corrected set-up description to FILE",
                        &job.alignOutput);
      options.AddString("output", "FILE", "output file of histograms (default: Analysis_Run<run>.root)", &job.outputFile);
      options.AddString("report", "FILE", "report picture (default: the output's name with .png)", &job.reportFile);
      options.AddFlag("pdf", "the report also as PDF", &job.pdf);
      norrik::AddKeepGoingOption(options, &job.keepGoing);
      norrik::Options::Outcome outcome = options.Parse(args);
      // Ends here when parsing leaves nothing to run, with the exit status that belongs to the
      // outcome.
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      // Parse does not require options, so this one is checked by hand before any file is opened.
      if (job.calibrationFile.empty()) {
         options.Fail("--calibration is needed (the calibration file of a pedestal run, 'norrik pedestal')");
         return 2;
      }
      return norrik::RunJob(options, job, stdout);
   }
};

NORRIK_REGISTER_COMMAND(AnalyseCommand);

} // namespace
