// Object streams and member inspection of the geometry classes.

#include "GeometryTesting.h"

#include "TKaRK53Fam.h"
#include "TKaRK53Pad.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the exact bytes that the geometry classes write, what survives writing and reading back,
// and which members they report to an inspector. Stream collects what a Streamer call writes,
// while Int, Real and Join build the expected bytes independently of TBufferFile. The base class
// part is streamed from the same object, so these tests pin down only what the derived class adds.
// The bytes are copied out because the buffer ends with the function.
Bytes Stream(const std::function<void(TBuffer &)> &write)
{
   TBufferFile b(TBuffer::kWrite);
   write(b);
   return Bytes(b.Buffer(), b.Buffer() + b.Length());
}

// Most significant byte first: 16 at width 4 becomes 00 00 00 10.
Bytes BigEndian(uint64_t bits, int width)
{
   Bytes out;
   for (int i = width - 1; i >= 0; i--) out.push_back((bits >> (8 * i)) & 0xff);
   return out;
}
// The cast keeps the two's complement pattern, so -1 becomes four bytes of ff.
Bytes Int(Int_t x) { return BigEndian((uint32_t)x, 4); }
Bytes Real(Double_t x)
{
   uint64_t bits;
   // Copies the bit pattern without converting the value: 2.5 becomes 40 04 followed by six zero
   // bytes.
   std::memcpy(&bits, &x, sizeof bits);
   return BigEndian(bits, 8);
}
// The version is a two-byte number and comes first, with no byte count ahead of it.
const Bytes kVersion1 = {0x00, 0x01};

Bytes Join(std::initializer_list<Bytes> parts)
{
   Bytes out;
   for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
   return out;
}

TEST(GeometryStreams, DerivedStreamIsVersionBaseStreamAndOwnMembers)
{
   TKaSarnDetector sarn;
   sarn.SetDetID(3);
   sarn.SetNRows(8);
   sarn.SetNCols(16);
   sarn.SetPadWidth(2.5);
   sarn.SetPadHeight(3.5);
   // Allocates the map arrays on purpose: the expected bytes below have no place for them, so they
   // must not be streamed.
   sarn.SetupRowCol(4);
   // The qualified call to TKaDetector::Streamer bypasses virtual dispatch. Without it the
   // expected part would be the derived stream again.
   EXPECT_EQ(Stream([&](TBuffer &b) { sarn.Streamer(b); }),
             Join({kVersion1, Stream([&](TBuffer &b) { sarn.TKaDetector::Streamer(b); }), Int(8), Int(16),
                   Real(2.5), Real(3.5)}));

   TKaTeleDetector tele;
   tele.SetPadWidth(0.05);
   EXPECT_EQ(Stream([&](TBuffer &b) { tele.Streamer(b); }),
             Join({kVersion1, Stream([&](TBuffer &b) { tele.TKaDetector::Streamer(b); }), Real(0.05)}));

   TKaRK53Pad pad;
   // A different value in every member makes any change of order visible in the bytes.
   pad.SetPreampChip(2);
   pad.SetChipChannel(17);
   pad.SetPadPhi(44);
   pad.SetPadRadius(21);
   pad.SetCenterRadius(47.0);
   pad.SetCenterPhi(89.0);
   pad.SetPseudorapidity(1.45);
   EXPECT_EQ(Stream([&](TBuffer &b) { pad.Streamer(b); }),
             Join({kVersion1, Stream([&](TBuffer &b) { pad.TKaPad::Streamer(b); }), Int(2), Int(17), Int(44),
                   Int(21), Real(47.0), Real(89.0), Real(1.45)}));
}

TEST(GeometryStreams, FamiliesAndSetupAddOnlyTheirVersion)
{
   TKaSarnFamily sarn;
   TKaTeleFamily tele;
   TKaRK53Family rk53;
   TKaSetup setup;
   const struct {
      const char *name;
      // Pairs the full stream with the stream of the direct base, called by its qualified name.
      // The two must differ by the leading version alone, which also means that the radius arrays
      // of TKaRK53Family are not written.
      std::function<void(TBuffer &)> whole, base;
   } cases[] = {
      {"TKaSarnFamily", [&](TBuffer &b) { sarn.Streamer(b); }, [&](TBuffer &b) { sarn.TKaDetFamily::Streamer(b); }},
      {"TKaTeleFamily", [&](TBuffer &b) { tele.Streamer(b); }, [&](TBuffer &b) { tele.TKaDetFamily::Streamer(b); }},
      {"TKaRK53Family", [&](TBuffer &b) { rk53.Streamer(b); }, [&](TBuffer &b) { rk53.TKaDetFamily::Streamer(b); }},
      {"TKaSetup", [&](TBuffer &b) { setup.Streamer(b); }, [&](TBuffer &b) { setup.TObject::Streamer(b); }},
   };
   for (const auto &c : cases) EXPECT_EQ(Stream(c.whole), Join({kVersion1, Stream(c.base)})) << c.name;
}

