/*
 * Turns file names and glob patterns into a list of raw files and runs a function over them in
 * order. For several files, RefuseSharedOutputs turns down outputs that would collide, comparing
 * the run numbers that RunOf takes from the first record. LooksRaw and PerRunName do not use the
 * list: one tests a file's first key, the other puts a run into an output name.
 */
#include "RawFileList.h"

#include "KaRawRecord.h"
#include "Options.h"
#include "RawScanner.h"
#include "StandardOutput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <map>
#include <sys/stat.h>

namespace norrik {

namespace {

bool IsPattern(const std::string &name)
{
   return name.find_first_of("*?[") != std::string::npos;
}

bool SameFile(const std::string &a, const std::string &b)
{
   std::error_code unknown;
   return std::filesystem::equivalent(a, b, unknown);
}

std::string WithRun(std::string text, long long run)
{
   const std::string mark = "<run>";
   // The search resumes where the number was put in; digits cannot contain the mark, so the loop
   // ends.
   for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, mark.size(), std::to_string(run));
   return text;
}

} // namespace

RawFileList::RawFileList(const std::vector<std::string> &arguments)
{
   for (const std::string &name : arguments) {
      struct stat info;
      // A name that exists is taken literally even when it contains *, ? or [, so such a file can
      // still be given.
      if (!IsPattern(name) || stat(name.c_str(), &info) == 0) {
         fFiles.push_back(name);
         continue;
      }
      glob_t found = {};
      if (glob(name.c_str(), 0, nullptr, &found) == 0)
         fFiles.insert(fFiles.end(), found.gl_pathv, found.gl_pathv + found.gl_pathc);
      else {
         // The pattern keeps its place in the list so that ForEach reports it in turn, and
         // fUnmatched keeps it from reaching the callback.
         fFiles.push_back(name);
         fUnmatched.push_back(name);
      }
      globfree(&found);
   }
}

long long RawFileList::RunOf(const std::string &file)
{
   RawScanner scanner;
   RawHeader header;
   std::string error;
   // An empty file gives -1 too: Next then returns false without an error.
   if (!scanner.Open(file, error) || !scanner.Next(header, error))
      return -1;
   return header[KaRawRecord::kRun];
}

bool RawFileList::CheckOnePerRun(const std::string &shared, std::string &error) const
{
   std::map<long long, std::string> fileOfRun;
   for (const std::string &file : fFiles) {
      const long long run = RunOf(file);
      // A file without a readable run cannot be compared, so it takes no part in the check.
      if (run < 0)
         continue;
      const auto [earlier, isNew] = fileOfRun.emplace(run, file);
      if (isNew)
         continue;
      error = earlier->second + " and " + file +
              (SameFile(earlier->second, file) ? " are the same file"
                                               : " are both run " + std::to_string(run) + ": " + WithRun(shared, run));
      return false;
   }
   return true;
}

int RawFileList::RefuseSharedOutputs(const Options &options, bool named, const std::string &refusal,
                                     const std::string &shared) const
{
   if (!Several())
      return 0;
   if (named) {
      // Status 2 refuses the request as such, whatever the files hold; status 1 below depends on
      // their runs.
      options.Fail(refusal);
      return 2;
   }
   std::string error;
   if (!CheckOnePerRun(shared, error)) {
      options.Fail(error);
      return 1;
   }
   return 0;
}

int RawFileList::ForEach(const Options &options, Separation separation,
                         const std::function<int(const std::string &file, size_t index)> &one) const
{
   int status = 0;
   for (size_t i = 0; i < fFiles.size(); ++i) {
      const std::string &file = fFiles[i];
      if (std::find(fUnmatched.begin(), fUnmatched.end(), file) != fUnmatched.end()) {
         options.Fail(file + ": no file matches this pattern");
         status = 1;
         continue;
      }
      if (Several() && separation != kTogether) {
         if (i > 0)
            std::fputc('\n', stdout);
         if (separation == kHeading)
            std::printf("==> %s <==\n", file.c_str());
      }
      // A failure is remembered but does not stop the loop, so the remaining files still get their
      // turn.
      if (one(file, i) != 0)
         status = 1;
      FlushStandardOutput(); // a later file's error follows this file's report
   }
   return status;
}

bool RawFileList::LooksRaw(const std::string &path)
{
   struct stat info;
   if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < KaRawRecord::kHeaderSize)
      return false;
   std::ifstream in(path, std::ios::binary);
   unsigned char word[4] = {};
   in.seekg(4 * KaRawRecord::kFirstKey);
   if (!in.read(reinterpret_cast<char *>(word), sizeof word))
      return false;
   return KaRawRecord::ReadWord(word) == KaRawRecord::kKey;
}

std::string RawFileList::PerRunName(const std::string &path, const std::string &run)
{
   const size_t slash = path.rfind('/');
   const size_t dot = path.rfind('.');
   // The dot must lie in the last path component and not begin it: out/hist.root with run 12
   // becomes out/hist_Run12.root, while out.d/hist becomes out.d/hist_Run12.
   const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
   const std::string suffix = "_Run" + run;
   return hasExtension ? path.substr(0, dot) + suffix + path.substr(dot) : path + suffix;
}

} // namespace norrik
