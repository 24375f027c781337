/*
 * Packs a branch's entries into baskets, writes each full basket as a record of the tree's file
 * and reads entries back from those records. Fill appends the leaves' values to fBasket, and
 * WriteBasket completes the record, appends it to the file and books it in three parallel tables
 * of sizes, first entries and file positions. GetEntry looks an entry up in those tables, has
 * LoadBasket read, check and expand the record into fReadBuffer, and lets the leaves copy their
 * values out. A branch streamed in needs Attach before it can read, because its tree, its leaves'
 * back pointers and its fixed entry size are not in the stream.
 */
#include "TBranch.h"

#include "Bytes.h"
#include "TBasket.h"
#include "TBuffer.h"
#include "TClass.h"
#include "TDatime.h"
#include "TDirectoryFile.h"
#include "TFile.h"
#include "TLeaf.h"
#include "TMemberInspector.h"
#include "TObjArray.h"
#include "TTree.h"
#include "RZip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

ClassImp(TBranch)

namespace {

const UInt_t   kDoNotUseBufferMap = 0x00400000; // the branch's entries hold no object references
// SetBasketSize clamps to these two limits; the upper one also bounds the entry size in
// CheckTables and, with 4096 bytes more for the header, the record size in LoadBasket.
const Int_t    kMinBasketSize = 100;
const Int_t    kMaxBasketSize = 256 * 1024 * 1024;
const Int_t    kMaxLeafElements = 16 * 1024 * 1024; // fixed elements of one leaf
// A key version above 1000 says that the two file positions in the header take 8 bytes each
// instead of 4; LoadBasket reads both forms.
const Short_t  kBigKeyVersion = 1004;
const char    *kBasketClass = "TBasket";

// Nine digits at most keep one dimension below 10^9. Text that fails here, an empty string
// included, is looked up as a leaf name when it stands in the first bracket.
Bool_t IsNumber(const TString &s)
{
   if (s.IsNull() || s.Length() > 9) return kFALSE;
   for (Ssiz_t i = 0; i < s.Length(); i++)
      if (s[i] < '0' || s[i] > '9') return kFALSE;
   return kTRUE;
}

// Writes the length and then the characters without a terminator: one length byte up to 254, else
// the byte 255 and a 4-byte length. "TBasket" takes 8 bytes, a name of 300 characters takes 305.
// The caller must have the room, which KeyLength counts with Sizeof.
void PutString(char *&at, const TString &s)
{
   Int_t n = s.Length();
   if (n < 255) {
      tobuf(at, (UChar_t)n);
   } else {
      tobuf(at, (UChar_t)255);
      tobuf(at, (UInt_t)n);
   }
   std::memcpy(at, s.Data(), n);
   at += n;
}

// Big-endian reads of a record's bytes that never pass its end.
class RecordReader {
   const char *fAt;
   const char *fEnd;
   Bool_t      fOk = kTRUE;

public:
   RecordReader(const char *begin, const char *end) : fAt(begin), fEnd(end) {}
   Bool_t Ok() const { return fOk; }
   // A read that does not fit returns 0, moves nothing and clears fOk for good, so a whole header
   // can be read in a row and tested once with Ok().
   template <typename U> U Get()
   {
      U v = 0;
      if (fEnd - fAt < (Long64_t)sizeof(U)) {
         fOk = kFALSE;
         return v;
      }
      char *at = const_cast<char *>(fAt);
      frombuf(at, &v);
      fAt = at;
      return v;
   }
   TString GetString()
   {
      Int_t n = Get<UChar_t>();
      // A 4-byte length of 2^31 or more turns negative here and is refused by the test below.
      if (n == 255) n = (Int_t)Get<UInt_t>();
      if (!fOk || n < 0 || fEnd - fAt < n) {
         fOk = kFALSE;
         return "";
      }
      TString s(fAt, n);
      fAt += n;
      return s;
   }
   Long64_t Position(const char *begin) const { return fAt - begin; }
};

// Writes a presence byte of 1 and exactly n values, with zeros past the table's end. With 3
// baskets and n = 10, a size table has 3 values and 7 zeros, the entry table 4 values and 6 zeros.
template <typename T>
void WriteTable(TBuffer &b, const std::vector<T> &table, Int_t n)
{
   b << (UChar_t)1;
   for (Int_t i = 0; i < n; i++) b << (i < (Int_t)table.size() ? table[i] : T(0));
}

// Leaves the table empty when it is marked absent, n is not positive or the buffer is too short;
// CheckTables later refuses the branch because the sizes do not match.
template <typename T>
void ReadTable(TBuffer &b, std::vector<T> &table, Int_t n)
{
   table.clear();
   UChar_t present = 0;
   b >> present;
   if (!present || n <= 0) return;
   // Tested before the resize, so that a damaged count cannot ask for a huge table. The byte count
   // is capped because it can pass Int_t: 300 million 8-byte values are 2.4e9 bytes.
   if (!b.CheckRead((Int_t)std::min<Long64_t>((Long64_t)n * sizeof(T), kMaxInt))) return;
   table.resize(n);
   b.ReadFastArray(table.data(), n);
}

} // namespace

