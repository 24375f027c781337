#ifndef NORRIK_NaiveReader
#define NORRIK_NaiveReader

// The baseline of the raw reader benchmark: the record-reading algorithm
// taken literally, one character read per byte and two seeks per record to
// look at the next record's key. Good files only: no messages, no checks
// beyond what steers the reading.

#include <fstream>
#include <string>

class TKaEvent;
class TKaDetFamily;

class NaiveReader {
public:
   explicit NaiveReader(const std::string &path);
   bool IsEOF() const { return fEOF; }
   bool GetNextEvent(TKaEvent *event);

private:
   int  GetInt(int size);
   bool ReadHeader();
   void ReadSection(TKaEvent *event, TKaDetFamily *family, long long length, int width, bool fits);

   std::ifstream fFile;
   std::streampos fEndofFile = 0;
   std::streampos fNextEvent = 0;
   bool fEOF = false;
   int fWords[20] = {};
};

#endif
