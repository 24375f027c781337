// Reader of the raw event file.
//
// The record structure is checked exactly as a byte-by-byte reader on an
// istream would check it: same messages, same positions, same end-of-file
// and failure states. The bytes themselves come through TKaTestData::Input,
// which reads the file in large blocks and serves headers and sections from
// memory, so that a record costs no seek and no per-byte stream call.

#include "TKaTestData.h"

#include "TBuffer.h"
#include "TClass.h"
#include "KaFastPaths.h"
#include "KaRawRecord.h"
#include "KaStreamArray.h"
#include "TKaDetFamily.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

ClassImp(TKaTestData)

const Int_t TKaTestData::kKEY;
const Int_t TKaTestData::kHEADSIZE;

// The raw file as an istream that is read one character at a time would see
// it: a position, the eof/fail/bad states and the same results for reads,
// seeks and position queries, but backed by one block of the file in memory.
class TKaTestData::Input {
public:
   explicit Input(std::ifstream &file) : fFile(file) {}

   // A file of `size` bytes has just been opened: position 0, no state set.
   void Attach(Long64_t size)
   {
      fAttached = kTRUE;
      fSize = size;
      fPos = 0;
      fState = 0;
      fBlockLength = 0;
   }
   // The file was closed: reads meet the end, positions cannot be taken.
   void Detach()
   {
      fAttached = kFALSE;
      fSize = 0;
      fBlockLength = 0;
   }
   void SetFail() { fState |= kFail; }

   Bool_t Good() const { return fState == 0; }
   Bool_t Failed() const { return (fState & (kFail | kBad)) != 0; }
   Bool_t AtEnd() const { return (fState & kEof) != 0; }

   Long64_t Tell() const { return (Failed() || !fAttached) ? -1 : fPos; }

   void Seek(Long64_t pos)
   {
      fState &= ~kEof;
      if (Failed() || !fAttached || pos < 0) {
         fState |= kFail;
         return;
      }
      fPos = pos;
   }
   void Move(Long64_t offset) { Seek(fPos + offset); }

   // The next `n` bytes, as `n` single-character reads would deliver them;
   // bytes that a read fails to deliver are 0. Valid until the next call.
   const UChar_t *Fetch(Long64_t n)
   {
      if (Good() && fPos >= fBlockStart && fPos + n <= fBlockStart + fBlockLength && fPos + n <= fSize) {
         const UChar_t *bytes = fBlock.data() + (fPos - fBlockStart);
         fPos += n;
         return bytes;
      }
      fSpill.assign(n, 0);
      Long64_t done = 0;
      while (done < n && Available()) {
         const Long64_t take = std::min({n - done, fBlockStart + fBlockLength - fPos, fSize - fPos});
         std::memcpy(fSpill.data() + done, fBlock.data() + (fPos - fBlockStart), take);
         done += take;
         fPos += take;
      }
      return fSpill.data();
   }

   // `n` values of `width` bytes, big-endian, each kept as its 16-bit pattern.
   Short_t *FetchValues(Int_t n, Int_t width)
   {
      const UChar_t *bytes = Fetch(Long64_t(n) * width);
      // The store only grows: a smaller section leaves the rest as it is.
      if (fValues.size() < size_t(n)) fValues.resize(n);
      const KaFastPaths::Kernels &kernels = KaFastPaths::Current();
      if (width == 2)
         kernels.fJoinPairs(bytes, fValues.data(), n);
      else
         kernels.fWiden(bytes, fValues.data(), n);
      return fValues.data();
   }

   // Brings the bytes from the position up to `end` into the block at once
   // when they fit in it, so that a record is read from the file only once.
   void Hold(Long64_t end)
   {
      end = std::min(end, fSize);
      const Bool_t held = fPos >= fBlockStart && end <= fBlockStart + fBlockLength;
      if (held || !Good() || !fAttached || end - fPos > kBlockSize)
         return;
      Load();
   }

   // Passes over `n` bytes as `n` single-character reads would.
   void Skip(Long64_t n)
   {
      if (n <= 0)
         return;
      if (!Good()) {
         fState |= kFail;
         return;
      }
      if (fAttached && fSize - fPos >= n) {
         fPos += n;
         return;
      }
      fPos = std::max(fPos, std::min(fSize, fPos + n));
      fState |= kEof | kFail;
   }

private:
   enum { kEof = 1, kFail = 2, kBad = 4 };

   static constexpr Long64_t kBlockSize = 1 << 16;