TBranch::TBranch()
   : fCompress(0), fBasketSize(32000), fEntryOffsetLen(0), fWriteBasket(0), fEntryNumber(0), fOffset(0),
     fMaxBaskets(10), fSplitLevel(0), fEntries(0), fFirstEntry(0), fTotBytes(0), fZipBytes(0),
     fBranches(new TObjArray), fLeaves(new TObjArray), fBaskets(new TObjArray), fTree(nullptr), fAddress(nullptr),
     fBasket(nullptr), fReadBuffer(nullptr), fReadBasket(-1), fReadEntry(-1), fFixedEntrySize(0)
{
   fLeaves->SetOwner();
   // The first basket starts at entry 0; BookBasket then appends the start of the following basket
   // for each one written.
   fBasketEntry.push_back(0);
}

TBranch::TBranch(TTree *tree, const char *name, void *address, const char *leaflist, Int_t basketsize,
                 Int_t compress)
   : TNamed(name, leaflist), TAttFill(0, 1001), fCompress(compress), fBasketSize(32000), fEntryOffsetLen(0),
     fWriteBasket(0), fEntryNumber(0), fOffset(0), fMaxBaskets(10), fSplitLevel(0), fEntries(0), fFirstEntry(0),
     fTotBytes(0), fZipBytes(0), fBranches(new TObjArray), fLeaves(new TObjArray), fBaskets(new TObjArray),
     fTree(tree), fAddress(nullptr), fBasket(nullptr), fReadBuffer(nullptr), fReadBasket(-1), fReadEntry(-1), fFixedEntrySize(0)
{
   fLeaves->SetOwner();
   fBasketEntry.push_back(0);
   SetBit(kDoNotUseBufferMap);
   SetBasketSize(basketsize);
   // A negative setting means the one of the tree's file, or no compression when the tree has no
   // file.
   if (fCompress < 0) {
      TFile *file = tree ? tree->GetCurrentFile() : nullptr;
      fCompress = file ? file->GetCompressionSettings() : 0;
   }
   // A wrong leaf list leaves a zombie with no address set, which the caller has to test for
   // before using the branch.
   if (!ParseLeafList(leaflist)) {
      MakeZombie();
      return;
   }
   // Computed once the leaves exist. Zero stands for entries of variable size and makes TBasket
   // use its offset table instead of a multiplication.
   fFixedEntrySize = IsVariableSize() ? 0 : FixedEntrySize();
   SetAddress(address);
}

// Entries still pending in fBasket are not written here, so FlushBaskets has to come first if they
// are to be kept.
TBranch::~TBranch()
{
   delete fBasket;
   delete fReadBuffer;
   delete fBranches;
   delete fLeaves;
   delete fBaskets;
}

void TBranch::SetBasketSize(Int_t size)
{
   fBasketSize = std::clamp(size, kMinBasketSize, kMaxBasketSize);
}

// "a/I:b[4]/F:c[n]/D": leaves named a, b, c; a type letter applies to later leaves without one.
Bool_t TBranch::ParseLeafList(const char *leaflist)
{
   TString list(leaflist ? leaflist : "");
   if (list.IsNull()) {
      Error("TBranch", "branch %s has an empty leaf list", GetName());
      return kFALSE;
   }
   // The letter carries over from one leaf to the next: in "x:y/I:z", x is a Float_t and both y
   // and z are Int_t.
   Char_t type = 'F';
   Int_t offset = 0;
   Ssiz_t from = 0;
   // The bound is inclusive so that a trailing ':' gives one more, empty entry, which is then
   // refused for having no name. The normal way out is the break at the end of the loop.
   while (from <= list.Length()) {
      Ssiz_t colon = list.Index(":", from);
      if (colon < 0) colon = list.Length();
      TString entry = list(from, colon - from);
      from = colon + 1;
      Ssiz_t slash = entry.Index("/");
      if (slash >= 0) {
         // Exactly one letter may follow the slash and it ends the entry, so dimensions come
         // before the type: "a[3]/I" is accepted, "a/I[3]" is not.
         if (entry.Length() != slash + 2 || !TLeaf::IsKnownType(entry[slash + 1])) {
            Error("TBranch", "Illegal leaf: %s/%s (types: O B b S s I i L l F D)", GetName(), entry.Data());
            return kFALSE;
         }
         type = entry[slash + 1];
         entry = entry(0, slash);
      }
      Ssiz_t bracket = entry.Index("[");
      TString leafName = bracket < 0 ? entry : entry(0, bracket);
      if (leafName.IsNull()) {
         Error("TBranch", "Illegal leaf: %s/%s (no name)", GetName(), entry.Data());
         return kFALSE;
      }
      // Product of the fixed dimensions only. "v[n][3]" gives 3 with n as the count leaf, so an
      // entry where n is 2 holds 6 elements.
      Long64_t len = 1;
      TLeaf *count = nullptr;
      for (Ssiz_t at = bracket; at >= 0 && at < entry.Length();) {
         Ssiz_t close = entry.Index("]", at);
         // Each dimension must begin right where the previous one closed, so "a[2]x[3]" is refused
         // as well as a missing bracket.
         if (entry[at] != '[' || close < 0) {
            Error("TBranch", "Illegal leaf: %s/%s (unbalanced brackets)", GetName(), entry.Data());
            return kFALSE;
         }
         TString dim = entry(at + 1, close - at - 1);
         if (IsNumber(dim)) {
            len *= std::atoll(dim.Data());
         } else if (at == bracket && !count) {
            // This branch's leaves are searched before the tree's. Only leaves already parsed are
            // found here, so a count in the same list has to come before its array, as in
            // "n/I:v[n]/F".
            count = GetLeaf(dim.Data());
            if (!count && fTree) count = fTree->GetLeaf(dim.Data());
            if (!count || !std::strchr("BbSsIiLl", count->GetTypeCode())) {
               Error("TBranch", "Illegal leaf: %s/%s: %s is not an integer leaf of the tree", GetName(), entry.Data(),
                     dim.Data());
               return kFALSE;
            }
         } else {
            Error("TBranch", "Illegal leaf: %s/%s (only the first dimension may be a leaf)", GetName(), entry.Data());
            return kFALSE;
         }
         at = close + 1;
      }
      // A zero dimension is refused too. The upper limit keeps len within Int_t for the casts
      // below.
      if (len <= 0 || len > kMaxLeafElements) {
         Error("TBranch", "Illegal leaf: %s/%s (dimension)", GetName(), entry.Data());
         return kFALSE;
      }
      TLeaf *leaf = TLeaf::Create(type, this, leafName.Data(), entry.Data());
      leaf->SetLen((Int_t)len);
      leaf->SetOffset(offset);
      if (count) {
         leaf->SetLeafCount(count);
         // Marks the leaf as a count, which makes Fill record the largest value it takes; GetEntry
         // refuses counts above that maximum.
         count->SetRange();
         // A positive length goes with variable-size entries; CheckTables requires it exactly when
         // some leaf has a count leaf.
         fEntryOffsetLen = fTree ? fTree->GetDefaultEntryOffsetLen() : 1000;
      }
      // Values lie packed, without alignment padding, and the user's memory must be laid out the
      // same way. For "a/I:b[4]/F:c[n]/D" the offsets are 0, 4 and 20. A variable array advances
      // the offset by its fixed part alone.
      offset += leaf->GetLenType() * (Int_t)len;
      fLeaves->Add(leaf);
      if (colon == list.Length()) break;
   }
   return kTRUE;
}

