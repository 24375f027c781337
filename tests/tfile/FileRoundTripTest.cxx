// Objects written under keys and read back; cycles, modes, listing and the current directory.
#include "FileFixture.h"

#include "TDirectory.h"
#include "TFile.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"
#include "TObjArray.h"

#include <memory>
#include <sys/wait.h>

namespace {

class FileRoundTrip : public FileFixture {};

// Joins name, cycle and a trailing space for each key in list order, so a single string comparison
// checks the names, the cycles and their order.
std::string KeyNames(TFile &file)
{
   std::string names;
   TList *keys = file.GetListOfKeys();
   for (Int_t i = 0; i < keys->GetSize(); i++) {
      TKey *key = (TKey *)keys->At(i);
      names += std::string(key->GetName()) + ";" + std::to_string(key->GetCycle()) + " ";
   }
   return names;
}

} // namespace

TEST_F(FileRoundTrip, ObjectArrayComesBackWithSharedAndEmptySlots)
{
   {
      // The inner scope destroys the file, which closes it, before the same name is opened for
      // reading.
      TFile file("a.root", "RECREATE");
      TObjArray array;
      TNamed *first = new TNamed("first", "one");
      array.Add(first);
      // The same pointer goes in twice, so that reading must give one shared object and not two
      // equal copies.
      array.Add(first);
      // Adding at index 3 skips slot 2, which gives four slots with a hole in the third.
      array.AddAt(new TNamed("third", "three"), 3);
      EXPECT_GT(file.WriteTObject(&array, "array"), 0);
      // The array does not delete its elements, so the test does; first sits in two slots but is
      // deleted once.
      delete array.At(3);
      delete first;
   }
   TFile file("a.root");
   std::unique_ptr<TObjArray> array(dynamic_cast<TObjArray *>(file.Get("array")));
   ASSERT_NE(array, nullptr);
   ASSERT_EQ(array->GetEntriesFast(), 4);
   EXPECT_STREQ(array->At(0)->GetTitle(), "one");
   EXPECT_EQ(array->At(0), array->At(1));
   EXPECT_EQ(array->At(2), nullptr);
   EXPECT_STREQ(array->At(3)->GetName(), "third");
   // Slots 0 and 1 hold the same object, so only one of them is deleted; the unique_ptr frees the
   // array alone.
   delete array->At(0);
   delete array->At(3);
}

TEST_F(FileRoundTrip, CyclesCountUpAndGetFindsEachOne)
{
   {
      TFile file("c.root", "RECREATE");
      for (const char *title : {"one", "two", "three"}) {
         TNamed named("obj", title);
         named.Write();
      }
      TNamed other("other", "x");
      other.Write();
      // Within a name the newest cycle comes first, while names stay in the order they were first
      // written.
      EXPECT_EQ(KeyNames(file), "obj;3 obj;2 obj;1 other;1 ");
   }
   TFile file("c.root");
   // The same order must come back from the keys list read from disk, not just from the one built
   // in memory.
   EXPECT_EQ(KeyNames(file), "obj;3 obj;2 obj;1 other;1 ");
   struct Case {
      const char *namecycle;
      const char *title;
   };
   // A bare name means the highest cycle, so "obj" gives "three", while "obj;1" still reaches the
   // oldest.
   for (const Case &c : {Case{"obj", "three"}, Case{"obj;1", "one"}, Case{"obj;2", "two"}, Case{"other", "x"}}) {
      std::unique_ptr<TObject> obj(file.Get(c.namecycle));
      ASSERT_NE(obj, nullptr) << c.namecycle;
      EXPECT_STREQ(obj->GetTitle(), c.title) << c.namecycle;
   }
   EXPECT_EQ(file.Get("obj;4"), nullptr);
   EXPECT_EQ(file.Get("missing"), nullptr);
}

