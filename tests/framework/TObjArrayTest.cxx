/*
 * Checks an array of object pointers whose slots are numbered from a lower bound, mostly by
 * filling it with stack objects and comparing slots, counts and walks. Two kinds of count run
 * through the tests: the number of filled slots, and the position of the last filled slot, which
 * also takes in the gaps before it. Walk turns an iteration into a list of names, Captured turns a
 * refused call into its error text, and Counted shows which objects a container has deleted. Tests
 * with stack objects leave ownership off, since the array must not delete those.
 */
#include "TObjArray.h"
#include "TNamed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Objects that count how many of them are alive, to see what a container deletes.
struct Counted : public TNamed {
   // Shared by all Counted objects in every test, so a test that reads it sets it to 0 first.
   static int fgAlive;
   explicit Counted(const char *name = "") : TNamed(name, "") { fgAlive++; }
   // The container deletes through a TObject pointer; the virtual destructor is what brings that
   // deletion here.
   ~Counted() override { fgAlive--; }
};
int Counted::fgAlive = 0;

// Collects names in walking order. The loop ends at the first null from Next, so an iterator that
// returned a null for an empty slot would cut the list short there.
std::vector<std::string> Walk(const TObjArray &arr, Bool_t dir)
{
   std::vector<std::string> names;
   // MakeIterator hands a new iterator to its caller, who has to delete it.
   std::unique_ptr<TIterator> it(arr.MakeIterator(dir));
   while (TObject *obj = it->Next()) names.push_back(obj->GetName());
   return names;
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything; what it needs
// must be static or come in through arr.
std::string Captured(void (*action)(TObjArray &), TObjArray &arr)
{
   testing::internal::CaptureStderr();
   action(arr);
   return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(TObjArray, StartsEmptyWithCapacityAndLowerBound)
{
   TObjArray arr;
   EXPECT_EQ(arr.Capacity(), 16);
   EXPECT_EQ(arr.LowerBound(), 0);
   EXPECT_EQ(arr.GetEntries(), 0);
   EXPECT_EQ(arr.GetEntriesFast(), 0);
   // With nothing stored, the last index is the lower bound minus one: 0 - 1 = -1 here and 10 - 1
   // = 9 for the bounded array below.
   EXPECT_EQ(arr.GetLast(), -1);
   EXPECT_EQ(arr.GetAbsLast(), -1);
   EXPECT_TRUE(arr.IsEmpty());

   TObjArray bounded(4, 10);
   EXPECT_EQ(bounded.LowerBound(), 10);
   EXPECT_EQ(bounded.GetLast(), 9);
}

TEST(TObjArray, IndicesCountFromTheLowerBound)
{
   // Four slots from 10 give the valid indices 10 to 13.
   TObjArray arr(4, 10);
   TNamed a("a", ""), b("b", "");
   arr.AddAt(&a, 10);
   arr.AddAt(&b, 12);
   EXPECT_EQ(arr.At(10), &a);
   EXPECT_EQ(arr.At(11), nullptr);
   EXPECT_EQ(arr.At(12), &b);
   EXPECT_EQ(arr.IndexOf(&b), 12);
   EXPECT_EQ(arr.GetLast(), 12);
   // The absolute position leaves out the lower bound: 12 - 10 = 2.
   EXPECT_EQ(arr.GetAbsLast(), 2);
   EXPECT_EQ(arr.GetEntries(), 2);
   // Slots 10 to 12 count here although 11 is empty; GetEntries counts the two objects.
   EXPECT_EQ(arr.GetEntriesFast(), 3);
   TNamed absent("absent", "");
   // "Not found" is the lower bound minus one, so a caller comparing with -1 would take 9 for a
   // hit.
   EXPECT_EQ(arr.IndexOf(&absent), 9);
   // A null does not match the empty slot 11.
   EXPECT_EQ(arr.IndexOf(nullptr), 9);
}

TEST(TObjArray, AddAtAndExpandGrowsPastTheEnd)
{
   TObjArray arr(1, 7);
   TNamed a("a", ""), b("b", "");
   arr.AddAtAndExpand(&a, 7);
   arr.AddAtAndExpand(&b, 9);
   // Index 9 is the third slot from 7. The check asks for at least three slots and leaves the
   // amount of growth open.
   EXPECT_GE(arr.Capacity(), 3);
   EXPECT_EQ(arr.At(9), &b);
   EXPECT_EQ(arr.GetLast(), 9);

   TObjArray grows(2);
   // The vector owns the objects; the array holds plain pointers to them.
   std::vector<std::unique_ptr<TNamed>> objs;
   for (int i = 0; i < 100; i++) {
      objs.emplace_back(new TNamed(std::to_string(i).c_str(), ""));
      grows.Add(objs.back().get());
   }
   EXPECT_EQ(grows.GetEntries(), 100);
   EXPECT_EQ(grows.At(99), objs[99].get());
}

// Every case uses an array with the valid indices 5 to 8, so 4 and 9 are the nearest wrong ones on
// either side.
TEST(TObjArray, OutOfBoundsIsAOneLineErrorOnStandardError)
{
   struct Case {
      const char *name;
      void (*action)(TObjArray &);
      const char *location;
      int index;
   };
   // Static, because the capture-free lambdas in the table could not reach a local object.
   static TNamed obj("x", "");
   const Case cases[] = {
      {"expand below bound", [](TObjArray &a) { a.AddAtAndExpand(&obj, 3); }, "AddAtAndExpand", 3},
      {"add past end", [](TObjArray &a) { a.AddAt(&obj, 9); }, "AddAt", 9},
      {"at below bound", [](TObjArray &a) { EXPECT_EQ(a.At(4), nullptr); }, "At", 4},
      {"at past end", [](TObjArray &a) { EXPECT_EQ(a.At(9), nullptr); }, "At", 9},
      {"remove past end", [](TObjArray &a) { EXPECT_EQ(a.RemoveAt(9), nullptr); }, "RemoveAt", 9},
   };
   for (const Case &c : cases) {
      TObjArray arr(4, 5);
      std::string err = Captured(c.action, arr);
      // The address differs from run to run, hence a pattern. regex_match must cover the whole
      // text, so a second message or a missing line end fails as well.
      std::regex expected("Error in <TObjArray::" + std::string(c.location) + ">: index " +
                          std::to_string(c.index) + " out of bounds \\(size: 4, this: 0x[0-9a-f]+\\)\n");
      EXPECT_TRUE(std::regex_match(err, expected)) << c.name << ": " << err;
      // A refused call stores nothing.
      EXPECT_EQ(arr.GetEntries(), 0) << c.name;
   }
}

TEST(TObjArray, RemoveLeavesAnEmptySlotThatWalksSkip)
{
   TObjArray arr;
   TNamed a("a", ""), b("b", ""), c("c", "");
   arr.Add(&a);
   arr.Add(&b);
   arr.Add(&c);
   EXPECT_EQ(arr.Remove(&b), &b);
   // The slot was emptied by the first call, so the second finds no match and returns null.
   EXPECT_EQ(arr.Remove(&b), nullptr);
   EXPECT_EQ(arr.GetEntries(), 2);
   // Removal does not move c down: it stays in slot 2, and the last used slot still gives 2 + 1 =
   // 3.
   EXPECT_EQ(arr.GetEntriesFast(), 3);
   EXPECT_EQ(Walk(arr, kIterForward), (std::vector<std::string>{"a", "c"}));
   EXPECT_EQ(Walk(arr, kIterBackward), (std::vector<std::string>{"c", "a"}));

   arr.Remove(&c);
   // Emptying slot 2 moves the last index back past the empty slot 1 to a in slot 0. Add then
   // writes just behind it, which puts c in slot 1.
   EXPECT_EQ(arr.GetLast(), 0);
   arr.Add(&c);
   EXPECT_EQ(arr.IndexOf(&c), 1);
}

TEST(TObjArray, IteratorRunsOutAndResets)
{
   // The objects sit in the first and last of the slots 2 to 5, so both directions have to cross
   // the gap and stop exactly at the bounds.
   TObjArray arr(4, 2);
   TNamed a("a", ""), b("b", "");
   arr.AddAt(&a, 2);
   arr.AddAt(&b, 5);
   std::unique_ptr<TIterator> it(arr.MakeIterator());
   EXPECT_EQ(it->Next(), &a);
   EXPECT_EQ(it->Next(), &b);
   EXPECT_EQ(it->Next(), nullptr);
   // Asking again after the end stays at the end; the walk does not start over without Reset.
   EXPECT_EQ(it->Next(), nullptr);
   it->Reset();
   EXPECT_EQ(it->Next(), &a);

   std::unique_ptr<TIterator> back(arr.MakeIterator(kIterBackward));
   EXPECT_EQ(back->Next(), &b);
   EXPECT_EQ(back->Next(), &a);
   EXPECT_EQ(back->Next(), nullptr);
   back->Reset();
   EXPECT_EQ(back->Next(), &b);
}

TEST(TObjArray, WalksFollowTheSlotsAsTheArrayChanges)
{
   TObjArray arr;
   TNamed a("a", ""), b("b", ""), c("c", "");
   arr.Add(&a);
   std::unique_ptr<TIterator> done(arr.MakeIterator());
   EXPECT_EQ(done->Next(), &a);
   EXPECT_EQ(done->Next(), nullptr);
   // A walk that ran out stays at the end of the slots; one still inside
   // them finds what is added behind it.
   std::unique_ptr<TIterator> running(arr.MakeIterator());
   EXPECT_EQ(running->Next(), &a);
   arr.Add(&b);
   // The new object is in slot 1, yet this iterator had already run out and does not pick it up.
   EXPECT_EQ(done->Next(), nullptr);
   EXPECT_EQ(running->Next(), &b);

   // Stored through a reference: the last slot is found again.
   arr[5] = &c;
   // A backward walk starts from the last used slot. The write to slot 5 went through a reference,
   // so the array has to look for that slot anew or the walk would start at b.
   std::unique_ptr<TIterator> back(arr.MakeIterator(kIterBackward));
   EXPECT_EQ(back->Next(), &c);
   // Continues from slot 1 and passes over the empty slots 2 to 4.
   EXPECT_EQ(running->Next(), &c);
   EXPECT_EQ(running->Next(), nullptr);
   EXPECT_EQ(arr.GetEntries(), 3);

   // Removing the last object, then adding in front, keeps the others counted.
   arr.Remove(&c);
   // AddFirst overwrites slot 0 and shifts nothing: a is replaced by c, and b remains in slot 1.
   arr.AddFirst(&c);
   EXPECT_EQ(arr.GetLast(), 1);
   EXPECT_EQ(Walk(arr, kIterForward), (std::vector<std::string>{"c", "b"}));
}

TEST(TObjArray, DeleteDeletesTheObjectsAndKeepsTheArray)
{
   Counted::fgAlive = 0;
   TObjArray arr;
   arr.Add(new Counted("a"));
   arr.Add(new Counted("b"));
   // Leaves slots 2 to 4 empty, so Delete has to get past a gap to reach c.
   arr.AddAt(new Counted("c"), 5);
   EXPECT_EQ(Counted::fgAlive, 3);
   arr.Delete();
   EXPECT_EQ(Counted::fgAlive, 0);
   EXPECT_EQ(arr.GetEntries(), 0);
   EXPECT_EQ(arr.GetLast(), -1);
   EXPECT_EQ(arr.Capacity(), 16);
}

TEST(TObjArray, DestructorLeavesObjectsUnlessOwner)
{
   Counted::fgAlive = 0;
   // Lives on the stack, so the array must not delete it; the count of 1 after the block shows
   // that it was left alone.
   Counted kept("kept");
   {
      TObjArray arr;
      arr.Add(&kept);
   }
   EXPECT_EQ(Counted::fgAlive, 1);
   {
      TObjArray owner;
      // Ownership turns the destructor into a deletion of the contents, which takes the count from
      // 2 back to 1.
      owner.SetOwner();
      owner.Add(new Counted("owned"));
      EXPECT_EQ(Counted::fgAlive, 2);
   }
   EXPECT_EQ(Counted::fgAlive, 1);
}
