#ifndef NORRIK_ANALYSIS_H
#define NORRIK_ANALYSIS_H

#include "RunInput.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TKaCalibration;

namespace norrik {

// Hit thresholds above pedestal: one for every detector ("10"), or one per
// family ("7:5,12:8", family:cut); where none is given, the detectors' own.
struct HitCuts {
   double all = -1; // below 0: none for every detector
   std::map<int, double> byFamily;

   // Reads "X" or "F:X,F:X,..."; false for anything else (a cut below 0, a
   // family twice, a number that is not finite).
   bool Parse(const std::string &text);
};

// The three steps of the analysis chain on a raw file, shared by their
// commands and the demo. Each returns false with a one-line error naming the
// file at fault; no output file is left under its final name then.

// Pedestal run: AddPed (or CalcPed) on every pedestal record, then the
// pedestal file of every family, named after the run; in the same pass the
// calibration (noise, common mode, bad channels), written beside them when
// the run is long enough for it.
struct PedestalJob {
   std::string rawFile;
   std::string setupFolder;
   std::string outputFolder = ".";
   bool weighted = false; // CalcPed instead of AddPed
   bool keepGoing = false; // past damaged records (RunInput::KeepGoing)
   long long run = -1;    // run number in the file names; -1: the records' own

   long long records = 0;
   long long pedestalRecords = 0;
   std::vector<std::string> written;
   std::string plotsFolder; // pictures of the calibration there; empty: none
   bool pdf = false;        // the pictures also as PDF
   std::vector<std::string> pictures;
   std::shared_ptr<TKaCalibration> calibration; // null when the run is too short
   std::string calibrationFile;                 // written
   std::string noCalibration;                   // why there is none

   bool Run(std::string &error);
   void Report(FILE *out) const;
};

// Signal run: the pedestal files of a pedestal run, then FillData on every
// signal record and one line of the hit table per hit.
struct SignalJob {
   std::string rawFile;
   std::string setupFolder;
   std::string pedestalFolder = ".";
   long long pedestalRun = -1; // -1: the only complete run in pedestalFolder
   std::string hitFile;        // "-": standard output; empty: Hits_Run<run>.txt (none with a tree only)
   std::string treeFile;       // framework file of the tree "hits"; empty: none
   HitCuts cut;
   std::string calibrationFile; // with one: hits by S/N, pedestals from the calibration
   std::string snCut = "5";     // in noise widths, per family or plane as "5,tele=4,rk53:1=6"
   bool keepGoing = false;     // past damaged records (RunInput::KeepGoing)

   long long records = 0;
   long long signalRecords = 0;
   long long hits = 0;
   long long treeEntries = 0;
   long long treeHits = 0;

   bool Run(std::string &error);
   void Report(FILE *out) const;
};

// Summary of a raw file: records by data type, hits per detector on signal
// records, mean pedestal and noise per detector.
struct SummaryJob {
   struct Detector {
      int family = 0;
      int id = 0;
      int channels = 0;
      long long hits = 0;
      double pedestal = 0; // mean over channels
      double noise = 0;    // mean over channels of the RMS, or -1 when unknown
   };

   std::string rawFile;
   std::string setupFolder;
   std::string pedestalFolder; // empty: pedestals from the file's pedestal records
   long long pedestalRun = -1;
   HitCuts cut;
   std::string calibrationFile; // with one: hits by S/N, pedestal and noise from the calibration
   std::string snCut = "5";
   bool keepGoing = false; // past damaged records (RunInput::KeepGoing)

   RawFacts facts;
   long long signalRecordsAnalysed = 0;
   bool pedestalsKnown = false; // from a folder, the calibration or the file's pedestal records
   std::vector<Detector> detectors;

   bool Run(std::string &error);
   void Report(FILE *out) const;
};

// Applies the pedestal files of a run in dir to every family of the event.
// runOrAuto -1 picks the only complete run in dir.
bool ReadPedestals(TKaEvent &event, const std::string &dir, long long runOrAuto, long long &run,
                   std::string &error);
// Sets the cut of every detector.
void SetCut(TKaEvent &event, double cut);
// Sets the cuts given, per family over the one for every detector.
void SetCuts(TKaEvent &event, const HitCuts &cuts);

} // namespace norrik

#endif
