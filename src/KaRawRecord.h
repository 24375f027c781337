#ifndef NORRIK_KaRawRecord
#define NORRIK_KaRawRecord

// The rules of a record of the raw event file, in one place for the reader
// (TKaTestData), the norrik command's check of a file before it is read, and
// the writer of raw files.
//
// A record is an 80-byte header of 20 big-endian 32-bit words, then its
// sections: ADC (2 bytes per value), TDC (2 bytes per value), VA1 (128 one-byte
// values per chip) and RK53 (1 byte per value). N Bytes counts the whole
// record; both keys are 1997. A section's count of 0 or less means no section.
// Error records (data type 4) carry no sections that are read.

#include <cstdint>

struct KaRawRecord {
   // Header words, in file order.
   enum Word {
      kSoftware, kRun, kEvent, kDate, kTime, kDataType, kFirstKey, kNBytes, kNVA1, kVA1Gain,
      kBytesADC, kNADC, kBytesTDC, kNTDC, kBytesRK53, kNFADC, kRK53MAR, kRK53CSR, kNMIP, kSecondKey,
      kHeaderWords
   };
   enum DataType { kSignal = 1, kPedestal = 2, kCalibration = 3, kError = 4 };
   static constexpr std::int32_t kKey = 1997;
   static constexpr std::int64_t kHeaderSize = 4 * kHeaderWords;
   static constexpr std::int64_t kChannelsPerVA1 = 128;

   // The label of a word in the reader's header printout ("Run       :"). No
   // table with static storage here: a static of an inline function would keep
   // the library from being unloaded.
   static const char *Label(int word)
   {
      switch (word) {
      case kSoftware: return "Software  :";
      case kRun: return "Run       :";
      case kEvent: return "Event     :";
      case kDate: return "Date      :";
      case kTime: return "Time      :";
      case kDataType: return "DataType  :";
      case kFirstKey: return "Key       :";
      case kNBytes: return "N Bytes   :";
      case kNVA1: return "N VA1     :";
      case kVA1Gain: return "VA1 Gain  :";
      case kBytesADC: return "Bytes ADC :";
      case kNADC: return "N ADC     :";
      case kBytesTDC: return "Bytes TDC :";
      case kNTDC: return "N TDC     :";
      case kBytesRK53: return "Bytes RK53:";
      case kNFADC: return "N FADC    :";
      case kRK53MAR: return "RK53 MAR  :";
      case kRK53CSR: return "RK53 CSR  :";
      case kNMIP: return "N MIP     :";
      case kSecondKey: return "Key       :";
      default: return "";
      }
   }

   // The header word that starts at bytes.
   static std::int32_t ReadWord(const unsigned char *bytes)
   {
      return std::int32_t(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                          std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]));
   }

   static bool KeysValid(std::int32_t first, std::int32_t second) { return first == kKey && second == kKey; }

   // A record is never shorter than its header.
   static bool SizeHoldsHeader(std::int64_t nBytes) { return nBytes >= kHeaderSize; }

   // A section's length in values, from its count.
   static std::int64_t Present(std::int64_t count) { return count > 0 ? count : 0; }

   // The values of the VA1 section, from its count of chips.
   static std::int64_t VA1Values(std::int64_t chips) { return kChannelsPerVA1 * Present(chips); }

   // The bytes of a record whose header states these section counts.
   static std::int64_t RecordBytes(std::int64_t nADC, std::int64_t nTDC, std::int64_t nVA1, std::int64_t bytesRK53)
   {
      return kHeaderSize + 2 * Present(nADC) + 2 * Present(nTDC) + VA1Values(nVA1) + Present(bytesRK53);
   }
   static std::int64_t RecordBytes(const std::int32_t *words)
   {
      return RecordBytes(words[kNADC], words[kNTDC], words[kNVA1], words[kBytesRK53]);
   }

   // How a section of `values` values meets a family of `channels` channels:
   // filling it, exceeding it where the section's surplus is taken (the ADC's,
   // which the reader stores in a detector it adds to the family, so that the
   // family then has `values` channels), or not matching it.
   enum Fit { kFills, kSurplus, kMismatch };
   static Fit SectionFit(std::int64_t channels, std::int64_t values, bool takesSurplus)
   {
      if (values == channels) return kFills;
      if (values > channels && takesSurplus) return kSurplus;
      return kMismatch;
   }
};

#endif