// As the framework: kOverwrite replaces the newest cycle, which keeps its number;
// kWriteDelete writes a new cycle and deletes the one that was the newest.
TEST_F(FileRoundTrip, OverwriteAndWriteDeleteReplaceOnlyTheNewestCycle)
{
   {
      TFile file("o.root", "RECREATE");
      TNamed("obj", "first").Write();
      TNamed("obj", "second").Write();
      // Cycle 2 is the newest here, so it is the one replaced; cycle 1 is left alone and no cycle
      // 3 appears.
      TNamed("obj", "overwritten").Write(nullptr, TObject::kOverwrite);
      EXPECT_EQ(KeyNames(file), "obj;2 obj;1 ");
      TNamed("obj", "third").Write();
      // "third" has taken cycle 3, so this write gets 4 and then cycle 3 goes, which leaves 4, 2
      // and 1.
      TNamed("obj", "fourth").Write(nullptr, TObject::kWriteDelete);
      EXPECT_EQ(KeyNames(file), "obj;4 obj;2 obj;1 ");
      TNamed("single", "only").Write(nullptr, TObject::kOverwrite);
      // Overwriting a name that has one key keeps it at cycle 1, with the later title.
      TNamed("single", "again").Write(nullptr, TObject::kOverwrite);
   }
   TFile file("o.root");
   EXPECT_EQ(KeyNames(file), "obj;4 obj;2 obj;1 single;1 ");
   for (auto [namecycle, title] : {std::pair<const char *, const char *>{"obj;1", "first"}, {"obj;2", "overwritten"},
                                   {"obj;4", "fourth"}, {"obj", "fourth"}, {"single", "again"}}) {
      std::unique_ptr<TObject> obj(file.Get(namecycle));
      ASSERT_NE(obj, nullptr) << namecycle;
      EXPECT_STREQ(obj->GetTitle(), title) << namecycle;
   }
}

// A collection is written one key per element, unless kSingleKey asks for one key.
TEST_F(FileRoundTrip, CollectionsWriteTheirElementsUnlessAskedForASingleKey)
{
   TFile file("k.root", "RECREATE");
   TNamed a("a", "x"), b("b", "y");
   TObjArray array;
   array.Add(&a);
   array.Add(&b);
   // This makes the keys a;1 and b;1 under the elements' own names, and none for the array itself.
   EXPECT_GT(array.Write(), 0);
   EXPECT_GT(array.Write("both", TObject::kSingleKey), 0);
   EXPECT_EQ(KeyNames(file), "a;1 b;1 both;1 ");
}

TEST_F(FileRoundTrip, UpdateAppendsToTheKeysAndKeepsTheOldOnes)
{
   {
      TFile file("u.root", "RECREATE");
      TNamed("a", "first").Write();
   }
   {
      TFile file("u.root", "UPDATE");
      ASSERT_TRUE(file.IsOpen());
      // The keys already in the file count when the cycle is chosen, so this "a" becomes cycle 2
      // beside the old cycle 1.
      TNamed("a", "second").Write();
      TNamed("b", "third").Write();
   }
   TFile file("u.root");
   EXPECT_EQ(KeyNames(file), "a;2 a;1 b;1 ");
   std::unique_ptr<TObject> a1(file.Get("a;1")), b(file.Get("b"));
   ASSERT_NE(a1, nullptr);
   ASSERT_NE(b, nullptr);
   EXPECT_STREQ(a1->GetTitle(), "first");
   EXPECT_STREQ(b->GetTitle(), "third");
   std::unique_ptr<TList> infos(file.GetStreamerInfoList());
   ASSERT_NE(infos, nullptr);
   // Both sessions wrote the same class, yet the list still has two entries, as after a single
   // session: the update does not add a class twice.
   EXPECT_EQ(infos->GetSize(), 2);
   // The old bookkeeping records are listed as free space.
   EXPECT_GT(file.GetNfree(), 1);
}

TEST_F(FileRoundTrip, WriteGoesToTheCurrentFileOnlyWhileOneIsOpen)
{
   TNamed named("n", "t");
   {
      TFile file("g.root", "RECREATE");
      EXPECT_EQ(gFile, &file);
      EXPECT_EQ(gDirectory, &file);
      EXPECT_GT(named.Write(), 0);
   }
   // Destroying the file must reset both globals, or the next Write would go through a pointer to
   // a dead object.
   EXPECT_EQ(gFile, nullptr);
   EXPECT_EQ(gDirectory, nullptr);
   testing::internal::CaptureStderr();
   // With no file open, Write returns 0 bytes and reports the object's name on stderr.
   EXPECT_EQ(named.Write(), 0);
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Error in <TNamed::Write>: No current directory (no file open): the object (n) has not been written.\n");
}

TEST_F(FileRoundTrip, ReadOnlyFileRefusesWrites)
{
   { TFile file("r.root", "RECREATE"); }
   // Without an option the file opens for reading only.
   TFile file("r.root");
   TNamed named("n", "t");
   testing::internal::CaptureStderr();
   EXPECT_EQ(file.WriteTObject(&named), 0);
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in <TFile::WriteTObject>: Directory r.root is not writable\n");
}

