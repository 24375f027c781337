#include "RawFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace norrik {

namespace {

void PutWord(std::string &out, std::uint32_t value, int width)
{
   for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
      out.push_back(char((value >> shift) & 0xFF));
}

// Everything of the record but its padding.
std::string BodyBytes(const RawRecord &record)
{
   std::string out;
   out.reserve(std::size_t(record.Size() - record.padding));
   for (std::int32_t word : record.words)
      PutWord(out, std::uint32_t(word), 4);
   for (std::uint16_t v : record.adc)
      PutWord(out, v, 2);
   for (std::uint16_t v : record.tdc)
      PutWord(out, v, 2);
   out.append(record.va1.begin(), record.va1.end());
   out.append(record.rk53.begin(), record.rk53.end());
   out.append(record.extra.begin(), record.extra.end());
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
   WriteBytes(BodyBytes(record));
   if (record.padding > 0) {
      fLength += record.padding;
      fOut.seekp(fLength);
   }
}

void RawFileWriter::WriteBytes(const std::string &bytes)
{
   fOut.write(bytes.data(), std::streamsize(bytes.size()));
   fLength += std::int64_t(bytes.size());
}

bool RawFileWriter::Close()
{
   if (!fOut.is_open())
      return !fFailed;
   fOut.close();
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