   // Is there a byte to read at the position? If not, sets the states that
   // the failed read leaves. Brings the block to the position when needed.
   Bool_t Available()
   {
      if (!Good()) {
         fState |= kFail;
         return kFALSE;
      }
      if (!fAttached || fPos >= fSize) {
         fState |= kEof | kFail;
         return kFALSE;
      }
      if (fPos >= fBlockStart && fPos < fBlockStart + fBlockLength)
         return kTRUE;
      if (Load())
         return kTRUE;
      fState |= fFile.bad() ? (kBad | kFail) : (kEof | kFail);
      return kFALSE;
   }

   // Reads the block that starts at the position; whether it holds a byte.
   Bool_t Load()
   {
      fBlock.resize(kBlockSize);
      fFile.clear();
      fFile.seekg(fPos);
      fFile.read(reinterpret_cast<char *>(fBlock.data()), kBlockSize);
      fBlockStart = fPos;
      fBlockLength = fFile.gcount();
      return fBlockLength > 0;
   }

   std::ifstream &fFile;
   Bool_t   fAttached = kFALSE;
   Long64_t fSize = 0;
   Long64_t fPos = 0;
   Int_t    fState = 0;
   std::vector<UChar_t> fBlock;
   Long64_t fBlockStart = 0;
   Long64_t fBlockLength = 0;
   std::vector<UChar_t> fSpill;
   std::vector<Short_t> fValues;
};

namespace {

const Int_t kHeaderWords = KaRawRecord::kHeaderWords;
// The header words but the two keys, in file order.
const Int_t kHeaderFields = kHeaderWords - 2;

const char *const kFieldNames[kHeaderFields] = {
   "fSoftware", "fRunNumber", "fEventNumber", "fDate", "fTime", "fDataType",
   "fNumberBytes", "fNumberVA1", "fVA1gain", "fBytesADC", "fNumberADC", "fBytesTDC",
   "fNumberTDC", "fBytesRK53", "fNumberFADC", "fRK53MAR", "fRK53CSR", "fNumberMIP"};

// The process ends here when the file proves inconsistent or no event is given.
[[noreturn]] void EndReading() { std::exit(-1); }

Long64_t SumChannels(TKaDetFamily *family)
{
   Long64_t sum = 0;
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector())
      sum += det->GetNChannels();
   return sum;
}

// Storage for the ADC values beyond the silicon geometry: one row of `nchan`
// unit pads on plane 2.
void AddSurplusDetector(TKaDetFamily *family, Int_t detID, Int_t nchan)
{
   TKaSarnDetector *det = new TKaSarnDetector();
   det->SetupAllData(nchan, 0);
   det->SetDetID(detID);
   det->SetDetTypeID(TKaSarnFamily::kFamID);
   det->SetNRows(1);
   det->SetNCols(nchan);
   det->SetPadWidth(1.0);
   det->SetPadHeight(1.0);
   family->AddDetector(det);
   for (Int_t i = 0; i < nchan; ++i) {
      TKaPad *pad = new TKaPad();
      pad->SetPlane(2);
      det->AddPad(pad, i);
   }
}

} // namespace

TKaTestData::TKaTestData() : fInput(new Input(fFile))
{
   Init();
   std::cout << "Consructing TKaTestData (no filename)" << std::endl;
}

TKaTestData::TKaTestData(char *filename) : fInput(new Input(fFile))
{
   Init();
   std::cout << "Constructing TKaTestData with name" << (filename ? filename : "") << std::endl;
   if (!Open(filename))
      std::cout << "Open failed" << std::endl;
}

TKaTestData::~TKaTestData() = default;

void TKaTestData::Init()
{
   Int_t *fields[kHeaderFields];
   HeaderFields(fields);
   for (Int_t *field : fields)
      *field = 0;
   std::memset(fFileName, 0, sizeof(fFileName));
   fEndofFile = 0;
   fBeginEvent = 0;
   fNextEvent = 0;
   fEOF = kFALSE;
}

void TKaTestData::HeaderFields(Int_t *fields[])
{
   Int_t *const all[kHeaderFields] = {
      &fSoftware, &fRunNumber, &fEventNumber, &fDate, &fTime, &fDataType,
      &fNumberBytes, &fNumberVA1, &fVA1gain, &fBytesADC, &fNumberADC, &fBytesTDC,
      &fNumberTDC, &fBytesRK53, &fNumberFADC, &fRK53MAR, &fRK53CSR, &fNumberMIP};
   std::copy(all, all + kHeaderFields, fields);
}

