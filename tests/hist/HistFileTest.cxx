// Histograms in files: written with their StreamerInfo, read back equal, owned by directories,
// and refused when damaged.
#include "ScratchFolder.h"
#include "TDirectory.h"
#include "TFile.h"
#include "TH1.h"
#include "TH2.h"
#include "TKey.h"
#include "TList.h"
#include "TProfile.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Takes histograms through a file and back, and checks contents, statistics, type descriptions,
// ownership and the refusal of damaged records. The sample is built from fixed formulas, so a
// second call of MakeSample gives the expected values for what WriteSample put in the file. Files
// are closed before they are reopened for reading, mostly by leaving a block. Registration with
// directories is on when a test begins; a test that needs sole ownership turns it off, and
// TearDown restores it. The byte helpers of the fixture let the last test patch a good file in
// place.
class HistFile : public testing::Test {
protected:
   KaTesting::ScratchFolder fScratch{"hist"};
   std::string fPath;

   void SetUp() override { fPath = fScratch.File("h.root"); }
   void TearDown() override { TH1::AddDirectory(kTRUE); }

   std::vector<unsigned char> Bytes() const
   {
      std::ifstream in(fPath, std::ios::binary);
      return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }
   // Replaces the whole file, so no bytes of an earlier version remain after the new end.
   void Save(const std::vector<unsigned char> &bytes) const
   {
      std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
   }

};

// Compares exactly, without tolerance, because a trip through a file must not change a bit. The
// loop starts at cell 0 and so takes in underflow and overflow. A difference in the number of
// cells ends the comparison early, before the loop could index past the smaller histogram.
void ExpectSameHistogram(const TH1 &a, const TH1 &b)
{
   EXPECT_STREQ(a.ClassName(), b.ClassName());
   EXPECT_STREQ(a.GetName(), b.GetName());
   EXPECT_STREQ(a.GetTitle(), b.GetTitle());
   ASSERT_EQ(a.GetNcells(), b.GetNcells());
   EXPECT_EQ(a.GetEntries(), b.GetEntries());
   EXPECT_EQ(a.GetSumw2N(), b.GetSumw2N());
   for (int bin = 0; bin < a.GetNcells(); bin++) {
      EXPECT_EQ(a.GetBinContent(bin), b.GetBinContent(bin)) << bin;
      EXPECT_EQ(a.GetBinError(bin), b.GetBinError(bin)) << bin;
   }
   // Zeroed first, so that any slot GetStats leaves alone for a class with fewer sums compares
   // equal.
   double sa[TH1::kNstat] = {0}, sb[TH1::kNstat] = {0};
   a.GetStats(sa);
   b.GetStats(sb);
   for (int i = 0; i < TH1::kNstat; i++) EXPECT_EQ(sa[i], sb[i]) << i;
   const TAxis *axes[][2] = {{a.GetXaxis(), b.GetXaxis()}, {a.GetYaxis(), b.GetYaxis()}};
   for (auto &pair : axes) {
      EXPECT_EQ(pair[0]->GetNbins(), pair[1]->GetNbins());
      EXPECT_EQ(pair[0]->GetXmin(), pair[1]->GetXmin());
      EXPECT_EQ(pair[0]->GetXmax(), pair[1]->GetXmax());
      EXPECT_EQ(pair[0]->GetXbins()->GetSize(), pair[1]->GetXbins()->GetSize());
      EXPECT_STREQ(pair[0]->GetTitle(), pair[1]->GetTitle());
   }
}

