#ifndef NORRIK_RUNINPUT_H
#define NORRIK_RUNINPUT_H

#include "RawScanner.h"

#include <functional>
#include <memory>
#include <string>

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
// raw file whose every record has been checked against its structure rules and
// against that geometry, so that the library's reader can read it through.
class RunInput {
public:
   RunInput();
   ~RunInput();

   // False with a one-line error naming the file at fault.
   bool Prepare(const std::string &setupFolder, const std::string &rawFile, std::string &error);

   TKaEvent &Event() { return *fEvent; }
   const RawFacts &Facts() const { return fFacts; }
   const std::string &RawFile() const { return fRawFile; }

   // Reads every record into the event with the library's reader, calling
   // visit after each; shows progress on a terminal. False when the reader
   // stopped before the last record.
   bool ReadAll(const std::function<void(TKaEvent &)> &visit, const char *progressLabel, long long &records,
                std::string &error);

private:
   std::unique_ptr<TKaEvent> fEvent;
   std::string fRawFile;
   RawFacts fFacts;
};

} // namespace norrik

#endif
