// A stream can make two owners of one object only by lying: the owners' readers
// claim what they take, so that deleting what was read never deletes twice.

#include "StreamBytes.h"

#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnFamily.h"

#include "TBufferFile.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

using namespace StreamBytes;

namespace {

// The members of a default detector up to its lists, as TKaDetector writes them.
void WriteDetectorHead(TBuffer &b)
{
   b.WriteVersion(TKaDetector::Class());
   TNamed named;
   named.Streamer(b);
   for (Int_t i = 0; i < 4; i++) b << (Int_t)0;
   for (Int_t i = 0; i < 9; i++) b << 0.0;
   b << 0.0f << 0.0f;
}

// The members of a default event up to its family list.
void WriteEventHead(TBuffer &b)
{
   b.WriteVersion(TKaEvent::Class());
   TNamed named;
   named.Streamer(b);
}

void WriteEventTail(TBuffer &b)
{
   for (Int_t i = 0; i < 6; i++) b << (Int_t)0;
}

template <class T>
std::string ReadKeyed(const TBuffer &written, T &obj)
{
   Reader in(written);
   return StderrOf([&] {
      in.fBuf.MapObject(&obj);
      obj.Streamer(in.fBuf);
   });
}

} // namespace

TEST(Ownership, OneListCannotServeTwoOwners)
{
   TKaDetHit hit;
   TObjArray hits;
   hits.Add(&hit);
   TBufferFile out(TBuffer::kWrite);
   WriteDetectorHead(out);
   out.WriteObject(&hits); // the hit list
   out.WriteObject(&hits); // and the same list again as pad list
   out.WriteObject(nullptr);
   out << (Int_t)0;

   TKaDetector det;
   EXPECT_EQ(ReadKeyed(out, det),
             "Error in <TBufferFile::ClaimObject>: object of class TObjArray is owned twice, I/O buffer corrupted\n");
   EXPECT_EQ(det.GetNDetHits(), 1);
   EXPECT_EQ(det.GetPadList(), nullptr);
}

// A list claimed from inside, while its own elements are still being read, would
// hide those elements from the checks of its real owner.
TEST(Ownership, AListIsNotClaimedBeforeItIsComplete)
{
   TBufferFile out(TBuffer::kWrite);
   WriteDetectorHead(out);
   out.WriteObject(nullptr); // hit list
   // pad list: an array holding a detector whose hit list is that array
   UInt_t listpos = (UInt_t)out.Length();
   out << (UInt_t)0;
   out.WriteClass(TObjArray::Class());
   UInt_t arraycnt = out.WriteVersion(TObjArray::Class(), kTRUE);
   TObject().Streamer(out);
   out << (UChar_t)0 << (Int_t)1 << (Int_t)0;
   UInt_t detpos = (UInt_t)out.Length();
   out << (UInt_t)0;
   out.WriteClass(TKaDetector::Class());
   WriteDetectorHead(out);
   out << (UInt_t)(listpos + TBufferFile::kMapOffset);
   out.WriteObject(nullptr);
   out.WriteObject(nullptr);
   out << (Int_t)0;
   out.SetByteCount(detpos);
   out.SetByteCount(arraycnt);
   out.SetByteCount(listpos);
   out.WriteObject(nullptr); // event
   out << (Int_t)0;

   TKaDetector det;
   Reader in(out);
   std::string err = StderrOf([&] {
      in.fBuf.MapObject(&det);
      det.Streamer(in.fBuf);
   });
   EXPECT_EQ(err, "Error in <TBufferFile::ClaimObject>: object of class TObjArray is owned twice, I/O buffer corrupted\n");
   ASSERT_NE(det.GetPadList(), nullptr);
   EXPECT_EQ(det.GetNPads(), 0); // the detector in it does not belong there
   for (TObject *obj : in.fBuf.GetUnclaimedObjects()) {
      if (obj == &det) continue;
      EXPECT_STREQ(obj->ClassName(), "TKaDetector");
      EXPECT_EQ(static_cast<TKaDetector *>(obj)->GetDetHitList(), nullptr);
      delete obj;
   }
}

TEST(Ownership, ListsKeepOnlyTheirOwnClassOnce)
{
   TKaSarnFamily family;
   TKaEvent written; // the keyed event itself, listed among its families
   struct Case {
      const char *what;
      TObject    *second;
      const char *message;
   } cases[] = {
      {"same family twice", &family,
       "Error in <TBufferFile::ClaimObject>: object of class TKaSarnFamily is owned twice, I/O buffer corrupted\n"},
      {"the event among its families", &written,
       "Error in <TBufferFile::ClaimList>: list holds an object of class TKaEvent where TKaDetFamily belongs, I/O "
       "buffer corrupted\n"},
   };
   for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      TObjArray families;
      families.Add(&family);
      families.Add(c.second);
      TBufferFile out(TBuffer::kWrite);
      out.MapObject(&written);
      WriteEventHead(out);
      out.WriteObject(&families);
      WriteEventTail(out);

      TKaEvent event;
      EXPECT_EQ(ReadKeyed(out, event), c.message);
      EXPECT_EQ(event.GetNFamily(), 1);
      ASSERT_NE(event.GetFamilyList(), nullptr);
      EXPECT_EQ(event.GetFamilyList()->At(1), nullptr);
   }
}