template <class T>
std::unique_ptr<T> RoundTrip(T &obj)
{
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&obj);
   // The second buffer reads the memory of the first, and kFALSE keeps it from taking ownership.
   // Both are locals, so the memory outlives the reading. The object read back is new and passes
   // to the unique_ptr, which is null if the class does not match.
   TBufferFile in(TBuffer::kRead, out.Length(), out.Buffer(), kFALSE);
   return std::unique_ptr<T>(dynamic_cast<T *>(in.ReadObject(T::Class())));
}

TEST(GeometryStreams, ReadBackWithoutTheMapArrays)
{
   TKaSarnDetector sarn;
   sarn.SetDetID(1);
   sarn.SetZcent(-4);
   sarn.SetNRows(8);
   sarn.SetNCols(16);
   sarn.SetPadWidth(3.0);
   sarn.SetPadHeight(2.0);
   // Gives the object raw data and map arrays, so that the null pointers after reading back show
   // they were left out and not merely absent from the start. The row and column counts do
   // survive, so a detector read back has counts without arrays.
   sarn.SetupAllData(2, 0);
   sarn.SetupRowCol(2);
   std::unique_ptr<TKaSarnDetector> back = RoundTrip(sarn);
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetDetTypeID(), 5);
   EXPECT_EQ(back->GetZcent(), -4);
   EXPECT_EQ(back->GetNRows(), 8);
   EXPECT_EQ(back->GetNCols(), 16);
   EXPECT_EQ(back->GetPadWidth(), 3.0);
   EXPECT_EQ(back->GetPadHeight(), 2.0);
   EXPECT_EQ(back->GetRowData(), nullptr);
   EXPECT_EQ(back->GetColData(), nullptr);
   EXPECT_EQ(back->GetRawData(), nullptr);

   TKaRK53Pad pad;
   // A negative number and a false flag are values that a lost sign or a skipped member would
   // change.
   pad.SetPadRadius(-1);
   pad.SetActive(kFALSE);
   pad.SetPseudorapidity(2.5);
   std::unique_ptr<TKaRK53Pad> padBack = RoundTrip(pad);
   ASSERT_NE(padBack, nullptr);
   EXPECT_EQ(padBack->GetPadRadius(), -1);
   EXPECT_FALSE(padBack->IsActive());
   EXPECT_EQ(padBack->GetPseudorapidity(), 2.5);
   EXPECT_EQ(padBack->GetFamily(), 12);
}

// The member names that ShowMembers reports for class cl itself.
class OwnMembers : public TMemberInspector {
public:
   explicit OwnMembers(TClass *cl) : fClass(cl) {}
   // Called for each member with the class that declares it, which is how own members are told
   // from inherited ones.
   void Inspect(TClass *cl, const char *, const char *name, const void *) override
   {
      if (cl == fClass) fNames.push_back(name);
      else fBaseSeen = kTRUE;
   }
   std::vector<std::string> fNames;
   Bool_t fBaseSeen = kFALSE;

private:
   TClass *fClass;
};

TEST(GeometryStreams, ShowMembersListsOwnMembersThenTheBase)
{
   TKaSarnDetector sarn;
   TKaTeleDetector tele;
   TKaRK53Pad pad;
   TKaRK53Family rk53;
   TKaSarnFamily sarnFamily;
   TKaTeleFamily teleFamily;
   using Names = std::vector<std::string>;
   // Names must match in order, and pointer members carry a leading "*". The silicon and telescope
   // families have no members of their own, so their lists are empty.
   const struct {
      TObject *obj;
      TClass *cl;
      Names names;
   } cases[] = {
      {&sarn, TKaSarnDetector::Class(), {"fNRows", "fNCols", "*fRow", "*fCol", "fPadWidth", "fPadHeight"}},
      {&tele, TKaTeleDetector::Class(), {"fPadWidth"}},
      {&pad, TKaRK53Pad::Class(),
       {"fPreampChip", "fChipChannel", "fPadPhi", "fPadRadius", "fCenterRadius", "fCenterPhi", "fPseudorapidity"}},
      {&rk53, TKaRK53Family::Class(), {"*PadRadiiLow", "*PadRadiiHigh"}},
      {&sarnFamily, TKaSarnFamily::Class(), {}},
      {&teleFamily, TKaTeleFamily::Class(), {}},
   };
   char parent[1] = "";
   for (const auto &c : cases) {
      OwnMembers insp(c.cl);
      c.obj->ShowMembers(insp, parent);
      EXPECT_EQ(insp.fNames, c.names) << c.cl->GetName();
      // Tells only that some member of another class was reported, not where in the sequence it
      // came.
      EXPECT_TRUE(insp.fBaseSeen) << c.cl->GetName();
   }
}

} // namespace