// One of each class, filled with weights and without.
std::vector<std::unique_ptr<TH1>> MakeSample()
{
   // Registration is off while the sample is built, so that an open file does not also claim
   // objects the unique_ptrs will delete. The previous setting is restored, not simply switched
   // on, because callers may have turned it off themselves.
   Bool_t add = TH1::AddDirectoryStatus();
   TH1::AddDirectory(kFALSE);
   auto *h1f = new TH1F("h1f", "noise;ADC;channels", 20, -5, 5);
   auto *h1d = new TH1D("h1d", "weighted", 10, 0, 1);
   const double edges[] = {0, 1, 2, 4, 8};
   auto *h1i = new TH1I("h1i", "variable", 4, edges);
   auto *h2f = new TH2F("h2f", "hit map;x;y", 8, 0, 8, 4, 0, 4);
   auto *h2d = new TH2D("h2d", "weighted map", 3, 0, 3, 3, 0, 3);
   auto *prof = new TProfile("prof", "charge vs x;x;charge", 5, 0, 5);
   for (int i = 0; i < 200; i++) {
      // Sine and cosine in place of random numbers: every call yields the same fills.
      double u = std::sin(0.37 * i), v = std::cos(0.11 * i);
      h1f->Fill(5 * u);
      // x reaches from about -0.1 to 1.1 on an axis from 0 to 1, which puts weighted fills in both
      // outer cells too.
      h1d->Fill(0.5 + 0.6 * u, 1 + v * v);
      h1i->Fill(4 + 5 * u);
      h2f->Fill(4 + 4 * u, 2 + 2 * v);
      h2d->Fill(1.5 + 2 * u, 1.5 + 2 * v, 0.5 + i % 3);
      // Every fifth fill has weight 2, so the entries per bin differ from the plain number of
      // fills.
      prof->Fill(2.5 + 3 * u, 10 + v, i % 5 ? 1 : 2);
   }
   TH1::AddDirectory(add);
   std::vector<std::unique_ptr<TH1>> sample;
   for (TH1 *h : std::initializer_list<TH1 *>{h1f, h1d, h1i, h2f, h2d, prof}) sample.emplace_back(h);
   return sample;
}

// The sample made while the file is open, so that the file's Write() writes it.
void WriteSample(const char *path)
{
   TFile file(path, "RECREATE");
   // release() gives up the unique_ptr's hold as the file takes over; otherwise both would delete
   // the histogram.
   for (auto &h : MakeSample()) h.release()->SetDirectory(&file);
   file.Write();
   file.Close();
}

TEST_F(HistFile, EveryClassReadsBackEqual)
{
   WriteSample(fPath.c_str());
   TFile file(fPath.c_str());
   ASSERT_TRUE(file.IsOpen());
   ASSERT_EQ(file.GetListOfKeys()->GetSize(), 6);
   for (auto &made : MakeSample()) {
      TKey *key = file.GetKey(made->GetName());
      ASSERT_NE(key, nullptr) << made->GetName();
      EXPECT_STREQ(key->GetClassName(), made->ClassName());
      EXPECT_STREQ(key->GetTitle(), made->GetTitle());
      // Registration is on here, so the object read joins the file's list as well. Deleting it
      // through the unique_ptr takes it out again, and the later Get calls for the same name read
      // it afresh from its key.
      std::unique_ptr<TH1> read(dynamic_cast<TH1 *>(file.Get(made->GetName())));
      ASSERT_NE(read, nullptr) << made->GetName();
      ExpectSameHistogram(*made, *read);
      if (auto *p = dynamic_cast<TProfile *>(made.get())) {
         auto *q = dynamic_cast<TProfile *>(read.get());
         for (int bin = 0; bin < p->GetNcells(); bin++) EXPECT_EQ(p->GetBinEntries(bin), q->GetBinEntries(bin));
         EXPECT_EQ(p->GetMean(2), q->GetMean(2));
         // Five bins and the two outer cells.
         EXPECT_EQ(q->GetBinSumw2()->GetSize(), 7);
      }
   }
   std::unique_ptr<TH1> h1f(dynamic_cast<TH1 *>(file.Get("h1f")));
   EXPECT_EQ(h1f->GetSumw2N(), 0); // never asked for: stays empty in the file too
   EXPECT_STREQ(h1f->GetXaxis()->GetTitle(), "ADC");
   EXPECT_EQ(h1f->GetEntries(), 200);
   std::unique_ptr<TH1> h1i(dynamic_cast<TH1 *>(file.Get("h1i")));
   // Four variable bins need five edges.
   EXPECT_EQ(h1i->GetXaxis()->GetXbins()->GetSize(), 5);
}

TEST_F(HistFile, ValuesSurviveTheFileExactly)
{
   TH1::AddDirectory(kFALSE);
   TH2D made("m", "t;x;y", 5, 0, 5, 3, -1, 2);
   // x ends at 0.13 · 39 = 5.07, just past the axis, so one weighted fill goes to the overflow.
   // The steps have no exact binary form, so any rounding on the way through the file would show.
   for (int i = 0; i < 40; i++) made.Fill(0.13 * i, 0.07 * i - 1, 1 + 0.1 * i);
   {
      TFile file(fPath.c_str(), "RECREATE");
      // Goes to the file just opened, which is the current directory.
      made.Write();
   }
   TFile file(fPath.c_str());
   std::unique_ptr<TH1> read(dynamic_cast<TH1 *>(file.Get("m")));
   ASSERT_NE(read, nullptr);
   ExpectSameHistogram(made, *read);
   EXPECT_EQ(read->GetMean(2), made.GetMean(2));
   EXPECT_EQ(read->GetStdDev(1), made.GetStdDev(1));
}