Bool_t TKaTestData::Open(char *fname)
{
   if (!fname) {
      std::cerr << "No filename given!" << std::endl;
      return kFALSE;
   }
   Long64_t size = -1;
   std::error_code ec;
   if (!fFile.is_open() && !std::filesystem::is_directory(fname, ec)) {
      fFile.open(fname, std::ios::in | std::ios::binary);
      if (fFile.is_open()) {
         fFile.seekg(0, std::ios::end);
         size = fFile.fail() ? -1 : Long64_t(fFile.tellg());
         fFile.seekg(0, std::ios::beg);
         if (size < 0)
            fFile.close();
      }
   }
   if (size < 0) {
      fInput->SetFail();
      std::cerr << "Can not open '" << fname << "' for input." << std::endl;
      return kFALSE;
   }
   fEndofFile = size;
   fInput->Attach(size);
   fEOF = kFALSE;
   std::strncpy(fFileName, fname, sizeof(fFileName) - 1);
   fFileName[sizeof(fFileName) - 1] = 0;
   return kTRUE;
}

Bool_t TKaTestData::Close()
{
   if (fInput->Failed() || !fFile.is_open())
      return kFALSE;
   fFile.close();
   fInput->Detach();
   return kTRUE;
}

Bool_t TKaTestData::IsOpen()
{
   return fInput->Good();
}

Int_t TKaTestData::GetInt(Int_t size)
{
   if (size <= 0)
      return 0;
   const UChar_t *bytes = fInput->Fetch(size);
   UInt_t value = 0;
   for (Int_t i = 0; i < size; ++i)
      value = value * 256 + bytes[i];
   return Int_t(value);
}

Bool_t TKaTestData::ReadHeader(Int_t show)
{
   static_assert(kKEY == KaRawRecord::kKey && kHEADSIZE == KaRawRecord::kHeaderSize &&
                    TKaTeleFamily::kChanVA1 == KaRawRecord::kChannelsPerVA1,
                 "the reader's constants are those of the raw record");
   const UChar_t *bytes = fInput->Fetch(kHEADSIZE);
   Int_t words[kHeaderWords];
   for (Int_t k = 0; k < kHeaderWords; ++k)
      words[k] = KaRawRecord::ReadWord(bytes + 4 * k);

   Int_t *fields[kHeaderFields];
   HeaderFields(fields);
   for (Int_t k = 0, f = 0; k < kHeaderWords; ++k)
      if (k != KaRawRecord::kFirstKey && k != KaRawRecord::kSecondKey)
         *fields[f++] = words[k];
   const Int_t firstKey = words[KaRawRecord::kFirstKey];
   const Int_t secondKey = words[KaRawRecord::kSecondKey];

   if (show > 0)
      for (Int_t k = 0; k < kHeaderWords; ++k)
         std::cout << KaRawRecord::Label(k) << words[k] << std::endl;

   if (!fInput->Good()) {
      std::cerr << "File error during read header" << std::endl;
      if (fInput->AtEnd()) {
         std::cout << "End of file reached" << std::endl;
         fEOF = kTRUE;
      }
      return kFALSE;
   }

   const Long64_t position = fInput->Tell();
   fNextEvent = fNumberBytes + position - kHEADSIZE;

   if (!KaRawRecord::KeysValid(firstKey, secondKey)) {
      std::cerr << "File header in wrong format." << std::endl;
      PrintHeaderDump(position, firstKey, secondKey);
      EndReading();
   }
   if (fEndofFile < fNextEvent) {
      std::cerr << " Last Event (not written fully)" << std::endl;
      PrintPositions(position);
      fEOF = kTRUE;
      return kTRUE;
   }
   if (fNextEvent == fEndofFile) {
      std::cout << "Last Event" << std::endl;
      fEOF = kTRUE;
      return kTRUE;
   }

   fInput->Hold(fNextEvent);
   fInput->Move(Long64_t(fNumberBytes) - 4);
   const Int_t nextKey = GetInt(4);
   fInput->Seek(position);
   // A record shorter than its header would lead back into itself, whatever
   // key is found where it says the next record ends.
   if (nextKey == kKEY && KaRawRecord::SizeHoldsHeader(fNumberBytes))
      return kTRUE;
   std::cerr << "Event size does not match header description" << std::endl;
   PrintHeaderDump(position, firstKey, secondKey);
   std::cerr << "Next Key         = " << nextKey << std::endl;
   EndReading();
}

