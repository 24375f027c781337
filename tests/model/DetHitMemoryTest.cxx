// Hits whose memory is recycled: every hit is a fresh object, whatever
// thread makes or deletes it, and classes derived from TKaDetHit keep
// memory of their own size.

#include "TKaDetHit.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

class LabelledHit : public TKaDetHit {
public:
   double fLabel[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

TEST(DetHitMemory, RecycledHitsStartAsNewOnes)
{
   TKaDetHit *first = new TKaDetHit();
   first->SetID(7);
   first->SetValue(3.5f);
   delete first;
   std::unique_ptr<TKaDetHit> second(new TKaDetHit());
   EXPECT_EQ(second->GetID(), 0);
   EXPECT_EQ(second->GetValue(), 0.0f);
   EXPECT_EQ(second->GetPad(), nullptr);
   EXPECT_EQ(second->GetDetector(), nullptr);
}

TEST(DetHitMemory, ManyHitsAliveAtOnceAreDistinct)
{
   const Int_t created = TKaDetHit().GetNCreated();
   std::vector<std::unique_ptr<TKaDetHit>> hits;
   for (Int_t round = 0; round < 3; round++) {
      for (Int_t i = 0; i < 5000; i++) {
         hits.emplace_back(new TKaDetHit());
         hits.back()->SetID(i);
      }
      for (Int_t i = 0; i < 5000; i++) EXPECT_EQ(hits[i]->GetID(), i);
      hits.clear();
   }
   EXPECT_EQ(TKaDetHit().GetNCreated(), created);
}

TEST(DetHitMemory, DerivedHitsKeepTheirWholeSize)
{
   std::vector<std::unique_ptr<TKaDetHit>> hits;
   for (Int_t i = 0; i < 100; i++) hits.emplace_back(i % 2 ? new TKaDetHit() : new LabelledHit());
   hits.clear();
   std::unique_ptr<LabelledHit> hit(new LabelledHit());
   EXPECT_EQ(hit->fLabel[7], 8);
   EXPECT_EQ(hit->GetID(), 0);
}

TEST(DetHitMemory, HitsMadeOnOneThreadCanBeDeletedOnAnother)
{
   std::vector<TKaDetHit *> hits;
   std::thread maker([&hits] {
      for (Int_t i = 0; i < 1000; i++) hits.push_back(new TKaDetHit());
      // Memory recycled on this thread is given back when it ends.
      delete new TKaDetHit();
   });
   maker.join();
   std::thread deleter([&hits] {
      for (TKaDetHit *hit : hits) delete hit;
      std::unique_ptr<TKaDetHit> reused(new TKaDetHit());
      EXPECT_EQ(reused->GetID(), 0);
   });
   deleter.join();
   for (Int_t i = 0; i < 10; i++) delete new TKaDetHit();
}

// Threads that make and delete hits at once leave the count of live hits
// exact: at its peak every hit of every thread, at the end none of them.
TEST(DetHitMemory, LiveHitCountHoldsWhenThreadsMakeHitsAtOnce)
{
   const Int_t before = TKaDetHit().GetNCreated();
   const int kThreads = 4, kHits = 20000;
   std::vector<std::vector<TKaDetHit *>> made(kThreads);
   std::vector<std::thread> makers;
   for (int t = 0; t < kThreads; t++)
      makers.emplace_back([&made, t] {
         for (int i = 0; i < kHits; i++) {
            made[t].push_back(new TKaDetHit());
            if (i % 2) delete new TKaDetHit();
         }
      });
   for (std::thread &maker : makers) maker.join();
   EXPECT_EQ(TKaDetHit().GetNCreated(), before + kThreads * kHits);
   std::vector<std::thread> deleters;
   for (int t = 0; t < kThreads; t++)
      deleters.emplace_back([&made, t] {
         for (TKaDetHit *hit : made[t]) delete hit;
      });
   for (std::thread &deleter : deleters) deleter.join();
   EXPECT_EQ(TKaDetHit().GetNCreated(), before);
}

} // namespace
