#ifndef NORRIK_RAWFILELIST_H
#define NORRIK_RAWFILELIST_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace norrik {

class Options;

// The raw files of one command line, for a command that reads one raw file at
// a time: each is taken in turn with the same options, a file that fails is
// told and the others go on, and the exit status is 1 if any failed.
//
// A name that is no file but a pattern ("run*.raw" in quotes, which the shell
// left alone) stands for the files it matches, in name order; a pattern that
// matches nothing counts as a file that failed.
class RawFileList {
public:
   // The lines of a command's help on the rule above.
   static constexpr const char *kHelp =
      "A file that fails is told and the others go on; the exit status is 1 if any\n"
      "failed. A quoted pattern (\"run*.raw\") stands for the files it matches, in name order.";

   explicit RawFileList(const std::vector<std::string> &arguments);

   // The files in order, patterns expanded (an unmatched pattern kept as it is).
   const std::vector<std::string> &Files() const { return fFiles; }
   bool Several() const { return fFiles.size() > 1; }

   // For outputs named after the run of a file's first record: false, with the
   // error, when two of the files are one file or of one run. `shared` says what
   // two such files would share, with <run> for the run number ("their tables
   // would both be Hits_Run<run>.txt"). A file that cannot be read is passed
   // over here: its own turn tells why.
   bool CheckOnePerRun(const std::string &shared, std::string &error) const;
   // CheckOnePerRun for a command whose outputs are named after each run, with the refusals
   // told: with several files, 2 when an output was named on the command line (`named`;
   // `refusal` says why not), 1 when two files would share their outputs, else 0.
   int RefuseSharedOutputs(const Options &options, bool named, const std::string &refusal,
                           const std::string &shared) const;
   // The run of a file's first record; -1 when it cannot be read.
   static long long RunOf(const std::string &file);

   // How the reports of the files follow one another on standard output.
   enum Separation {
      kTogether,  // no separation (each report names its file)
      kBlankLine, // a blank line between reports
      kHeading    // "==> FILE <==" before each report, blank lines between
   };
   // Calls `one` with each file and its place; `one` returns the file's exit
   // status and tells its own failure. With one file, exactly what `one` does.
   int ForEach(const Options &options, Separation separation,
               const std::function<int(const std::string &file, size_t index)> &one) const;

   // Whether path is a raw event file by its first bytes (a regular file that
   // starts with a record header's key): such a file is never an output.
   static bool LooksRaw(const std::string &path);

   // path with "_Run<run>" put in front of its extension: hits.png -> hits_Run3.png.
   static std::string PerRunName(const std::string &path, const std::string &run);

private:
   std::vector<std::string> fFiles;
   std::vector<std::string> fUnmatched; // patterns that matched no file
};

} // namespace norrik

#endif
