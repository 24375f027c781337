// A pad's list of primitives knows where each object is, however the list was changed:
// deleting an object takes it out of every slot of every pad, and IndexOf gives its
// first slot.

#include "DisplayTesting.h"

#include "TBufferFile.h"
#include "TCanvas.h"
#include "TObjArray.h"
#include "TPad.h"
#include "TPolyLine3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using DisplayTesting::CanvasTest;

namespace {

Int_t FirstSlotByScan(const TObjArray *list, const TObject *obj)
{
   for (Int_t i = 0; i <= list->GetAbsLast(); i++)
      if (list->UncheckedAt(i + list->LowerBound()) == obj) return i + list->LowerBound();
   return list->LowerBound() - 1;
}

void ExpectIndexAgreesWithSlots(const TObjArray *list, const std::vector<TPolyLine3D *> &pool)
{
   for (TPolyLine3D *obj : pool) ASSERT_EQ(list->IndexOf(obj), FirstSlotByScan(list, obj));
}

} // namespace

// Random changes through every operation of the list of a canvas and of a sub-pad of
// another canvas, each followed by a check of IndexOf and, now and then, the deletion of
// an object, which must leave no slot of either pointing at it.
TEST_F(CanvasTest, PrimitivesStayIndexedThroughEveryListOperation)
{
   TCanvas *c = new TCanvas("c1", "", 300, 300);
   new TCanvas("c2", "", 300, 300);
   TPad *sub = new TPad("sub", "", 0.1, 0.1, 0.5, 0.5);
   sub->Draw();
   std::mt19937 random(11);
   std::vector<TPolyLine3D *> pool;
   auto refill = [&] {
      while (pool.size() < 12) {
         pool.push_back(new TPolyLine3D(2));
         pool.back()->SetBit(TObject::kMustCleanup);
      }
   };
   refill();
   for (int step = 0; step < 4000; step++) {
      SCOPED_TRACE("step " + std::to_string(step));
      TObjArray *list = (step / 500) % 2 ? sub->GetListOfPrimitives() : c->GetListOfPrimitives();
      TPolyLine3D *obj = pool[random() % pool.size()];
      const Int_t slot = (Int_t)(random() % 24);
      switch (random() % 13) {
      case 0: list->AddLast(obj); break;
      case 1: list->AddAtAndExpand(obj, slot); break;
      case 2: if (slot < list->Capacity()) list->AddAt(obj, slot); break;
      case 3: list->AddFirst(obj); break;
      case 4: list->AddAtFree(obj); break;
      case 5: list->Remove(obj); break;
      case 6: if (slot < list->Capacity()) list->RemoveAt(slot); break;
      case 7: if (slot < list->Capacity()) (*list)[slot] = obj; break;
      case 8: list->Compress(); break;
      case 9: list->Expand(slot + 1); break;
      case 10: if (step % 50 == 0) list->Clear(); break;
      case 11: {
         TObjArray copy(*list);
         copy.AddLast(obj);
         *list = copy; // TObjArray's own assignment, which bypasses the list's operations
         break;
      }
      default: {
         pool.erase(std::find(pool.begin(), pool.end(), obj));
         delete obj;
         for (TObjArray *l : {c->GetListOfPrimitives(), sub->GetListOfPrimitives()})
            ASSERT_LT(FirstSlotByScan(l, obj), l->LowerBound()) << "deleted object still drawn";
         refill();
      }
      }
      ExpectIndexAgreesWithSlots(list, pool);
   }
   for (TPolyLine3D *obj : pool) delete obj;
}

// A pad's primitives read from a buffer are indexed too.
TEST_F(CanvasTest, PrimitivesReadFromABufferLeaveThePadWhenDeleted)
{
   TCanvas *c = new TCanvas("c1", "", 300, 300);
   TPolyLine3D *line = new TPolyLine3D(2);
   line->Draw();
   line->Draw();
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(c);
   delete line;
   TBufferFile in(TBuffer::kRead, out.Length(), out.Buffer(), kFALSE);
   TCanvas *read = static_cast<TCanvas *>(in.ReadObject(TCanvas::Class()));
   ASSERT_NE(read, nullptr);
   TObjArray *prims = read->GetListOfPrimitives();
   ASSERT_EQ(prims->GetEntries(), 2);
   TObject *readLine = prims->At(0);
   EXPECT_EQ(prims->At(1), readLine);
   EXPECT_EQ(prims->IndexOf(readLine), 0);
   read->RecursiveRemove(readLine);
   EXPECT_EQ(prims->GetEntries(), 0);
   delete readLine;
   delete read;
}

// Deleting a sub-pad, or an object drawn only in a sub-pad of a sub-pad, leaves no trace.
TEST_F(CanvasTest, ObjectsInNestedPadsLeaveWhenDeleted)
{
   TCanvas *c = new TCanvas("c1", "", 400, 400);
   TPad *outer = new TPad("outer", "", 0, 0, 1, 1);
   outer->Draw();
   outer->cd();
   TPad *inner = new TPad("inner", "", 0, 0, 0.5, 0.5);
   inner->Draw();
   inner->cd();
   TPolyLine3D *line = new TPolyLine3D(2);
   line->Draw();
   EXPECT_EQ(inner->GetListOfPrimitives()->IndexOf(line), 0);
   delete line;
   EXPECT_EQ(inner->GetListOfPrimitives()->GetEntries(), 0);
   delete inner;
   EXPECT_EQ(outer->GetListOfPrimitives()->GetEntries(), 0);
   EXPECT_EQ(c->GetListOfPrimitives()->IndexOf(outer), 0);
   delete outer;
   EXPECT_EQ(c->GetListOfPrimitives()->GetEntries(), 0);
}