TLeaf *TBranch::GetLeaf(const char *name) const
{
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i);
      if (leaf && std::strcmp(leaf->GetName(), name) == 0) return leaf;
   }
   return nullptr;
}

// A variable array counts as if its count were 1, so the sum is the real entry size only for a
// branch without count leaves.
Int_t TBranch::FixedEntrySize() const
{
   Long64_t size = 0;
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i);
      size += (Long64_t)leaf->GetLenStatic() * leaf->GetLenType();
   }
   return (Int_t)std::min<Long64_t>(size, kMaxInt);
}

// Each leaf points at its own offset from the branch's address. A null address gives every leaf
// its own storage instead, not an offset from null.
void TBranch::SetAddress(void *add)
{
   fAddress = static_cast<char *>(add);
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i);
      leaf->SetAddress(fAddress ? fAddress + leaf->GetOffset() : nullptr);
   }
}

// An index outside the table gives 0, which no readable basket has as its position.
Long64_t TBranch::GetBasketSeek(Int_t i) const
{
   return i >= 0 && i < (Int_t)fBasketSeek.size() ? fBasketSeek[i] : 0;
}

// Writing

Int_t TBranch::KeyLength() const
{
   // The 34 bytes are the fixed key fields (4+2+4+4+2+2+8+8), followed by three strings and the
   // basket header. Branch "x" of tree "T" gives 34+8+2+2+19 = 65. It must match what
   // FillBasketHeader writes, and the names must not change while a basket is open, since its
   // entries start after this length.
   return 34 + TString(kBasketClass).Sizeof() + fName.Sizeof() + TString(fTree ? fTree->GetName() : "").Sizeof() +
          TBasket::kHeaderBytes;
}

Int_t TBranch::Fill()
{
   if (!fBasket) fBasket = new TBasket(KeyLength(), fBasketSize + 1024);
   TBasket &basket = *fBasket;
   basket.StartEntry(IsVariableSize());
   Int_t nleaves = fLeaves->GetEntriesFast();
   for (Int_t i = 0; i < nleaves; i++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i);
      // For a variable array the length comes from the count leaf's present value, so the count
      // must be set before Fill is called.
      Int_t n = leaf->GetLen();
      if (leaf->IsRange()) leaf->UpdateMaximum(leaf->GetValueLong64(0));
      if (leaf->HasOwnStorage()) leaf->ReserveValues(n); // no memory given: the leaf's own values
      // Grow may move the buffer, so its pointer is used at once and not kept from one leaf to the
      // next.
      leaf->FillBasket(basket.Grow(n * leaf->GetLenType()), n);
   }
   basket.EndEntry();
   // Both counters advance before the basket may be written, because BookBasket records
   // fEntryNumber as the first entry of the next basket.
   fEntries++;
   fEntryNumber++;
   Int_t added = basket.fLastEntryBytes;
   // Size of the offset table that WriteBasket will add: a count, one offset per entry and a
   // closing zero, 4 bytes each.
   Long64_t offsets = IsVariableSize() ? 4LL * (basket.fNevBuf + 2) : 0;
   // The basket is closed when one more entry of the same size would reach fBasketSize. With a
   // 65-byte header, 4-byte entries and a size of 32000, that is after 7983 entries: 65 + 31932 +
   // 4 = 32001.
   if (basket.fLength + offsets + basket.fLastEntryBytes >= fBasketSize && !WriteBasket()) return -1;
   return added;
}

