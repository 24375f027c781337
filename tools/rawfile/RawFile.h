#ifndef NORRIK_RawFile
#define NORRIK_RawFile

// Writer of raw event files: the big-endian records of the 1997 test-beam
// data acquisition that TKaTestData reads. Tests, benchmarks and the run
// simulator build their files with it, good ones and broken ones.
//
//    norrik::RawRecord rec;                 // keys 1997, signal record
//    rec[norrik::RawRecord::kEvent] = 7;
//    rec.adc.assign(32, 100);                // one value per ADC channel
//    rec.va1.assign(2 * 128, 20);            // 128 values per VA1 chip
//    rec.FillCounts();                       // N Bytes and section counts
//    norrik::RawFileWriter out("run.dat");
//    out.Write(rec);
//
// A record is written exactly as it stands: FillCounts makes the header
// agree with the sections, and changing a word afterwards breaks it on
// purpose (a wrong key, a wrong size, a count that is not in the record).

#include "KaRawRecord.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace norrik {

// The header words, data types, key and sizes are those of KaRawRecord.
struct RawRecord : KaRawRecord {
   std::array<std::int32_t, kHeaderWords> words{};
   std::vector<std::uint16_t> adc;   // ADC section, 2 bytes per value
   std::vector<std::uint16_t> tdc;   // TDC section, 2 bytes per value
   std::vector<std::uint8_t>  va1;   // VA1 section, 128 bytes per chip
   std::vector<std::uint8_t>  rk53;  // RK53 section, 1 byte per value
   std::vector<std::uint8_t>  extra; // bytes after the RK53 section
   std::int64_t padding = 0;         // zero bytes after `extra` (a hole in a file)

   RawRecord();  // both keys 1997, data type signal, everything else 0

   std::int32_t &operator[](Word w) { return words[w]; }
   std::int32_t operator[](Word w) const { return words[w]; }

   // Sets N Bytes to the record's size and the counts of the four sections
   // (N VA1 = va1.size() / 128) to what they hold.
   RawRecord &FillCounts();

   // Bytes that Write puts out for this record.
   std::int64_t Size() const;
};

// Writes the record's bytes, padding included, to any stream.
void WriteRecord(std::ostream &out, const RawRecord &record);

// The record's bytes in memory.
std::string RecordBytes(const RawRecord &record);

// A raw file on disk. Padding is left as a hole, so that huge records cost
// no disk space; the file gets its full length when the writer is closed.
class RawFileWriter {
public:
   explicit RawFileWriter(const std::string &path);
   ~RawFileWriter();
   RawFileWriter(const RawFileWriter &) = delete;
   RawFileWriter &operator=(const RawFileWriter &) = delete;

   bool IsOpen() const { return fOut.is_open(); }
   // Position of the next record.
   std::int64_t Position() const { return fLength; }
   void Write(const RawRecord &record);
   // Bytes as they stand, e.g. a header cut short.
   void WriteBytes(const std::string &bytes);
   // Flushes and sets the file's length; false when anything failed.
   bool Close();

private:
   void Flush();

   std::string   fPath;
   std::ofstream fOut;
   std::int64_t  fLength = 0;
   bool          fFailed = false;
   std::string   fBuffer; // records not yet handed to the stream, up to about a mebibyte
};

// Writes the records to a new file; false when it cannot be written.
bool WriteRawFile(const std::string &path, const std::vector<RawRecord> &records);

} // namespace norrik

#endif
