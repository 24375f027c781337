// Opens arbitrary bytes as a framework file, lists it, reads every key (every entry of a tree)
// and its StreamerInfo record, then updates it. Everything read is deleted, also what came
// along through back pointers, so that the target runs with leak detection.
#include "TBufferFile.h"
#include "TClass.h"
#include "TError.h"
#include "TFile.h"
#include "TH1.h"
#include "TH2.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"
#include "TTree.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string gPath;

bool Save(const uint8_t *data, size_t size)
{
   FILE *out = std::fopen(gPath.c_str(), "wb");
   if (!out) return false;
   bool ok = std::fwrite(data, 1, size, out) == size;
   return std::fclose(out) == 0 && ok;
}

// A histogram read is used as a program would: every cell, the statistics, a fill, a copy.
void Use(TH1 &h)
{
   double sum = 0, stats[TH1::kNstat] = {0};
   for (Int_t bin = -1; bin <= h.GetNcells(); bin++) sum += h.GetBinContent(bin) + h.GetBinError(bin);
   h.GetStats(stats);
   sum += h.GetMean() + h.GetStdDev(2) + h.Integral() + h.GetMaximum() + h.GetMinimum() + h.GetMaximumBin();
   h.Fill(0.5);
   h.Fill(0.5, 2.0);
   if (auto *h2 = dynamic_cast<TH2 *>(&h)) h2->Fill(0.5, 0.5, 2.0);
   delete h.Clone("copy");
   h.Add(&h);
   h.Scale(0.5);
   if (sum == 1234.5) std::fputc('.', stderr); // keeps the reads from being optimised away
}

// Reads every entry of a tree, its baskets one after the other (at most a few thousand).
void ReadEntries(TObject *obj)
{
   TTree *tree = dynamic_cast<TTree *>(obj);
   if (!tree) return;
   Long64_t n = std::min<Long64_t>(tree->GetEntries(), 5000);
   for (Long64_t e = 0; e < n; e++) tree->GetEntry(e);
   if (n > 0) tree->GetEntry(n / 2);
}

// Reads the key's object as TKey::ReadObj does, into a buffer of its own, and deletes all
// that was read. An object that came alone (nothing reached only through back pointers,
// which TKey::ReadObj leaves to the caller) is then read again with TKey::ReadObj.
void ReadKey(TFile &file, TKey *key)
{
   std::vector<char> record;
   TClass *cl = TClass::GetClass(key->GetClassName());
   if (!key->ReadRecord(record) || !cl) return;
   TObject *obj = cl->New();
   if (!obj) return;
   TBufferFile b(TBuffer::kRead, (Int_t)record.size(), record.data(), kFALSE);
   b.SetBufferOffset(key->GetKeylen());
   b.MapObject(obj);
   TDirectory *previous = gDirectory;
   gDirectory = &file;
   obj->Streamer(b);
   gDirectory = previous;
   const bool alone = !b.IsBad() && b.GetUnclaimedObjects().empty();
   b.DeleteObjectsRead();
   if (!alone) return;
   TObject *again = key->ReadObj();
   if (auto *h = dynamic_cast<TH1 *>(again)) Use(*h);
   ReadEntries(again);
   delete again;
}

void ReadAll(TFile &file)
{
   TList *keys = file.GetListOfKeys();
   for (Int_t i = 0; i < keys->GetSize(); i++) ReadKey(file, (TKey *)keys->At(i));
   delete file.GetStreamerInfoList();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   gErrorIgnoreLevel = kFatal; // damaged input is expected: keep the error lines out of the log
   TH1::AddDirectory(kFALSE);  // histograms read stay the fuzzer's
   // In memory where there is such a folder: the update step syncs the file on every input.
   std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
   gPath = folder + "/norrik-fuzz-tfile-" + std::to_string(getpid()) + ".root";
   std::atexit([] { std::remove(gPath.c_str()); });
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   if (!Save(data, size)) return 0;
   {
      TFile file(gPath.c_str());
      if (!file.IsOpen()) return 0;
      std::FILE *saved = stdout;
      stdout = std::fopen("/dev/null", "w");
      file.ls();
      std::fclose(stdout);
      stdout = saved;
      ReadAll(file);
   }
   {
      TFile file(gPath.c_str(), "UPDATE");
      if (!file.IsOpen()) return 0;
      TNamed("added", "by the fuzzer").Write();
   }
   TFile file(gPath.c_str());
   if (file.IsOpen()) ReadAll(file);
   return 0;
}