TEST(Ownership, PadsDoNotShareAnOutline)
{
   TPolyLine3D *outline = new TPolyLine3D(5);
   TKaPad first;
   first.SetPoly(outline);
   alignas(TKaPad) unsigned char storage[sizeof(TKaPad)];
   TKaPad *second = new (storage) TKaPad; // never destroyed: its outline is first's
   second->SetPoly(outline);
   TObjArray pads;
   pads.Add(&first);
   pads.Add(second);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&pads);

   Reader in(out);
   TObjArray *back = nullptr;
   std::string err = StderrOf([&] { in.fBuf >> back; });
   EXPECT_EQ(err, "Error in <TBufferFile::ClaimObject>: object of class TPolyLine3D is owned twice, I/O buffer corrupted\n");
   ASSERT_NE(back, nullptr);
   TKaPad *a = static_cast<TKaPad *>(back->At(0));
   TKaPad *b = static_cast<TKaPad *>(back->At(1));
   ASSERT_TRUE(a && b);
   EXPECT_NE(a->GetPoly(), nullptr);
   EXPECT_EQ(b->GetPoly(), nullptr);
   delete a;
   delete b;
   delete back;
}

// A hit read belongs to the detector that holds it and points at one of its pads: a
// stream that points it elsewhere is reported, and the hit read points nowhere wrong.
TEST(Ownership, HitPointingIntoAnotherDetectorIsReported)
{
   const struct {
      const char *what;
      bool        pad; // the hit points at the other detector's pad, or at the other detector
   } cases[] = {{"pad", true}, {"detector", false}};
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      TKaSarnFamily family;
      TKaDetector *mine = new TKaDetector, *other = new TKaDetector;
      mine->SetDetID(1);
      other->SetDetID(2);
      for (TKaDetector *det : {mine, other}) {
         det->SetupAllData(2);
         for (Int_t i = 0; i < 2; i++) det->AddPad(new TKaPad, i);
         family.AddDetector(det);
      }
      TKaDetHit *hit = new TKaDetHit;
      hit->SetDetector(mine);
      hit->SetPad(mine->GetPad(1));
      if (c.pad)
         hit->SetPad(other->GetPad(1));
      else
         hit->SetDetector(other);
      mine->AddDetHit(hit);
      TBufferFile out(TBuffer::kWrite);
      out.WriteObject(&family);
      Reader in(out);
      TKaSarnFamily *read = nullptr;
      const std::string err = StderrOf([&] { read = (TKaSarnFamily *)in.fBuf.ReadObject(TKaSarnFamily::Class()); });
      EXPECT_EQ(err, std::string("Error in <TKaDetector::Streamer>: hit 0 points to a ") + c.what +
                        " of another detector, I/O buffer corrupted\n");
      EXPECT_TRUE(in.fBuf.IsBad());
      ASSERT_NE(read, nullptr);
      TKaDetector *readMine = read->GetDetector(1);
      ASSERT_NE(readMine, nullptr);
      TKaDetHit *readHit = (TKaDetHit *)readMine->GetDetHitList()->At(0);
      ASSERT_NE(readHit, nullptr);
      EXPECT_EQ(readHit->GetDetector(), readMine);
      if (c.pad)
         EXPECT_EQ(readHit->GetPad(), nullptr);
      else
         EXPECT_EQ(readHit->GetPad(), readMine->GetPad(1));
      in.fBuf.DeleteObjectsRead();
   }
}

// The check of the hits read walks a hit list of any lower bound without overflow.
TEST(Ownership, HitListFromTheSmallestIdIsChecked)
{
   TBufferFile out(TBuffer::kWrite);
   TObjArray hits(1, kMinInt);
   WriteDetectorHead(out);
   out.WriteObject(&hits);
   out.WriteObject(nullptr);
   out.WriteObject(nullptr);
   out << (Int_t)0;
   TKaDetector det;
   EXPECT_EQ(ReadKeyed(out, det), "");
   ASSERT_NE(det.GetDetHitList(), nullptr);
   EXPECT_EQ(det.GetDetHitList()->LowerBound(), kMinInt);
}
