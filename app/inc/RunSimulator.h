#ifndef NORRIK_RUNSIMULATOR_H
#define NORRIK_RUNSIMULATOR_H

#include "SimSettings.h"
#include "SimTruth.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace norrik {

// Simulates one run of the 1997 data acquisition on a set-up and writes it as
// a raw event file.
//
// Every channel has a pedestal level of its own (the same in every run of a
// set-up) and Gaussian noise. A pedestal run holds pedestal records only. In a
// signal run every signal record carries `tracks` straight tracks through the
// planes, each leaving a Landau-distributed charge (SimRandom::Landau) on the
// pad or strip it crosses. The run's randomness comes from the seed alone, so
// that the same settings give the same file byte for byte. ADC values are
// clamped to the 12-bit range 0-4095, VA1 and RK53 values to one byte.
struct RunSimulation {
   enum Kind { kPedestalRun, kSignalRun };

   std::string setupFolder;
   std::string outputFile;
   Kind kind = kSignalRun;
   long long records = 100;    // records of the run's data type
   long long errorRecords = 0; // error records spread over the run
   int run = 1;
   std::uint64_t seed = 1;
   int date = 19970612; // YYYYMMDD of the first record
   int time = 90000;    // HHMMSS of the first record
   int tracks = 1;      // per signal record
   int rate = 10;       // records per second of the clock in the headers
   SimPhysics physics;
   std::string truthFile;      // the truth in a framework file (TruthFile.h), when given
   TruthSink *truth = nullptr; // gets the run's truth when set and no truth file is

   long long written = 0;

   // False with a one-line error; no file is left under outputFile then.
   bool Run(std::string &error);
   void Report(FILE *out) const;
};

// True for a valid calendar date YYYYMMDD (years 1900 to 9999) and time HHMMSS.
bool IsValidDate(long long date);
bool IsValidTime(long long time);

} // namespace norrik

#endif
