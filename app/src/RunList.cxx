/*
 * Reads a text list of raw data files, with one run or set-up folder per line, and checks it
 * against the files themselves. Parse fills fRuns from the text alone. Check then takes run
 * numbers and section counts from the raw files, refuses repeats, pairs each signal run with a
 * pedestal run and compares the set-ups. Parse has to succeed first, since Check and Settings work
 * on the fRuns it leaves. A failure returns false with a message in error.
 */
#include "RunList.h"

#include "RawScanner.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace norrik {

namespace {

// The header words that say which sections a record holds: records of one set-up agree in them.
const KaRawRecord::Word kLayoutWords[] = {KaRawRecord::kNVA1, KaRawRecord::kNADC, KaRawRecord::kNTDC,
                                          KaRawRecord::kBytesRK53, KaRawRecord::kNFADC};

// Relative names count from the given folder: with "lists", "a.raw" becomes "lists/a.raw" while
// "/d/a.raw" stays. An empty folder leaves the name as it is.
std::string Resolve(const std::string &folder, const std::string &path)
{
   if (path.empty() || path[0] == '/' || folder.empty()) return path;
   return folder + "/" + path;
}

bool ValidSetting(const std::string &setting)
{
   if (setting.empty()) return false;
   for (char c : setting)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' && c != '_')
         return false;
   return true;
}

std::string LayoutText(const std::vector<int> &layout)
{
   std::string text;
   for (size_t i = 0; i < layout.size(); ++i)
   {
      std::string label = KaRawRecord::Label(kLayoutWords[i]);
      // Cuts spaces and colons off the label's end, so "X : " would become "X". A label of nothing
      // else gives npos + 1 = 0 and so an empty text.
      label = label.substr(0, label.find_last_not_of(" :") + 1);
      text += (i ? ", " : "") + label + " " + std::to_string(layout[i]);
   }
   return text;
}

// Device and inode decide, so two spellings of a path, or a link and its target, count as the same
// file. If either cannot be examined the answer is false.
bool SameFile(const std::string &a, const std::string &b)
{
   struct stat sa, sb;
   return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

std::string RunList::Where(int line) const
{
   return fName + ":" + std::to_string(line) + ": ";
}

bool RunList::Fail(int line, const std::string &reason, std::string &error) const
{
   error = Where(line) + reason;
   return false;
}

bool RunList::Read(const std::string &path, std::string &error)
{
   std::ifstream in(path);
   if (!in) {
      error = path + ": cannot be read";
      return false;
   }
   size_t slash = path.rfind('/');
   return Parse(in, path, slash == std::string::npos ? "" : path.substr(0, slash), error);
}

bool RunList::Parse(std::istream &in, const std::string &name, const std::string &folder, std::string &error)
{
   fName = name;
   fSetup.clear();
   fRuns.clear();
   int setupLine = 0;
   std::string text;
   for (int line = 1; std::getline(in, text); ++line) {
      // Without a '#' find gives npos and substr keeps the whole line. A listed name can hold
      // neither '#' nor white space.
      text = text.substr(0, text.find('#'));
      std::istringstream words(text);
      std::vector<std::string> field;
      for (std::string word; words >> word;)
         field.push_back(word);
      if (field.empty()) continue;
      if (field[0] == "setup") {
         if (field.size() != 2) return Fail(line, "expected 'setup DIR'", error);
         if (setupLine) return Fail(line, "a second set-up (the first on line " + std::to_string(setupLine) + ")", error);
         setupLine = line;
         fSetup = Resolve(folder, field[1]);
         continue;
      }
      if (field.size() < 2 || (field[1] != "pedestal" && field[1] != "signal"))
         return Fail(line, "expected 'RAWFILE pedestal [SETTING]' or 'RAWFILE signal SETTING [PEDESTAL-RAWFILE]'",
                     error);
      ListedRun run;
      run.line = line;
      run.rawFile = Resolve(folder, field[0]);
      run.type = field[1] == "pedestal" ? ListedRun::kPedestal : ListedRun::kSignal;
      // Counts the words allowed, which makes field[most] the first one too many: "a.raw pedestal
      // 20C x" has 4 words against 3, and the message names field[3], "x".
      size_t most = run.type == ListedRun::kPedestal ? 3 : 4;
      if (field.size() > most) return Fail(line, "unexpected '" + field[most] + "'", error);
      if (run.type == ListedRun::kSignal && field.size() < 3) return Fail(line, "a signal run needs a setting", error);
      if (field.size() > 2) {
         run.setting = field[2];
         if (!ValidSetting(run.setting))
            return Fail(line, "setting '" + run.setting + "' may hold only letters, digits and . + - _", error);
      }
      if (field.size() > 3) run.pedestalFile = Resolve(folder, field[3]);
      fRuns.push_back(run);
   }
   if (in.bad()) {
      error = name + ": cannot be read";
      return false;
   }
   if (fRuns.empty()) {
      error = name + ": no runs";
      return false;
   }
   return true;
}

bool RunList::ReadHeader(ListedRun &run, std::string &error) const
{
   struct stat st;
   if (stat(run.rawFile.c_str(), &st) != 0) return Fail(run.line, run.rawFile + ": no such file", error);
   if (!S_ISREG(st.st_mode)) return Fail(run.line, run.rawFile + ": not a regular file", error);
   RawScanner scanner;
   RawHeader header;
   std::string problem;
   // An empty problem after a failed Next is taken as the end of the records, not as a read error;
   // the loop below tells the two apart in the same way.
   if (!scanner.Open(run.rawFile, problem) || !scanner.Next(header, problem))
      return Fail(run.line, problem.empty() ? run.rawFile + ": no records" : problem, error);
   int wanted = run.type == ListedRun::kPedestal ? KaRawRecord::kPedestal : KaRawRecord::kSignal;
   // A run's first records may be of another type; the run is of its listed type when it has such records.
   while (header[KaRawRecord::kDataType] != wanted) {
      if (!scanner.Next(header, problem)) {
         if (!problem.empty()) return Fail(run.line, problem, error);
         return Fail(run.line,
                     run.rawFile + ": no " + (run.type == ListedRun::kPedestal ? "pedestal" : "signal") + " records",
                     error);
      }
   }
   run.run = header[KaRawRecord::kRun];
   run.layout.clear();
   for (KaRawRecord::Word w : kLayoutWords)
      run.layout.push_back(header[w]);
   return true;
}

// Needs the headers of all runs, because it compares run numbers and layouts. A pedestal file
// named in the list wins; otherwise the pedestal run with the highest number below the signal's is
// taken. With pedestal runs 3, 7 and 12, signal run 10 gets 7, wherever they stand in the list.
bool RunList::FindPedestal(size_t index, std::string &error)
{
   ListedRun &signal = fRuns[index];
   int best = -1;
   for (size_t i = 0; i < fRuns.size(); ++i) {
      const ListedRun &p = fRuns[i];
      if (p.type != ListedRun::kPedestal) continue;
      if (!signal.pedestalFile.empty()) {
         if (SameFile(p.rawFile, signal.pedestalFile)) best = (int)i;
      } else if (p.run < signal.run && (best < 0 || p.run > fRuns[best].run)) {
         best = (int)i;
      }
   }
   if (best < 0) {
      if (!signal.pedestalFile.empty())
         return Fail(signal.line, "pedestal run " + signal.pedestalFile + " is not a pedestal run of the list", error);
      return Fail(signal.line, "no pedestal run before run " + std::to_string(signal.run), error);
   }
   const ListedRun &pedestal = fRuns[best];
   if (pedestal.layout != signal.layout)
      return Fail(signal.line,
                  "pedestal run " + std::to_string(pedestal.run) + " (line " + std::to_string(pedestal.line) +
                     ") is of another set-up: " + LayoutText(pedestal.layout) + " against " + LayoutText(signal.layout),
                  error);
   signal.pedestal = best;
   return true;
}

bool RunList::Check(std::string &error)
{
   for (size_t i = 0; i < fRuns.size(); ++i) {
      ListedRun &run = fRuns[i];
      if (!ReadHeader(run, error)) return false;
      // The earlier runs have their headers already, so each pair is compared once and the message
      // can point back to the first line.
      for (size_t j = 0; j < i; ++j) {
         const ListedRun &earlier = fRuns[j];
         if (SameFile(earlier.rawFile, run.rawFile))
            return Fail(run.line, run.rawFile + " is listed twice (first on line " + std::to_string(earlier.line) + ")",
                        error);
         if (earlier.run == run.run)
            return Fail(run.line, "run " + std::to_string(run.run) + " is listed twice (first on line " +
                                     std::to_string(earlier.line) + ", " + earlier.rawFile + ")",
                        error);
      }
   }
   // A second pass, since a signal run may stand above its pedestal in the list, and the first
   // pass would not have read that header yet.
   for (size_t i = 0; i < fRuns.size(); ++i)
      if (fRuns[i].type == ListedRun::kSignal && !FindPedestal(i, error)) return false;
   // Comes last so that a signal run that differs from its own pedestal gets the more exact
   // message of FindPedestal. This finds the rest, such as two matching pairs of different
   // set-ups.
   for (const ListedRun &run : fRuns)
      if (run.layout != fRuns[0].layout)
         return Fail(run.line,
                     "run " + std::to_string(run.run) + " is of another set-up than run " +
                        std::to_string(fRuns[0].run) + " (line " + std::to_string(fRuns[0].line) +
                        "): " + LayoutText(run.layout) + " against " + LayoutText(fRuns[0].layout),
                     error);
   return true;
}

// Each setting comes once, in the order of first appearance; one given for a pedestal run is left
// out.
std::vector<std::string> RunList::Settings() const
{
   std::vector<std::string> settings;
   for (const ListedRun &run : fRuns)
      if (run.type == ListedRun::kSignal && std::find(settings.begin(), settings.end(), run.setting) == settings.end())
         settings.push_back(run.setting);
   return settings;
}

} // namespace norrik