TEST_F(FileRoundTrip, OpenModesReportAsTheFrameworkDoes)
{
   { TFile file("exists.root", "RECREATE"); }
   struct Case {
      const char *name;
      const char *option;
      const char *error;
   };
   const Case cases[] = {
      {"missing.root", "READ", "Error in <TFile::TFile>: file missing.root does not exist\n"},
      {"missing.root", "", "Error in <TFile::TFile>: file missing.root does not exist\n"},
      {"exists.root", "NEW", "Error in <TFile::TFile>: file exists.root already exists\n"},
      {"exists.root", "CREATE", "Error in <TFile::TFile>: file exists.root already exists\n"},
   };
   // The constructor cannot return a failure, so each case must leave a zombie object that is not
   // open, after printing exactly one message. The empty option behaves as READ.
   for (const Case &c : cases) {
      testing::internal::CaptureStderr();
      TFile file(c.name, c.option);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.name << " " << c.option;
      EXPECT_TRUE(file.IsZombie());
      EXPECT_FALSE(file.IsOpen());
   }
   // Open hands back a null pointer on failure, where the constructor leaves a zombie.
   EXPECT_EQ(TFile::Open("missing.root"), nullptr);
   testing::internal::CaptureStderr();
   // UPDATE creates a file that does not exist, and does so without a message.
   TFile created("new.root", "UPDATE");
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
   EXPECT_TRUE(created.IsOpen());
}

TEST_F(FileRoundTrip, ListingShowsTheFileAndItsKeys)
{
   {
      TFile file("l.root", "RECREATE", "a title");
      TNamed("first", "t1").Write();
      TObjArray array;
      // The array is empty, so writing it element by element would make no key; kSingleKey gives
      // the listing something to show. Its title is empty, hence the bare tab that ends its line
      // below.
      array.Write("list", TObject::kSingleKey);
   }
   TFile file("l.root");
   testing::internal::CaptureStdout();
   file.ls();
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "TFile**\t\tl.root\ta title\n"
                                                      " TFile*\t\tl.root\ta title\n"
                                                      "  KEY: TNamed\tfirst;1\tt1\n"
                                                      "  KEY: TObjArray\tlist;1\t\n");
}

TEST_F(FileRoundTrip, FileAppearsOnlyWhenClosed)
{
   // Made with new so that delete closes the file at a chosen point and the folder can be
   // inspected before and after.
   TFile *file = new TFile("late.root", "RECREATE");
   TNamed("n", "t").Write();
   EXPECT_FALSE(Exists("late.root"));
   // Until then the data goes to a hidden file whose header does not describe a file.
   std::vector<std::string> entries = Entries();
   // The single entry is the partial file, since late.root has just been shown not to exist.
   ASSERT_EQ(entries.size(), 1u);
   std::vector<unsigned char> partial = Bytes(entries[0]);
   ASSERT_GE(partial.size(), 4u);
   EXPECT_NE(std::string(partial.begin(), partial.begin() + 4), "root");
   delete file;
   EXPECT_TRUE(Exists("late.root"));
   // The partial file must be gone too: closing leaves the final name and nothing else.
   EXPECT_EQ(Entries(), std::vector<std::string>{"late.root"});
}