// The records a reader needs, with the checksums the framework's own files carry.
TEST_F(HistFile, StreamerInfoRecordsCarryTheFrameworksChecksums)
{
   WriteSample(fPath.c_str());
   TFile file(fPath.c_str());
   // The list is the caller's to delete.
   std::unique_ptr<TList> infos(file.GetStreamerInfoList());
   ASSERT_NE(infos, nullptr);
   struct Expected {
      const char *name;
      int version;
      unsigned checksum;
   } expected[] = {{"TH1F", 3, 0xE2939644}, {"TH1D", 3, 0xF9B1569F}, {"TH1I", 3, 0x627564F6},
                   {"TH1", 8, 0x1C3740C4},  {"TH2", 5, 0x0182347F},  {"TH2F", 4, 0x689CC295},
                   {"TH2D", 4, 0x7FBA82F0}, {"TProfile", 7, 0x4BEDEE54}, {"TAxis", 10, 0x5A496E70},
                   {"TAttAxis", 4, 0x5C6FFF3E}, {"TAttLine", 2, 0x94074549}, {"TAttFill", 2, 0xFFD92A92},
                   {"TAttMarker", 2, 0x291D8BEC}, {"TNamed", 1, 0xDFB74A3C}};
   for (const Expected &e : expected) {
      auto *info = dynamic_cast<TStreamerInfo *>(infos->FindObject(e.name));
      ASSERT_NE(info, nullptr) << e.name;
      EXPECT_EQ(info->GetClassVersion(), e.version) << e.name;
      EXPECT_EQ(info->GetCheckSum(), e.checksum) << e.name;
      // The checksum is computed again from the elements read back, so a description whose
      // elements differ cannot pass on the strength of its stored number alone.
      EXPECT_EQ(info->ComputeCheckSum(), e.checksum) << e.name;
   }
   auto *th1 = dynamic_cast<TStreamerInfo *>(infos->FindObject("TH1"));
   ASSERT_EQ(th1->GetNelements(), 26);
   // An element of this kind describes an array whose length is held in another member; the name
   // of that member is its count name.
   auto *buffer = dynamic_cast<TStreamerBasicPointer *>(th1->GetElement(23));
   ASSERT_NE(buffer, nullptr);
   EXPECT_STREQ(buffer->GetCountName(), "fBufferSize");
   EXPECT_EQ(buffer->GetType(), 48);
   EXPECT_EQ(th1->GetElement(21)->GetType(), 63); // fFunctions, an inline list
}

TEST_F(HistFile, FileWriteWritesItsObjectsAndNeverItself)
{
   {
      TFile file(fPath.c_str(), "RECREATE");
      // Registered with the file on construction, and deleted by it on closing, so the test must
      // not delete it.
      auto *h = new TH1F("h", "t", 4, 0, 4);
      EXPECT_EQ(h->GetDirectory(), &file);
      EXPECT_EQ(file.FindObject("h"), h);
      h->Fill(1);
      EXPECT_GT(file.Write(), 0);
   }
   TFile file(fPath.c_str());
   TList *keys = file.GetListOfKeys();
   // The file is a named object in the current directory too; had it written itself there would be
   // a second key.
   ASSERT_EQ(keys->GetSize(), 1);
   EXPECT_STREQ(static_cast<TKey *>(keys->At(0))->GetClassName(), "TH1F");
}