void TKaTestData::PrintPositions(Long64_t position)
{
   std::cerr << "Current position = " << position << std::endl;
   std::cerr << "End of File      = " << fEndofFile << std::endl;
   std::cerr << "Next Event       = " << fNextEvent << std::endl;
}

void TKaTestData::PrintHeaderDump(Long64_t position, Int_t firstKey, Int_t secondKey)
{
   std::cerr << "Event size:" << fNumberBytes << std::endl;
   std::cerr << "VA1 bytes :" << Long64_t(fNumberVA1) * KaRawRecord::kChannelsPerVA1 << std::endl;
   std::cerr << "ADC bytes :" << fNumberADC << " x 2 = " << fBytesADC << std::endl;
   std::cerr << "TDC bytes :" << fNumberTDC << " x 2 = " << fBytesTDC << std::endl;
   std::cerr << "RK53 bytes:" << fBytesRK53 << std::endl;
   std::cerr << "Key = " << kKEY << " read " << firstKey << ":" << secondKey << std::endl;
   PrintPositions(position);
}

void TKaTestData::ShowHeader()
{
   const Long64_t position = fInput->Tell();
   std::cout << "Current FilePosition is:" << position << std::endl;
   fInput->Seek(fBeginEvent);
   std::cout << "Start of event is :" << fBeginEvent << std::endl;
   if (!ReadHeader(1))
      std::cerr << std::endl;
   fInput->Seek(position);
   std::cout << "Returned file to  :" << position << std::endl;
}

Bool_t TKaTestData::GetNextEvent(TKaEvent *event)
{
   if (!fInput->Good()) {
      std::cerr << "File is not open." << std::endl;
      return kFALSE;
   }
   fBeginEvent = fInput->Tell();
   if (!event) {
      std::cerr << "Event Stucture not setup" << std::endl;
      EndReading();
   }
   event->DropAllHits();
   if (!ReadHeader(-1)) {
      std::cerr << "Error in EventHeader" << std::endl;
      return kFALSE;
   }
   event->SetSoftware(fSoftware);
   event->SetEvent(fEventNumber);
   event->SetRun(fRunNumber);
   event->SetDate(fDate);
   event->SetTime(fTime);
   event->SetDataType(TKaEvent_t(fDataType));
   if (event->GetDataType() == kerror) {
      fInput->Seek(fNextEvent);
      return kTRUE;
   }

   if (!ReadSarnex(event))
      std::cerr << "Error reading Sarnex Detector" << std::endl;
   fInput->Skip(2 * KaRawRecord::Present(fNumberTDC));
   if (!ReadTelescope(event))
      std::cerr << "Error reading Corvel Telescope" << std::endl;
   if (!ReadRK53(event))
      std::cerr << "Error reading RK53 detector" << std::endl;

   const Long64_t position = fInput->Tell();
   if (position != fNextEvent) {
      std::cerr << "File not read correctly " << fNextEvent << " != " << position << std::endl;
      std::cerr << "Event number is : " << fEventNumber << std::endl;
      EndReading();
   }
   return kTRUE;
}

Bool_t TKaTestData::RecordHoldsSections() const
{
   return KaRawRecord::RecordBytes(fNumberADC, fNumberTDC, fNumberVA1, fBytesRK53) == fNumberBytes &&
          fNextEvent <= fEndofFile;
}

// A section as its decoder sees it.
struct TKaTestData::Section {
   Int_t       fFamilyID;
   Int_t       fWidth; // bytes per value
   const char *fMissingFamily;
   const char *fMissingDetector;
   void (*fReportMismatch)(Long64_t geometry, Long64_t length);
   Bool_t      fTakesSurplus; // values beyond the geometry get a detector of their own
};

namespace {

void ReportAdcShortage(Long64_t geometry, Long64_t length)
{
   std::cerr << "Not enough ADC to fill Sarnex Detector. Geometry:" << geometry << " Header:" << length << std::endl;
}

void ReportVA1Mismatch(Long64_t geometry, Long64_t length)
{
   std::cerr << " Number of VA1 does not match geometry" << std::endl;
   std::cerr << "Header:" << length << " Geometry:" << geometry << std::endl;
}

void ReportRK53Mismatch(Long64_t geometry, Long64_t length)
{
   std::cerr << " Number of RK53 bytes does not match geometry" << std::endl;
   std::cerr << " Geometry = " << geometry << " data = " << length << std::endl;
}

} // namespace

