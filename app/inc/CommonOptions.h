#ifndef NORRIK_COMMONOPTIONS_H
#define NORRIK_COMMONOPTIONS_H

#include "Analysis.h"
#include "Options.h"
#include "RawFileList.h"

#include <cstdio>
#include <string>

namespace norrik {

// Options that several commands share, with one wording.
inline void AddSetupOption(Options &options, std::string *folder)
{
   options.AddString("setup", "DIR", "folder with the six description files (default: the sample set-up)", folder);
}

inline void AddPedestalOptions(Options &options, std::string *folder, long long *run)
{
   options.AddString("pedestal-dir", "DIR", "folder of the pedestal files Ped_Det<family>_Run<run>", folder);
   // The range starts at 0, so the jobs' -1, which picks the only complete run, can't be typed and
   // remains only as the preset value.
   options.AddInt("pedestal-run", "run of the pedestal files (default: the only run in the folder)", 0, 2147483647,
                  run);
}

// Runs a job once its command line is parsed: its error on standard error and
// status 1, or its report and status 0.
template <class Job>
int RunJob(const Options &options, Job &job, FILE *report)
{
   std::string error;
   // Job needs Run(std::string &) and Report(FILE *). Status 1 marks a failed job, apart from the
   // 2 that Options::ExitStatus gives a bad command line.
   if (!job.Run(error)) {
      options.Fail(error);
      return 1;
   }
   job.Report(report);
   return 0;
}

// RunJob for every file of the list: each job a copy of `job` with the file as its rawFile.
template <class Job>
int RunJobs(const Options &options, const RawFileList &files, RawFileList::Separation separation, const Job &job,
            FILE *report)
{
   return files.ForEach(options, separation, [&](const std::string &raw, size_t) {
      Job each = job;
      each.rawFile = raw;
      return RunJob(options, each, report);
   });
}

inline void AddCutOption(Options &options, HitCuts *cuts)
{
   // A false from Parse makes the value invalid, so a malformed cut such as a repeated family is
   // refused before the job starts.
   options.AddValue("cut", "X|F:X,...",
                    "hit threshold above pedestal: X for every detector, or family:cut pairs such as 7:5,12:8 "
                    "(default: the detectors' own, 10)",
                    [cuts](const std::string &text) { return cuts->Parse(text); });
}

// Hits by signal-to-noise with the calibration of a pedestal run.
inline void AddCalibrationOptions(Options &options, std::string *file, std::string *snCut)
{
   options.AddString("calibration", "FILE",
                     "calibration file of a pedestal run (Calib_Run<run>.root, written by 'norrik pedestal'):\n"
                     "pedestals and common mode from it, hits by signal-to-noise",
                     file);
   // Unlike --cut, this is taken as plain text with no check attached here.
   options.AddString("sn-cut", "CUTS",
                     "hit threshold in noise widths with --calibration, for every detector or per family\n"
                     "and plane: 5, or 5,tele=4,rk53:1=6 (default: 5)",
                     snCut);
}

inline void AddKeepGoingOption(Options &options, bool *keepGoing)
{
   options.AddFlag("keep-going",
                   "past damaged records: stop at the last complete one before a record cut off, pass over one "
                   "whose next record lies where its size says; each is told on standard error",
                   keepGoing);
}

} // namespace norrik

#endif
