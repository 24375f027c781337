#ifndef NORRIK_ANALYSISJOB_H
#define NORRIK_ANALYSISJOB_H

#include "LandauPeak.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class TKaClusterFinder;
class TKaTrackFinder;

namespace norrik {

// The efficiency of a device under test: tracks pointing at a good pad, and
// those with a cluster of the device within the window.
struct DeviceEfficiency {
   struct Pad {
      int channel = 0;
      long long predicted = 0, matched = 0;
      double efficiency = 0, error = 0; // binomial; 0 and 0 without tracks
   };
   // Tracks and matched tracks in bins of the device's own axes (u, v, mm),
   // bin (i, j) at [i * ny + j].
   struct Map {
      int nu = 0, nv = 0;
      double uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
      std::vector<double> tracks, matched;
   };

   int family = 0, detector = 0;
   long long predicted = 0, matched = 0;
   std::vector<Pad> pads; // the pads that tracks pointed at, by channel
   Map map;
   LandauPeak charge; // of the matched clusters

   double Efficiency() const { return predicted > 0 ? double(matched) / predicted : 0.0; }
   // Binomial error of Efficiency(), never below that of one track more or less.
   double Error() const;
};

// norrik analyse: calibration, clusters, tracks, (alignment) and the devices
// under test over every signal record of a raw file in one pass; every
// histogram and the per-record clusters and tracks into a framework file, and
// a picture of the figures to check first. Run returns false with a one-line
// error; no output is left under its final name then.
struct AnalysisJob {
   enum EStage { kRead, kCalibrate, kCluster, kTrack, kDevices, kWrite, kStages };
   // The eta table from the first kEtaRecords signal records corrects the strip positions after
   // them (in a longer run only); in a run longer than kEtaRebuildRecords it is made again from
   // those, its statistical shift of the positions (sqrt(F (1 - F) / N) of the pitch at a point F
   // of the table) halved.
   static constexpr long long kEtaRecords = 5000;
   static constexpr long long kEtaRebuildRecords = 4 * kEtaRecords;

   struct Plane {
      int family = 0, detector = 0;
      bool telescope = false;
      double resolution = 0; // mm, as the tracks weigh it (learnt by class: the rms of the learning tracks' cluster errors)
      // the alignment's correction, when aligned
      bool reference = false;
      double shiftU = 0, shiftV = 0, rotation = 0; // mm, mm, mrad
   };
   struct NoTrack {
      std::string reason;
      long long records;
   };

   std::string rawFile;
   std::string setupFolder;      // empty: the sample set-up
   std::string calibrationFile;  // Calib_Run<run>.root of a pedestal run
   std::string alignmentFile;    // corrected set-up description; empty: the set-up's placements
   std::string outputFile;       // empty: Analysis_Run<run>.root
   std::string reportFile;       // empty: the output's name with .png
   std::string alignOutput;      // align and write the corrected set-up description there; empty: no alignment
   bool pdf = false;             // the report also as PDF
   bool keepGoing = false;       // past damaged records (RunInput::KeepGoing)
   double window = 3;            // mm, track to device cluster: beyond the half diagonal of a 3 mm pad
   // Called with every signal record's clusters and tracks (records counted from 1) once they are found.
   std::function<void(long long record, const TKaClusterFinder &clusters, const TKaTrackFinder &tracks)> onTracks;

   long long records = 0, signalRecords = 0, tracks = 0;
   int etaPlanes = 0;               // strip planes corrected by eta after kEtaRecords (0 in a run no longer)
   int etaRebuiltPlanes = 0;        // those whose table was made again after kEtaRebuildRecords (likewise)
   long long resolutionsFrom = 0;   // the telescope resolutions from the residuals up to this record; 0: the defaults
   // When learnt by class: per pitch of telescope planes, the rms error of each error class's
   // clusters on the learning tracks (mm, by TKaTrackFinder::ErrorClass; 0: too rare for its own).
   struct ClassResolutions {
      double pitch = 0;
      std::vector<double> rms;
   };
   std::vector<ClassResolutions> classResolutions;
   std::vector<Plane> planes;
   std::vector<NoTrack> noTrack;    // records without a track, by reason
   std::vector<DeviceEfficiency> devices;
   bool aligned = false;
   long long alignmentTracks = 0;
   int alignmentIterations = 0;
   double seconds[kStages] = {}; // time in each stage
   double totalSeconds = 0;

   bool Run(std::string &error);
   void Report(FILE *out) const;
};

} // namespace norrik

#endif