TEST_F(HistFile, DirectoryOwnsHistogramsUnlessTurnedOff)
{
   // On the heap, so that the test chooses the moment at which the file and what it owns go away.
   TFile *file = new TFile(fPath.c_str(), "RECREATE");
   auto *owned = new TH1D("owned", "t", 2, 0, 1);
   TH1::AddDirectory(kFALSE);
   auto *free = new TH1D("free", "t", 2, 0, 1);
   TH1::AddDirectory(kTRUE);
   EXPECT_EQ(owned->GetDirectory(), file);
   EXPECT_EQ(free->GetDirectory(), nullptr);
   EXPECT_EQ(file->GetList()->GetSize(), 1);
   // A histogram deleted by its user leaves the directory.
   auto *gone = new TH1D("gone", "t", 2, 0, 1);
   delete gone;
   EXPECT_EQ(file->GetList()->GetSize(), 1);
   file->Write();
   delete file; // closing deletes "owned"; "free" stays the caller's
   // Reading from the histogram after the file is gone shows that the file did not delete it.
   EXPECT_EQ(free->GetBinContent(1), 0);
   delete free;
   // Read back, a histogram belongs to the file it came from.
   TFile in(fPath.c_str());
   // Belongs to the file, so it is not deleted here.
   TObject *read = in.Get("owned");
   ASSERT_NE(read, nullptr);
   EXPECT_EQ(in.FindObject("owned"), read);
   // It was in no directory when the file was written, so it has no key.
   EXPECT_EQ(in.Get("free"), nullptr);
}

// Damaged records: one message, no object, no access outside the arrays.
TEST_F(HistFile, DamagedHistogramsAreRefused)
{
   {
      TH1::AddDirectory(kFALSE);
      TFile file(fPath.c_str(), "RECREATE");
      TH1F h("h1", "a TH1F", 10, 0, 10);
      h.Fill(3);
      h.Write();
   }
   const std::vector<unsigned char> good = Bytes();
   TFile probe(fPath.c_str());
   TKey *key = probe.GetKey("h1");
   ASSERT_NE(key, nullptr);
   // The object's bytes follow the key's header, which starts at the seek position.
   const size_t data = (size_t)key->GetSeekKey() + key->GetKeylen();
   probe.Close();
   // Overwrites four bytes, most significant first, as numbers are stored in the file. at() throws
   // if an offset lies outside the file, so a wrong position cannot write past the vector.
   auto putU32 = [](std::vector<unsigned char> &b, size_t pos, uint32_t v) {
      for (int i = 0; i < 4; i++) b.at(pos + i) = (unsigned char)(v >> (24 - 8 * i));
   };
   // Offsets from the data start, as in the annotated example of the format notes.
   const size_t ncells = data + 74, xaxisNbins = data + 78 + 6 + 23 + 40, xmin = xaxisNbins + 4,
                arrayLength = data + 528, xaxisLabels = data + 78 + 105;
   // One row per damaged word: where it is, what it becomes, and a part of the message expected.
   // An empty message is found in any text, so for that row only the general "Error in <" is
   // required.
   struct Damage {
      const char *what;
      size_t pos;
      uint32_t value;
      const char *message;
   } damages[] = {
      {"cells disagree with the axis", ncells, 13, "has 13 cells but its axes give 12"},
      {"axis without bins", xaxisNbins, 0, "axis xaxis has 0 bins"},
      {"axis with negative bins", xaxisNbins, 0xFFFFFFFF, "axis xaxis has -1 bins"},
      {"NaN lower edge", xmin, 0x7FF80000, "axis xaxis has the limits [nan, 10]"},
      {"array shorter than the cells", arrayLength, 5, ""},
      {"array longer than the record", arrayLength, 1000000, "does not fit"},
      // The x axis' list of labels given as a reference to the histogram being read.
      {"axis labels that are the histogram itself", xaxisLabels, 1, "owned twice"},
   };
   for (const Damage &d : damages) {
      // Starts from the good bytes again, so that damages do not pile up.
      std::vector<unsigned char> bad = good;
      putU32(bad, d.pos, d.value);
      // The edge is an eight-byte double: 0x7FF80000 fills its upper half, and clearing the lower
      // half completes the quiet NaN.
      if (d.pos == xmin) putU32(bad, d.pos + 4, 0);
      Save(bad);
      // Capturing starts before the file is opened, so a complaint made on opening is seen as well
      // as one made by Get.
      testing::internal::CaptureStderr();
      TFile file(fPath.c_str());
      TObject *obj = file.Get("h1");
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(obj, nullptr) << d.what;
      // Does nothing for the expected null, and avoids a leak if a damaged record was accepted
      // after all.
      delete obj;
      EXPECT_NE(err.find("Error in <"), std::string::npos) << d.what << ": " << err;
      EXPECT_NE(err.find(d.message), std::string::npos) << d.what << ": " << err;
   }
}

} // namespace