// Returns the bytes written to the file, 0 when no entries are pending and -1 when the write
// failed.
Int_t TBranch::FlushBaskets()
{
   if (!fBasket || fBasket->fNevBuf == 0) return 0;
   Long64_t before = fZipBytes;
   return WriteBasket() ? (Int_t)(fZipBytes - before) : -1;
}

TFile *TBranch::FileForWriting(Int_t lost)
{
   TFile *file = fTree ? fTree->GetCurrentFile() : nullptr;
   if (!file || !file->IsOpen() || !file->IsWritable()) {
      Error("WriteBasket", "branch %s: the tree has no file open for writing: %d entries are lost", GetName(), lost);
      return nullptr;
   }
   return file;
}

// Writes the header over the first KeyLength() bytes at the given place, in the order LoadBasket
// reads them. It uses fTree without a test, so callers go through FileForWriting first. The
// argument last is the end of the entries, counted from the record's start.
void TBranch::FillBasketHeader(char *at, Int_t objlen, Long64_t seek, Int_t nevbuf, Int_t last, TFile &file) const
{
   // This field has two meanings: the entry size for fixed entries, which LoadBasket checks, or a
   // capacity for the offset table. The capacity doubles until it exceeds the number of entries:
   // from 1000, 2500 entries give 4000.
   Int_t nevbufsize = FixedEntrySize();
   if (IsVariableSize()) {
      nevbufsize = std::max(fEntryOffsetLen, 1);
      while (nevbufsize < nevbuf + 1) nevbufsize *= 2;
   }
   TDirectoryFile *dir = dynamic_cast<TDirectoryFile *>(fTree->GetDirectory());
   tobuf(at, (UInt_t)0); // Nbytes, set when written
   tobuf(at, (UShort_t)kBigKeyVersion);
   tobuf(at, (UInt_t)objlen);
   tobuf(at, TDatime().Get());
   tobuf(at, (UShort_t)KeyLength());
   // The basket's number, cut to 16 bits; LoadBasket skips this field.
   tobuf(at, (UShort_t)fWriteBasket);
   tobuf(at, (ULong64_t)seek);
   tobuf(at, (ULong64_t)(dir ? dir->GetSeekDir() : file.GetBEGIN()));
   PutString(at, kBasketClass);
   PutString(at, fName);
   PutString(at, fTree->GetName());
   tobuf(at, (UShort_t)TBasket::kVersion);
   // The buffer size field is raised to the end of the entries when one large entry took the
   // basket past its configured size.
   tobuf(at, (UInt_t)std::max(fBasketSize, last));
   tobuf(at, (UInt_t)nevbufsize);
   tobuf(at, (UInt_t)nevbuf);
   tobuf(at, (UInt_t)last);
   tobuf(at, (UChar_t)0);
}

// Called once the record is in the file and fEntryNumber already counts its entries. While
// filling, fBasketEntry has one value more than the other two tables: baskets of 100 and 50
// entries give 0, 100, 150.
void TBranch::BookBasket(Int_t nbytes, Long64_t seek, Int_t objlen, Int_t keylen)
{
   fBasketBytes.push_back(nbytes);
   fBasketSeek.push_back(seek);
   fBasketEntry.push_back(fEntryNumber);
   fWriteBasket++;
   fTotBytes += (Long64_t)objlen + keylen;
   fZipBytes += nbytes;
   fTree->AddTotBytes((Long64_t)objlen + keylen);
   fTree->AddZipBytes(nbytes);
}

Bool_t TBranch::WriteBasket()
{
   TBasket &basket = *fBasket;
   TFile *file = FileForWriting(basket.fNevBuf);
   if (!file) {
      basket.Reset();
      return kFALSE;
   }
   Int_t keylen = basket.fKeylen;
   // The end of the entries is taken before the table is added behind them; readers find the table
   // at this place.
   Int_t last = basket.fLength;
   if (IsVariableSize()) {
      char *at = basket.Grow(4 * (basket.fNevBuf + 2));
      // The count is one more than the number of entries, the closing zero being part of the
      // table.
      tobuf(at, (UInt_t)(basket.fNevBuf + 1));
      for (Int_t offset : basket.fEntryOffset) tobuf(at, (UInt_t)offset);
      tobuf(at, (UInt_t)0);
   }
   Int_t objlen = basket.fLength - keylen;
   // The position has to be known before the append, as it is written into the record's own
   // header. The header is filled after Grow, which may have moved the buffer.
   Long64_t seek = file->GetEND();
   FillBasketHeader(basket.fBuffer.data(), objlen, seek, basket.fNevBuf, last, *file);
   Int_t nbytes = file->AppendRecord(basket.fBuffer.data(), keylen, objlen, fCompress);
   // The basket is emptied whether or not the append worked, so the next Fill starts afresh.
   // Booking waits for success, which keeps the tables from pointing at a record that was not
   // written.
   basket.Reset();
   if (!nbytes) return kFALSE;
   BookBasket(nbytes, seek, objlen, keylen);
   return kTRUE;
}

