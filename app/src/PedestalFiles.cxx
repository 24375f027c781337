/*
 * Names, finds, checks and locks pedestal files, of which a complete run has one for each of three
 * families. The search goes by file names alone and does not open the files. CheckPedestalFile
 * compares a file line by line with the detectors and channels of a family, in the family's own
 * order, and stores none of the values. PedestalFolderLock holds a lock on the folder itself for
 * as long as the object lives.
 */
#include "PedestalFiles.h"

#include "EventWalk.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace norrik {

const int kFamilyIDs[3] = {5, 7, 12};

std::string PedestalFile(const std::string &dir, int family, int run)
{
   std::string name = "Ped_Det" + std::to_string(family) + "_Run" + std::to_string(run);
   if (dir.empty())
      return name;
   return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::vector<int> CompletePedestalRuns(const std::string &dir)
{
   std::map<int, int> families; // run -> bit per family
   // A folder that cannot be opened gives an empty list, not an error.
   if (DIR *folder = opendir(dir.empty() ? "." : dir.c_str())) {
      while (const dirent *entry = readdir(folder)) {
         for (int i = 0; i < 3; ++i) {
            int run = 0, used = 0;
            // %n stores how many characters were read, so the test for the end of the name refuses
            // anything after the number. The name is then built anew and compared, because %d also
            // takes "007" or "+7": Ped_Det5_Run007 reads as run 7 but is not that run's file name.
            std::string format = "Ped_Det" + std::to_string(kFamilyIDs[i]) + "_Run%d%n";
            if (std::sscanf(entry->d_name, format.c_str(), &run, &used) == 1 && entry->d_name[used] == '\0' &&
                PedestalFile("", kFamilyIDs[i], run) == entry->d_name)
               families[run] |= 1 << i;
         }
      }
      closedir(folder);
   }
   std::vector<int> runs;
   // The bits 1, 2 and 4 stand for the three families, so 7 means that all are there. The map
   // gives the runs in ascending order.
   for (const auto &[run, bits] : families)
      if (bits == 7)
         runs.push_back(run);
   return runs;
}

std::vector<std::string> PedestalInputs(const std::string &dir)
{
   std::vector<std::string> files;
   for (int run : CompletePedestalRuns(dir))
      for (int id : kFamilyIDs)
         files.push_back(PedestalFile(dir, id, run));
   return files;
}

namespace {

// The raw values an ADC gives, 16-bit patterns read as signed numbers.
const double kLowestADC = -32768, kHighestADC = 32767;

bool WholeNumber(const std::string &text, long long &value)
{
   // No blanks or plus sign are taken, an empty text fails, and "12a" fails because the reading
   // stops before the end.
   const char *end = text.data() + text.size();
   auto [at, fault] = std::from_chars(text.data(), end, value);
   return fault == std::errc() && at == end;
}

// The line's words, split at blanks.
std::vector<std::string> Words(const std::string &line)
{
   std::vector<std::string> words;
   std::istringstream in(line);
   for (std::string word; in >> word;)
      words.push_back(word);
   return words;
}

// A line as a message may show it: in quotes, bytes that are not printable
// as '?', cut after 40 characters.
std::string Quoted(const std::string &line)
{
   std::string shown;
   // Holds for a signed char too: bytes from 0x80 up are then negative and fail the first test.
   for (char c : line.substr(0, 40))
      shown += c >= 0x20 && c < 0x7f ? c : '?';
   return "\"" + shown + (line.size() > 40 ? "...\"" : "\"");
}

} // namespace

bool CheckPedestalFile(TKaDetFamily &family, const std::string &file, std::string &error)
{
   std::ifstream in(file);
   std::string line;
   long long number = 0;
   // Returns false so that a caller can report and set its result in one statement.
   auto fail = [&](const std::string &what) {
      error = file + ":" + std::to_string(number) + ": " + what;
      return false;
   };
   auto next = [&](const std::string &expected) {
      // Raised before the read, so that a message about a missing line gives the number it would
      // have had.
      ++number;
      if (std::getline(in, line))
         return true;
      if (number == 1) {
         error = file + ": is empty";
         return false;
      }
      error = file + ":" + std::to_string(number) + ": the file ends where " + expected + " should be";
      return false;
   };
   // The function passed below cannot stop the walk over the detectors. Once ok is false it
   // returns at once for the rest, which keeps the first error.
   bool ok = true;
   ForEachIn<TKaDetector>(family.GetDetectorList(), [&](TKaDetector &detector) {
      const std::string of = "detector " + std::to_string(detector.GetDetID()) + " of family " +
                             std::to_string(family.GetID());
      long long count = 0;
      if (!ok || !(ok = next("the count of records of " + of)))
         return;
      const std::vector<std::string> head = Words(line);
      // The count must be a whole number that fits an int, but it does not say how many lines
      // follow: that comes from the detector's pads.
      if (head.size() != 1 || !WholeNumber(head[0], count) || count < 0 || count > 2147483647) {
         ok = fail(Quoted(line) + " is not the count of records of " + of);
         return;
      }
      const int channels = detector.GetNPads();
      for (int channel = 0; channel < channels && ok; ++channel) {
         const std::string expected = "channel " + std::to_string(channel) + " of " + of;
         if (!(ok = next(expected)))
            return;
         const std::vector<std::string> words = Words(line);
         long long id = -1;
         // Channels have to run from 0 upwards without a gap or a repeat; after channel 3 only 4
         // is taken.
         if (words.size() != 2 || !WholeNumber(words[0], id) || id != channel) {
            ok = fail(Quoted(line) + " is not " + expected + " and its pedestal");
            return;
         }
         char *end = nullptr;
         const double value = std::strtod(words[1].c_str(), &end);
         // strtod turns a number too large into infinity, which isfinite refuses, along with a
         // written "inf" or "nan".
         if (*end != '\0' || !std::isfinite(value) || value < kLowestADC || value > kHighestADC) {
            ok = fail("the pedestal " + words[1] + " of " + expected + " is not a number from -32768 to 32767");
            return;
         }
      }
   });
   if (!ok)
      return false;
   // Blank lines at the end are allowed; any word there means that the file does not fit this
   // family.
   while (std::getline(in, line)) {
      ++number;
      if (!Words(line).empty())
         return fail("more lines than the channels of family " + std::to_string(family.GetID()) + "'s " +
                     std::to_string(family.GetNDetectors()) + " detectors");
   }
   // getline ends the loop at the end of the file and on a read error alike; only bad() tells them
   // apart.
   if (in.bad())
      return fail(std::strerror(errno));
   return true;
}

// An empty name means the current folder, as in PedestalFile. kPublish asks for the lock alone,
// any other mode shares it. The lock is advisory: it holds back only those who ask for it too.
PedestalFolderLock::PedestalFolderLock(const std::string &dir, Mode mode)
   : fFd(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
   // Waiting for the lock can be cut short by a signal, and is then taken up again.
   if (fFd >= 0)
      while (flock(fFd, mode == kPublish ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
}

PedestalFolderLock::~PedestalFolderLock()
{
   // Closing the descriptor gives up the lock.
   if (fFd >= 0)
      close(fFd);
}

} // namespace norrik
