#ifndef NORRIK_RUNLIST_H
#define NORRIK_RUNLIST_H

#include <istream>
#include <string>
#include <vector>

namespace norrik {

// One run of a campaign, as a line of a run list names it.
struct ListedRun {
   enum Type { kPedestal, kSignal };

   int line = 0;             // line of the list
   std::string rawFile;      // as resolved against the list's folder
   Type type = kSignal;
   std::string setting;      // free label: a bias voltage, a beam energy
   std::string pedestalFile; // named pedestal run of a signal run, resolved; empty: the nearest before
   // Filled in by RunList::Check from the first record header.
   int run = -1;
   int pedestal = -1;        // index in the list of the pedestal run of a signal run
   std::vector<int> layout;  // section counts of the records: the set-up as the data acquisition saw it
};

// A campaign's runs: a plain text file, '#' to the end of a line a comment, blank lines
// ignored, one run a line:
//   RAWFILE pedestal [SETTING]
//   RAWFILE signal SETTING [PEDESTAL-RAWFILE]
// and optionally, once, "setup DIR" for the folder of description files. Relative paths
// are taken from the list's folder. A setting is letters, digits and ".+-_", so that it
// names the file of its merged runs. A signal run without a named pedestal run takes the
// pedestal run with the highest run number below its own.
//
// Every refusal is one line "<list>:<line>: <reason>".
class RunList {
public:
   // Reads and parses the list; false with error at the first wrong line.
   bool Read(const std::string &path, std::string &error);
   bool Parse(std::istream &in, const std::string &name, const std::string &folder, std::string &error);
   // Files present and raw headers readable, each run once, pedestal runs found and of the
   // signal run's set-up, every run of one set-up.
   bool Check(std::string &error);

   const std::vector<ListedRun> &Runs() const { return fRuns; }
   const std::string &Name() const { return fName; }
   // The set-up folder of the list, empty when it names none.
   const std::string &SetupFolder() const { return fSetup; }
   // The settings of the signal runs, in the order they first appear.
   std::vector<std::string> Settings() const;

private:
   std::string Where(int line) const;
   bool Fail(int line, const std::string &reason, std::string &error) const;
   bool ReadHeader(ListedRun &run, std::string &error) const;
   bool FindPedestal(size_t index, std::string &error);

   std::string fName;
   std::string fSetup;
   std::vector<ListedRun> fRuns;
};

} // namespace norrik

#endif
