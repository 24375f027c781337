/*
 * Lays out raw records as bytes and writes them to a stream, a string or a file on disk. PutBody
 * is the one place that knows the byte layout, and the other writing routes go through it. The
 * file writer collects bodies in fBuffer and counts fLength, the position in the finished file,
 * ahead of what the stream has received. Padding is seeked over rather than written, so Close must
 * run to flush the buffer and give the file its full length.
 */
#include "RawFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace norrik {

namespace {

const std::size_t kFlushSize = 1 << 20;

// Everything of the record but its padding, appended to out.
void PutBody(const RawRecord &record, std::string &out)
{
   const std::size_t start = out.size();
   // The string grows once and is then filled through p, so Size() and the sections written below
   // must agree to the byte.
   out.resize(start + std::size_t(record.Size() - record.padding));
   char *p = &out[start];
   for (std::int32_t word : record.words) {
      const std::uint32_t w = std::uint32_t(word);
      // Shifts put the high byte first whatever the host's byte order: 1997 (0x7CD) becomes 00 00
      // 07 CD.
      p[0] = char(w >> 24), p[1] = char(w >> 16), p[2] = char(w >> 8), p[3] = char(w);
      p += 4;
   }
   for (const std::vector<std::uint16_t> *section : {&record.adc, &record.tdc})
      for (std::uint16_t v : *section) {
         p[0] = char(v >> 8), p[1] = char(v);
         p += 2;
      }
   for (const std::vector<std::uint8_t> *section : {&record.va1, &record.rk53, &record.extra}) {
      // An empty vector may return a null data(), which memcpy must not receive even for zero
      // bytes.
      if (!section->empty())
         std::memcpy(p, section->data(), section->size());
      p += section->size();
   }
}

std::string BodyBytes(const RawRecord &record)
{
   std::string out;
   PutBody(record, out);
   return out;
}

} // namespace

RawRecord::RawRecord()
{
   words[kFirstKey] = kKey;
   words[kSecondKey] = kKey;
   words[kDataType] = kSignal;
}

RawRecord &RawRecord::FillCounts()
{
   // Padding counts towards this word. 32 ADC values give a count of 32 and 64 bytes; 256 VA1
   // values give 2 chips.
   words[kNBytes] = std::int32_t(Size());
   words[kNADC] = std::int32_t(adc.size());
   words[kBytesADC] = std::int32_t(2 * adc.size());
   words[kNTDC] = std::int32_t(tdc.size());
   words[kBytesTDC] = std::int32_t(2 * tdc.size());
   words[kNVA1] = std::int32_t(va1.size() / kChannelsPerVA1);
   words[kBytesRK53] = std::int32_t(rk53.size());
   return *this;
}

std::int64_t RawRecord::Size() const
{
   return kHeaderSize + 2 * std::int64_t(adc.size() + tdc.size()) + std::int64_t(va1.size() + rk53.size()) +
          std::int64_t(extra.size()) + padding;
}

void WriteRecord(std::ostream &out, const RawRecord &record)
{
   const std::string body = BodyBytes(record);
   out.write(body.data(), std::streamsize(body.size()));
   static const std::string zeros(1 << 16, '\0');
   // Goes out in blocks of 65536: a padding of 70000 takes one full block and then 4464 bytes.
   for (std::int64_t left = record.padding; left > 0; left -= std::int64_t(zeros.size()))
      out.write(zeros.data(), std::streamsize(std::min<std::int64_t>(left, zeros.size())));
}

std::string RecordBytes(const RawRecord &record)
{
   std::string bytes = BodyBytes(record);
   bytes.append(std::size_t(record.padding), '\0');
   return bytes;
}

RawFileWriter::RawFileWriter(const std::string &path)
   : fPath(path), fOut(path, std::ios::out | std::ios::binary | std::ios::trunc)
{
   fFailed = !fOut.is_open();
}

RawFileWriter::~RawFileWriter()
{
   Close();
}

void RawFileWriter::Write(const RawRecord &record)
{
   const std::size_t before = fBuffer.size();
   PutBody(record, fBuffer);
   fLength += std::int64_t(fBuffer.size() - before);
   if (record.padding > 0) {
      // The buffer has to reach the stream before the seek, or these bytes would land behind the
      // hole.
      Flush();
      fLength += record.padding;
      fOut.seekp(fLength);
   } else if (fBuffer.size() >= kFlushSize) {
      Flush();
   }
}

void RawFileWriter::WriteBytes(const std::string &bytes)
{
   Flush();
   fOut.write(bytes.data(), std::streamsize(bytes.size()));
   fLength += std::int64_t(bytes.size());
}

void RawFileWriter::Flush()
{
   fOut.write(fBuffer.data(), std::streamsize(fBuffer.size()));
   fBuffer.clear();
}

bool RawFileWriter::Close()
{
   // A repeated call, such as the destructor's after an explicit Close, only returns the stored
   // result.
   if (!fOut.is_open())
      return !fFailed;
   Flush();
   fOut.close();
   // Stream errors stay set, so this also catches a write or seek that failed earlier.
   fFailed = fFailed || fOut.fail();
   std::error_code ec;
   // A device or pipe written into has no length to set.
   if (!fFailed && std::filesystem::is_regular_file(fPath, ec) && std::int64_t(std::filesystem::file_size(fPath, ec)) != fLength && !ec)
      std::filesystem::resize_file(fPath, std::uintmax_t(fLength), ec);
   fFailed = fFailed || bool(ec);
   return !fFailed;
}

bool WriteRawFile(const std::string &path, const std::vector<RawRecord> &records)
{
   RawFileWriter out(path);
   for (const RawRecord &record : records)
      out.Write(record);
   return out.Close();
}

} // namespace norrik