Long64_t TBranch::CopyBaskets(TBranch &from)
{
   // Entries already pending go out first, so that the copied ones follow them in order.
   if (FlushBaskets() < 0) return -1;
   TFile *file = FileForWriting((Int_t)std::min<Long64_t>(from.fEntries, kMaxInt));
   if (!file) return -1;
   const Int_t keylen = KeyLength();
   Long64_t written = 0;
   std::vector<char> record;
   for (Int_t k = 0; k < from.fWriteBasket; k++) {
      // Besides expanding the basket into fReadBuffer, this keeps the raw record, which can be
      // written again without compressing its data anew.
      if (!from.LoadBasket(k, &record)) return -1;
      const TBasket &in = *from.fReadBuffer;
      // Counted before the write, as in Fill, since booking the basket takes its end from
      // fEntryNumber.
      fEntries += in.fNevBuf;
      fEntryNumber += in.fNevBuf;
      if (in.fKeylen != keylen) {
         // Entry offsets count from the record's start: a header of another length moves them.
         if (!fBasket) fBasket = new TBasket(keylen, fBasketSize + 1024);
         TBasket &out = *fBasket;
         out.Reset();
         std::memcpy(out.Grow(in.fLength - in.fKeylen), in.fBuffer.data() + in.fKeylen, in.fLength - in.fKeylen);
         // With headers of 65 and 70 bytes, the first entry's offset goes from 65 to 70. The
         // basket then goes through WriteBasket, which builds a new offset table and compresses
         // with this branch's setting.
         for (Int_t offset : in.fEntryOffset) out.fEntryOffset.push_back(offset - in.fKeylen + keylen);
         out.fNevBuf = in.fNevBuf;
         const Long64_t before = fZipBytes;
         if (!WriteBasket()) return -1;
         written += fZipBytes - before;
         continue;
      }
      // The data length is that of the expanded basket, while nbytes is the size of the record as
      // stored; a difference between them is how a reader knows that the data is compressed.
      const Int_t nbytes = (Int_t)record.size(), objlen = (Int_t)in.fBuffer.size() - keylen;
      const Long64_t seek = file->GetEND();
      // Same length as the old header, so it can be overwritten in place with this tree's names
      // and the new position and basket number.
      FillBasketHeader(record.data(), objlen, seek, in.fNevBuf, in.fLength, *file);
      // Written as it is: a compressed basket stays compressed.
      if (file->AppendRecord(record.data(), keylen, nbytes - keylen, 0) != nbytes) return -1;
      BookBasket(nbytes, seek, objlen, keylen);
      written += nbytes;
   }
   // The count leaves must take over the source's maxima, or GetEntry would refuse copied entries
   // whose counts exceed the ones filled here.
   for (Int_t i = 0; i < fLeaves->GetEntriesFast() && i < from.fLeaves->GetEntriesFast(); i++)
      ((TLeaf *)fLeaves->UncheckedAt(i))->UpdateMaximum(((TLeaf *)from.fLeaves->UncheckedAt(i))->GetMaximum());
   return written;
}

// Reading

Int_t TBranch::FindBasket(Long64_t entry) const
{
   // Searches just the fWriteBasket + 1 values in use, because a table read from a file may be
   // padded with zeros behind them. With starts 0, 100, 150, entry 100 gives basket 1, and entry
   // 150 gives 2, one past the last basket.
   auto begin = fBasketEntry.begin(), end = begin + fWriteBasket + 1;
   return (Int_t)(std::upper_bound(begin, end, entry) - begin) - 1;
}

// Establishes what FindBasket, LoadBasket and GetEntry rely on when they index the tables and
// leaves without further tests. The first problem found is the one reported.
Bool_t TBranch::CheckTables()
{
   const char *why = nullptr;
   // The sizes are compared first because the following tests index the tables. fMaxBaskets must
   // exceed fWriteBasket to leave room for the end of the last basket.
   if (fWriteBasket < 0 || fWriteBasket >= fMaxBaskets || (Int_t)fBasketBytes.size() != fMaxBaskets ||
       (Int_t)fBasketEntry.size() != fMaxBaskets || (Int_t)fBasketSeek.size() != fMaxBaskets) {
      why = "its basket tables do not match its number of baskets";
   } else if (fEntries < 0 || fBasketEntry[0] != 0 || fBasketEntry[fWriteBasket] != fEntries) {
      why = "its basket entry table does not end at its number of entries";
   } else {
      for (Int_t i = 0; i < fWriteBasket && !why; i++) {
         // Each basket must hold at least one entry, and few enough for the Int_t that LoadBasket
         // stores the number in.
         if (fBasketEntry[i + 1] <= fBasketEntry[i] || fBasketEntry[i + 1] - fBasketEntry[i] > kMaxInt)
            why = "its basket entry table is not increasing";
         else if (fBasketBytes[i] <= 0 || fBasketSeek[i] <= 0)
            why = "a basket has no place in the file";
      }
   }
   Bool_t counted = kFALSE;
   // Running sum of the leaf sizes, and so the offset the next leaf must have.
   Long64_t size = 0;
   if (!why && (fLeaves->LowerBound() != 0 || fBranches->LowerBound() != 0 || fBranches->GetEntriesFast() > 0))
      why = "its lists of leaves and sub-branches are not those of a branch of leaves";
   for (Int_t i = 0; i < fLeaves->GetEntriesFast() && !why; i++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i);
      if (!leaf) {
         why = "a leaf is missing";
         break;
      }
      // Leaves lie one after the other in an entry, each of its type's size.
      if (leaf->GetLenStatic() <= 0 || leaf->GetLenStatic() > kMaxLeafElements)
         why = "a leaf has an impossible length";
      else if (leaf->GetLenType() != leaf->GetElementSize() || leaf->GetOffset() != size)
         why = "a leaf's type size or offset is not that of its place in the branch";
      counted |= leaf->GetLeafCount() != nullptr;
      size += (Long64_t)leaf->GetLenStatic() * leaf->GetLenType();
   }
   if (!why && fLeaves->GetEntriesFast() == 0) why = "it has no leaves";
   if (!why && counted != (fEntryOffsetLen > 0)) why = "its entry offsets do not match its leaves";
   if (!why && size > kMaxBasketSize) why = "its entries are too large";
   if (why) {
      Error("TBranch", "branch %s cannot be read: %s", GetName(), why);
      return kFALSE;
   }
   return kTRUE;
}