TEST_F(FileRoundTrip, ExitBeforeCloseLeavesNoFile)
{
   // The exit has to happen in a child process, so that the parent survives to look at the folder.
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if (child == 0) {
      static TFile *unfinished = new TFile("gone.root", "RECREATE"); // never closed
      ASSERT_TRUE(unfinished->IsOpen());
      TNamed("n", "t").Write();
      // std::exit runs exit handlers but destroys neither the locals nor the heap object, so the
      // file is never closed by a destructor.
      std::exit(3);
   }
   int status = 0;
   waitpid(child, &status, 0);
   // Status 3 shows that the child got as far as its std::exit and did not stop earlier.
   EXPECT_EQ(WEXITSTATUS(status), 3);
   // Neither gone.root nor the hidden partial file may remain.
   EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(FileRoundTrip, NewFileDoesNotReplaceOneMadeWhileItWasWritten)
{
   // Both NEW opens succeed, because the name is free until one of the files is closed. The inner
   // file closes first and takes it.
   TFile *file = new TFile("race.root", "NEW");
   ASSERT_TRUE(file->IsOpen());
   TNamed("mine", "t").Write();
   {
      TFile other("race.root", "NEW");
      // The file opened last is the current one, so this object goes to other and not to the outer
      // file.
      TNamed("theirs", "t").Write();
   }
   testing::internal::CaptureStderr();
   // Closing finds the name taken; it must report this and leave the other file's contents in
   // place.
   delete file;
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Error in <TFile::Close>: file race.root already exists: the new file has not been created\n");
   TFile kept("race.root");
   EXPECT_NE(kept.GetKey("theirs"), nullptr);
   // The refused file's partial data is removed as well.
   EXPECT_EQ(Entries(), std::vector<std::string>{"race.root"});
}

TEST_F(FileRoundTrip, RecreateKeepsTheOldFileUntilClose)
{
   {
      TFile file("keep.root", "RECREATE");
      TNamed("old", "t").Write();
   }
   TFile *file = new TFile("keep.root", "RECREATE");
   TNamed("new", "t").Write();
   {
      // While the replacement is still being written, the name must lead to the old contents.
      TFile old("keep.root");
      EXPECT_NE(old.GetKey("old"), nullptr);
   }
   delete file;
   TFile replaced("keep.root");
   EXPECT_EQ(replaced.GetKey("old"), nullptr);
   EXPECT_NE(replaced.GetKey("new"), nullptr);
}

TEST_F(FileRoundTrip, UpdateNotClosedLeavesTheFileAsItWas)
{
   {
      TFile file("inter.root", "RECREATE");
      TNamed("a", "t").Write();
   }
   // A snapshot of the closed file, to compare with what the child leaves behind.
   std::vector<unsigned char> before = Bytes("inter.root");
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if (child == 0) {
      // Appends, then dies before Close.
      new TFile("inter.root", "UPDATE");
      TNamed("b", "t").Write();
      // Unlike std::exit, _exit skips the exit handlers too, so nothing gets a chance to finish or
      // tidy the file.
      _exit(0);
   }
   int status = 0;
   waitpid(child, &status, 0);
   std::vector<unsigned char> after = Bytes("inter.root");
   // The file must have grown, which shows that the child's data did reach the disk and that the
   // next checks test something.
   ASSERT_GT(after.size(), before.size());
   // All the old bytes, header included, are unchanged. New data was only added after them, so the
   // header still leads to the old keys list, which has "a" but not "b".
   EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
   TFile file("inter.root");
   ASSERT_TRUE(file.IsOpen());
   EXPECT_NE(file.GetKey("a"), nullptr);
   EXPECT_EQ(file.GetKey("b"), nullptr);
}

TEST_F(FileRoundTrip, LargeFileFormBeyondTwoGigabytes)
{
   // Above 2147483647, the largest signed 32-bit value, so positions from here on need 64 bits.
   const Long64_t far = 3000000000LL;
   {
      TFile file("big.root", "RECREATE");
      TNamed("near", "t").Write();
      file.SetEND(far); // leaves a hole: the file stays sparse
      TNamed("far", "t").Write();
   }
   // Only the first 100 bytes are read, since Bytes would load about 3 GB into memory.
   std::vector<unsigned char> head(100);
   {
      std::ifstream in("big.root", std::ios::binary);
      in.read(reinterpret_cast<char *>(head.data()), 100);
   }
   // Adding 1000000 to the version marks a header with 8-byte positions. fEND and fSeekFree each
   // grow by 4 bytes, which moves fUnits from byte 32 to byte 40.
   EXPECT_EQ(U32(head, 4), (uint32_t)TFile::kFileVersion + 1000000u);
   EXPECT_EQ(head[40], 8); // fUnits
   TFile file("big.root");
   ASSERT_TRUE(file.IsOpen());
   EXPECT_GT(file.GetEND(), far);
   TKey *key = file.GetKey("far");
   ASSERT_NE(key, nullptr);
   // The wide form is chosen key by key: the one at 3000000000 has version 4 + 1000, while "near",
   // at a low position, keeps version 4.
   EXPECT_EQ(key->GetVersion(), 1004);
   EXPECT_EQ(key->GetSeekKey(), far);
   EXPECT_EQ(file.GetKey("near")->GetVersion(), 4);
   std::unique_ptr<TObject> near(file.Get("near")), farObj(file.Get("far"));
   ASSERT_NE(farObj, nullptr);
   EXPECT_STREQ(farObj->GetName(), "far");
   ASSERT_NE(near, nullptr);
}
