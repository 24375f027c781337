#ifndef NORRIK_RUNINPUT_H
#define NORRIK_RUNINPUT_H

#include "RawScanner.h"
#include "SetupIdentity.h"
#include "Temporaries.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKaEvent;

namespace norrik {

// What a pass over the record headers found in a raw file.
struct RawFacts {
   long long records = 0;
   long long byType[5] = {}; // index: data type 1 to 4; 0 for any other value
   int firstRun = 0;

   void Count(const RawHeader &header);
   static const char *TypeName(int type);
};

// The input of an analysis run: the event geometry of a set-up folder and a
// raw file whose every record is checked against its structure rules and
// against that geometry before the library's reader reads it, so that the
// reader can read it through.
//
// Prepare checks every header first, so that Facts() describes the whole
// file before any record is read. Open checks only the first, for a run in
// one pass: ReadAll then checks each header as it comes and counts the facts
// on the way, and a damaged record ends ReadAll with its message.
//
// With KeepGoing, a damaged record does not end the run: Prepare plans to
// stop at the last complete record before a record cut off or beyond repair,
// and to pass over a record whose size is inconsistent (or whose counts the
// set-up cannot take) where the next record lies where its header says; it
// tells each on standard error ("norrik <command>: <file>: record ..."). The
// records after the first damage are then read from a copy without the
// records passed over, in a staging folder in $TMPDIR.
class RunInput {
public:
   RunInput();
   ~RunInput();

   void KeepGoing(const std::string &command);

   // False with a one-line error naming the file at fault.
   bool Prepare(const std::string &setupFolder, const std::string &rawFile, std::string &error);
   bool Open(const std::string &setupFolder, const std::string &rawFile, std::string &error);

   TKaEvent &Event() { return *fEvent; }
   // The set-up the event was built from, for the framework files made of the run.
   const SetupIdentity &Identity() const { return fIdentity; }
   const RawFacts &Facts() const { return fFacts; }
   const std::string &RawFile() const { return fRawFile; }
   // The description files and the raw file, which no output may replace.
   std::vector<std::string> Inputs() const;

   // Reads every record into the event with the library's reader, calling
   // visit after each; shows progress on a terminal. False at a damaged record
   // or when the reader stopped before the last record.
   bool ReadAll(const std::function<void(TKaEvent &)> &visit, const char *progressLabel, long long &records,
                std::string &error);

   // How the families take the sections of a record.
   struct Layout;

private:
   // Records of a file for the reader: all (-1) or the first `records`.
   struct Source {
      std::string path;
      long long records = -1;
   };

   bool Build(const std::string &setupFolder, const std::string &rawFile, std::string &error);
   // Next header of the scanner, checked against the layouts; false at the end
   // (error empty) or at a damaged record.
   bool NextChecked(RawScanner &scanner, std::vector<Layout> &layouts, RawHeader &header, std::string &error);
   bool ReadSource(const Source &source, const std::function<void(TKaEvent &)> &visit, class Progress &progress,
                   long long &records, std::string &error);
   bool Plan(std::string &error);
   void Tell(const std::string &message) const;

   std::unique_ptr<TKaEvent> fEvent;
   SetupIdentity fIdentity;
   std::string fSetupFolder;
   std::string fRawFile;
   RawFacts fFacts;
   std::vector<Layout> fLayouts;
   bool fChecked = false; // every header checked before reading
   long long fExpected = 0; // records for the progress bar
   std::string fCommand;  // set: keep going
   std::vector<Source> fSources;
   StagingFolder fScratch;
};

} // namespace norrik

#endif