Bool_t TBranch::Attach(TTree *tree)
{
   fTree = tree;
   // Tested before the loop, which walks the list from index 0 without bounds checks.
   if (fLeaves->LowerBound() != 0) {
      Error("TBranch", "branch %s cannot be read: its list of leaves is damaged", GetName());
      return kFALSE;
   }
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++)
      if (TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i)) leaf->SetBranch(this);
   // Has to precede the lines below, which use every leaf without testing for null; the loop above
   // skips a missing leaf and leaves it to be reported here.
   if (!CheckTables()) return kFALSE;
   fFixedEntrySize = IsVariableSize() ? 0 : FixedEntrySize();
   // The leaves use their own storage until an address is set.
   SetAddress(nullptr);
   return kTRUE;
}

// Reads basket index, which must be from 0 to fWriteBasket - 1, and checks it against the tables.
// When kept is given it receives the record's bytes as they are in the file.
Bool_t TBranch::LoadBasket(Int_t index, std::vector<char> *kept)
{
   // Cleared first, since a failure further down may leave fReadBuffer half replaced; GetEntry
   // then loads the basket again instead of using it.
   fReadBasket = -1;
   TFile *file = fTree ? fTree->GetCurrentFile() : nullptr;
   if (!file || !file->IsOpen()) {
      Error("GetBasket", "branch %s: the tree's file is not open", GetName());
      return kFALSE;
   }
   Int_t nbytes = fBasketBytes[index];
   Long64_t seek = fBasketSeek[index];
   Long64_t nevbuf = fBasketEntry[index + 1] - fBasketEntry[index];
   const char *why = nullptr;
   // The size is subtracted from the file's size rather than added to seek, so that a huge damaged
   // position cannot overflow the sum.
   if (nbytes < 34 + 8 + TBasket::kHeaderBytes || nbytes > kMaxBasketSize + 4096 || seek > file->GetSize() - nbytes) {
      Error("GetBasket", "basket %d of branch %s (%d bytes at %lld) lies outside the file", index, GetName(), nbytes,
            seek);
      return kFALSE;
   }
   std::vector<char> own;
   std::vector<char> &record = kept ? *kept : own;
   record.resize(nbytes);
   if (file->ReadBuffer(record.data(), seek, nbytes)) return kFALSE;
   RecordReader r(record.data(), record.data() + nbytes);
   // From here the fields come in the order of FillBasketHeader; those read without being stored
   // are skipped.
   Int_t recNbytes = r.Get<UInt_t>();
   Short_t version = r.Get<UShort_t>();
   Int_t objlen = r.Get<UInt_t>();
   r.Get<UInt_t>();
   Int_t keylen = r.Get<UShort_t>();
   r.Get<UShort_t>();
   Long64_t recSeek = version > 1000 ? (Long64_t)r.Get<ULong64_t>() : (Long64_t)r.Get<UInt_t>();
   if (version > 1000) r.Get<ULong64_t>(); else r.Get<UInt_t>();
   TString className = r.GetString();
   r.GetString();
   r.GetString();
   Short_t basketVersion = r.Get<UShort_t>();
   r.Get<UInt_t>(); // buffer size
   Int_t nevbufsize = r.Get<UInt_t>();
   Int_t recNevbuf = r.Get<UInt_t>();
   Int_t last = r.Get<UInt_t>();
   r.Get<UChar_t>();
   // Bytes of data in the record. An equal objlen means uncompressed data and a larger one
   // compressed data, whose ratio is limited below before any memory is taken for it.
   Long64_t stored = (Long64_t)nbytes - keylen;
   // The header must end exactly at keylen. This also proves that keylen lies within the record,
   // which the later tests and copies depend on.
   if (!r.Ok() || r.Position(record.data()) != keylen || className != kBasketClass)
      why = "its header is damaged";
   else if (recNbytes != nbytes || recSeek != seek)
      why = "its header does not match the branch's basket table";
   else if (basketVersion < 2 || recNevbuf != nevbuf)
      why = "its number of entries does not match the branch's basket table";
   else if (objlen < stored || (objlen > stored && (Long64_t)objlen > stored * ROOT::Internal::kMaxZipRatio) ||
            (Long64_t)objlen + keylen > kMaxBasketSize + 4096)
      why = "its data length is impossible";
   else if (last < keylen || last > (Long64_t)keylen + objlen)
      why = "its entries end outside its data";
   if (!fReadBuffer) fReadBuffer = new TBasket(0, 0);
   TBasket &basket = *fReadBuffer;
   if (!why) {
      basket.fKeylen = keylen;
      basket.fBuffer.resize((size_t)keylen + objlen);
      // The header is kept in front of the data because entry offsets count from the start of the
      // record.
      std::memcpy(basket.fBuffer.data(), record.data(), keylen);
      if (objlen > stored) {
         const char *zip = ROOT::Internal::UnzipRecord(record.data() + keylen, (Int_t)stored,
                                                       basket.fBuffer.data() + keylen, objlen);
         // A non-null result is the reason for the failure.
         if (zip) {
            Error("GetBasket", "basket %d of branch %s cannot be expanded: %s", index, GetName(), zip);
            return kFALSE;
         }
      } else {
         std::memcpy(basket.fBuffer.data() + keylen, record.data() + keylen, objlen);
      }
      basket.fLength = last;
      basket.fNevBuf = (Int_t)nevbuf;
      basket.fEntryOffset.clear();
   }
   if (!why && !IsVariableSize()) {
      Int_t size = FixedEntrySize();
      // Fixed entries must fill the data exactly, with no offset table behind them: 7983 entries
      // of 4 bytes need 31932 bytes.
      if (nevbufsize != size || (Long64_t)last - keylen != nevbuf * size || objlen != last - keylen)
         why = "its entries do not have the size of the branch's leaves";
   } else if (!why) {
      RecordReader table(basket.fBuffer.data() + last, basket.fBuffer.data() + keylen + objlen);
      Long64_t n = (Int_t)table.Get<UInt_t>();
      // The table must cover every entry and fit behind them. For 100 entries WriteBasket adds 408
      // bytes and a count of 101, which is just the limit of (408 - 4) / 4.
      if (!table.Ok() || n < nevbuf || n > (objlen - (last - keylen) - 4) / 4) {
         why = "its entry offset table is damaged";
      } else {
         basket.fEntryOffset.resize(nevbuf);
         Int_t previous = keylen;
         for (Long64_t e = 0; e < nevbuf && !why; e++) {
            Int_t offset = (Int_t)table.Get<UInt_t>();
            // Offsets may repeat, as an entry whose count is 0 can take no bytes, but not go back
            // or pass the end. EntryBytes therefore cannot give a negative size.
            if (offset < previous || offset > last) why = "its entry offsets point outside its entries";
            basket.fEntryOffset[e] = previous = offset;
         }
         if (!why && nevbuf > 0 && basket.fEntryOffset[0] != keylen) why = "its first entry does not start its data";
      }
   }
   if (why) {
      Error("GetBasket", "basket %d of branch %s at %lld cannot be read: %s", index, GetName(), seek, why);
      return kFALSE;
   }
   // Set last, so that it names a basket only when all checks have passed.
   fReadBasket = index;
   return kTRUE;
}

