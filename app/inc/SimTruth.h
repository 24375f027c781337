#ifndef NORRIK_SIMTRUTH_H
#define NORRIK_SIMTRUTH_H

// What a simulated run truly holds, record by record and for the run as a
// whole, and the interface through which it is kept (in memory for tests, in
// a framework file for `norrik simulate --truth`).
//
// Units: mm for positions and shifts, mrad for rotations, counts for charges,
// pedestals, noise and common mode; slopes are dx/dz and dy/dz. Plane
// coordinates (u, v) are along the plane's own axes in its true placement,
// the ones the description files give pad positions in.

#include "Misalignment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norrik {

// A track as it enters the set-up: a point and its slopes.
struct TrackTruth {
   double x0, y0, z0;
   double tx, ty;
};

// The charge one channel of a plane received from one crossing.
struct ChannelCharge {
   int channel;
   double charge;
};

// A track crossing a plane; `pad` is the channel of the pad at the crossing
// (-1 outside every pad). `charge` is the charge the particle deposited
// (0 when the plane or pad missed it); `shares` of the record's list from
// `firstShare` on are the channels it went to, after sharing and cross-talk,
// dead channels left out.
struct CrossingTruth {
   int track;
   int family, detector;
   int pad;
   double u, v;
   double x, y, z;
   double charge;
   bool detected;
   int firstShare, shares;
};

struct RecordTruth {
   int event = 0;
   int type = 0; // data type of the record header
   std::vector<TrackTruth> tracks;
   std::vector<CrossingTruth> crossings;
   std::vector<ChannelCharge> shares;
   std::vector<double> commonMode; // per chip of every plane, in the order of RunTruth::detectors

   void Clear()
   {
      tracks.clear();
      crossings.clear();
      shares.clear();
      commonMode.clear();
   }
};

// The constants of one detector plane.
struct DetectorTruth {
   int family, detector;
   std::vector<double> pedestal, noise; // per channel
   std::vector<std::uint8_t> status;     // ChannelStatus per channel
   int chipChannels;
   std::vector<double> commonModeWidth;  // per chip
   double efficiency;                    // of the plane
   std::vector<double> padEfficiency;    // per channel
   double thickness;                     // radiation lengths
   PlaneOffset offset;                   // true placement against the description files
};

struct RunTruth {
   int run = 0;
   std::uint64_t seed = 0;
   std::string particle;
   double momentum = 0; // GeV
   std::vector<DetectorTruth> detectors;
};

class TruthSink {
public:
   virtual ~TruthSink() = default;
   virtual void Begin(const RunTruth &run) = 0;
   virtual void Record(const RecordTruth &record) = 0;
   // False with a message when the truth could not be kept.
   virtual bool Finish(std::string &error) = 0;
};

} // namespace norrik

#endif