Bool_t TKaTestData::ReadSection(TKaEvent *event, const Section &section, Long64_t length)
{
   TKaDetFamily *family = event->GetFamily(section.fFamilyID);
   if (!family) {
      std::cerr << section.fMissingFamily << std::endl;
      fInput->Skip(length * section.fWidth);
      return kFALSE;
   }
   const Int_t ndet = family->GetNDetectors();
   const Long64_t geometry = SumChannels(family);
   const KaRawRecord::Fit fit = KaRawRecord::SectionFit(geometry, length, section.fTakesSurplus);
   if (fit == KaRawRecord::kFills)
      return DecodeSection(event, family, section, length, ndet);
   if (fit == KaRawRecord::kMismatch) {
      section.fReportMismatch(geometry, length);
      fInput->Skip(length * section.fWidth);
      return kTRUE;
   }
   // Storage is made only for values the record really holds; a record that
   // does not hold its sections ends the program at the end-of-record check.
   if (!RecordHoldsSections()) {
      fInput->Skip(length * section.fWidth);
      return kTRUE;
   }
   std::cout << "Creating storage for extra ADC" << std::endl;
   AddSurplusDetector(family, ndet + 1, Int_t(length - geometry));
   return DecodeSection(event, family, section, length, ndet + 1);
}

Bool_t TKaTestData::DecodeSection(TKaEvent *event, TKaDetFamily *family, const Section &section, Long64_t length,
                                  Int_t lastDetID)
{
   Long64_t consumed = 0;
   for (Int_t id = 1; id <= lastDetID; ++id) {
      TKaDetector *det = family->GetDetector(id);
      if (!det) {
         std::cerr << section.fMissingDetector << std::endl;
         fInput->Skip((length - consumed) * section.fWidth);
         return kFALSE;
      }
      const Int_t nchan = det->GetNChannels();
      det->SetRawData(fInput->FetchValues(nchan, section.fWidth));
      det->SetEventPointer(event);
      consumed += nchan;
   }
   return kTRUE;
}

Bool_t TKaTestData::ReadSarnex(TKaEvent *event)
{
   static const Section adc = {TKaSarnFamily::kFamID, 2, "Sarnex Family not setup", "Sarnex Detector not setup",
                               ReportAdcShortage, kTRUE};
   return fNumberADC <= 0 || ReadSection(event, adc, fNumberADC);
}

Bool_t TKaTestData::ReadTelescope(TKaEvent *event)
{
   static const Section va1 = {TKaTeleFamily::kFamID, 1, "Telescope Family not setup", "Telescope not setup",
                               ReportVA1Mismatch, kFALSE};
   return fNumberVA1 <= 0 || ReadSection(event, va1, KaRawRecord::VA1Values(fNumberVA1));
}

Bool_t TKaTestData::ReadRK53(TKaEvent *event)
{
   static const Section rk53 = {TKaRK53Family::kFamID, 1, "RK53 Family not setup", "RK53 not setup",
                                ReportRK53Mismatch, kFALSE};
   return fBytesRK53 <= 0 || ReadSection(event, rk53, fBytesRK53);
}

void TKaTestData::Streamer(TBuffer &b)
{
   Int_t *fields[kHeaderFields];
   HeaderFields(fields);
   Long64_t *positions[] = {&fEndofFile, &fBeginEvent, &fNextEvent};
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      for (Int_t *field : fields)
         b >> *field;
      KaStreamArray::ReadFixed(b, fFileName, Int_t(sizeof(fFileName)), "TKaTestData::Streamer");
      for (Long64_t *pos : positions) {
         UInt_t stored;
         b >> stored;
         *pos = stored;
      }
      b >> fEOF;
   } else {
      b.WriteVersion(TKaTestData::Class());
      TObject::Streamer(b);
      for (Int_t *field : fields)
         b << *field;
      b.WriteArray(fFileName, Int_t(sizeof(fFileName)));
      for (Long64_t *pos : positions)
         b << UInt_t(*pos);
      b << fEOF;
   }
}

void TKaTestData::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaTestData::Class();
   Int_t *fields[kHeaderFields];
   HeaderFields(fields);
   for (Int_t i = 0; i < kHeaderFields; ++i)
      insp.Inspect(cl, parent, kFieldNames[i], fields[i]);
   insp.Inspect(cl, parent, "fFileName[256]", fFileName);
   insp.Inspect(cl, parent, "fEndofFile", &fEndofFile);
   insp.Inspect(cl, parent, "fBeginEvent", &fBeginEvent);
   insp.Inspect(cl, parent, "fNextEvent", &fNextEvent);
   insp.Inspect(cl, parent, "fEOF", &fEOF);
   TObject::ShowMembers(insp, parent);
}