// Returns the bytes of this branch's entry, without those of a count branch read along with it; 0
// for an entry out of range and -1 for damaged data. After a failure, the leaves read before it
// already hold the new values.
Int_t TBranch::GetEntry(Long64_t entry, Int_t)
{
   if (entry < 0 || entry >= fEntries) return 0;
   Int_t index = fReadBasket;
   // Entries are mostly read in order: the basket read last is tried first.
   if (index < 0 || entry < fBasketEntry[index] || entry >= fBasketEntry[index + 1]) {
      index = FindBasket(entry);
      if (index < 0 || index >= fWriteBasket) return 0;
      if (!LoadBasket(index)) return -1;
   }
   TBasket &basket = *fReadBuffer;
   Int_t fixed = fFixedEntrySize;
   Int_t i = (Int_t)(entry - fBasketEntry[index]);
   const char *at = basket.EntryStart(i, fixed);
   Int_t bytes = basket.EntryBytes(i, fixed);
   Int_t left = bytes;
   Int_t nleaves = fLeaves->GetEntriesFast();
   for (Int_t l = 0; l < nleaves; l++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(l);
      Long64_t n = leaf->GetLenStatic();
      if (TLeaf *count = leaf->GetLeafCount()) {
         TBranch *counter = count->GetBranch();
         // A count in another branch is read first if that branch is at a different entry. A count
         // in this branch was read earlier in this loop, since it comes before its array in the
         // leaf list.
         if (counter && counter != this && counter->GetReadEntry() != entry && counter->GetEntry(entry) < 0) return -1;
         Long64_t value = count->GetValueLong64(0);
         // The maximum recorded at filling is what users size their arrays with, so a larger count
         // would write past them.
         if (value < 0 || value > count->GetMaximum()) {
            Error("GetEntry", "entry %lld of branch %s: count leaf %s gives %lld elements, outside [0, %lld]", entry,
                  GetName(), count->GetName(), value, count->GetMaximum());
            return -1;
         }
         n *= value;
      }
      Long64_t need = n * leaf->GetLenType();
      // Checked before the copy, so that a leaf cannot read into the next entry; it also ensures
      // that n and need fit the Int_t casts below.
      if (need > left) {
         Error("GetEntry", "entry %lld of branch %s: leaf %s needs %lld bytes, the entry holds %d", entry, GetName(),
               leaf->GetName(), need, left);
         return -1;
      }
      leaf->ReadBasket(at, (Int_t)n);
      at += need;
      left -= (Int_t)need;
   }
   // The leaves must use up the entry exactly; remaining bytes mean that the counts and the data
   // disagree.
   if (left != 0) {
      Error("GetEntry", "entry %lld of branch %s: %d bytes are left after its leaves", entry, GetName(), left);
      return -1;
   }
   fReadEntry = entry;
   return bytes;
}

void TBranch::Print(Option_t *) const
{
   Int_t index = -1;
   if (fTree && fTree->GetListOfBranches()) index = fTree->GetListOfBranches()->IndexOf(this);
   // Total size over file size, so 65000 bytes stored in 26000 print as 2.50; 1 while nothing has
   // been written.
   Double_t cx = fZipBytes > 0 ? (Double_t)fTotBytes / fZipBytes : 1;
   std::printf("*Br%5d :%-9s : %-54s *\n", index, GetName(), GetTitle());
   std::printf("*Entries :%9lld : Total  Size=%11lld bytes  File Size  = %10lld *\n", fEntries, fTotBytes, fZipBytes);
   std::printf("*Baskets :%9d : Basket Size=%11d bytes  Compression= %6.2f     *\n", fWriteBasket, fBasketSize, cx);
   std::printf("*............................................................................*\n");
}

// Both directions must keep the same order of members. Pending entries should be flushed before
// writing: CheckTables refuses a branch whose fEntries differs from the end of its last written
// basket.
void TBranch::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TBranch::Class());
      if (v != 13) {
         Error("Streamer", "TBranch version %d cannot be read (only version 13)", v);
         b.CheckRead(-1);
         return;
      }
      TNamed::Streamer(b);
      TAttFill::Streamer(b);
      b >> fCompress >> fBasketSize >> fEntryOffsetLen >> fWriteBasket >> fEntryNumber;
      TTree::StreamIOFeatures(b);
      b >> fOffset >> fMaxBaskets >> fSplitLevel >> fEntries >> fFirstEntry >> fTotBytes >> fZipBytes;
      fBranches->Streamer(b);
      fLeaves->Streamer(b);
      fBaskets->Streamer(b);
      b.ClaimList(fBranches, TBranch::Class());
      b.ClaimList(fLeaves, TLeaf::Class());
      b.ClaimList(fBaskets, nullptr);
      // A list that is null after the claims is replaced by an empty one, as the rest of the class
      // uses all three without a test.
      if (!fBranches) fBranches = new TObjArray;
      if (!fLeaves) fLeaves = new TObjArray;
      if (!fBaskets) fBaskets = new TObjArray;
      // What the lists hold is this branch's alone (claimed above).
      fBranches->SetOwner();
      fLeaves->SetOwner();
      fBaskets->SetOwner();
      if (fMaxBaskets < 0) {
         Error("Streamer", "branch %s has %d baskets", GetName(), fMaxBaskets);
         b.CheckRead(-1);
         // With a size of 0 the tables stay empty, and CheckTables then refuses the branch.
         fMaxBaskets = 0;
      }
      ReadTable(b, fBasketBytes, fMaxBaskets);
      ReadTable(b, fBasketEntry, fMaxBaskets);
      ReadTable(b, fBasketSeek, fMaxBaskets);
      fFileName.Streamer(b);
      b.CheckByteCount(start, count, TBranch::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TBranch::Class(), kTRUE);
      TNamed::Streamer(b);
      TAttFill::Streamer(b);
      // One more than the baskets written, for the end value in fBasketEntry, and at least 10: 3
      // baskets give 10, 12 give 13. It is written in place of fMaxBaskets, because readers
      // require the tables to have exactly this length.
      Int_t maxBaskets = std::max(10, fWriteBasket + 1);
      b << fCompress << fBasketSize << fEntryOffsetLen << fWriteBasket << fEntryNumber;
      TTree::StreamIOFeatures(b);
      b << fOffset << maxBaskets << fSplitLevel << fEntries << fFirstEntry << fTotBytes << fZipBytes;
      fBranches->Streamer(b);
      fLeaves->Streamer(b);
      fBaskets->Streamer(b);
      WriteTable(b, fBasketBytes, maxBaskets);
      WriteTable(b, fBasketEntry, maxBaskets);
      WriteTable(b, fBasketSeek, maxBaskets);
      fFileName.Streamer(b);
      // Fills in the byte count for which WriteVersion left room, now that the length is known.
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TBranch::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TBranch::Class(), parent, "fCompress", &fCompress);
   insp.Inspect(TBranch::Class(), parent, "fBasketSize", &fBasketSize);
   insp.Inspect(TBranch::Class(), parent, "fEntryOffsetLen", &fEntryOffsetLen);
   insp.Inspect(TBranch::Class(), parent, "fWriteBasket", &fWriteBasket);
   insp.Inspect(TBranch::Class(), parent, "fEntryNumber", &fEntryNumber);
   insp.Inspect(TBranch::Class(), parent, "fMaxBaskets", &fMaxBaskets);
   insp.Inspect(TBranch::Class(), parent, "fEntries", &fEntries);
   insp.Inspect(TBranch::Class(), parent, "fTotBytes", &fTotBytes);
   insp.Inspect(TBranch::Class(), parent, "fZipBytes", &fZipBytes);
   // The star in the name marks a member that is a pointer.
   insp.Inspect(TBranch::Class(), parent, "*fLeaves", &fLeaves);
   TNamed::ShowMembers(insp, parent);
}
