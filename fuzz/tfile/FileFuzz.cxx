// Opens arbitrary bytes as a framework file, lists it, reads every key (every entry of a tree)
// and its StreamerInfo record, then updates it. Objects that come along through back pointers are not owned by
// the object read: run with -detect_leaks=0.
#include "TError.h"
#include "TFile.h"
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

// Reads every entry of a tree, its baskets one after the other (at most a few thousand).
void ReadEntries(TObject *obj)
{
   TTree *tree = dynamic_cast<TTree *>(obj);
   if (!tree) return;
   Long64_t n = std::min<Long64_t>(tree->GetEntries(), 5000);
   for (Long64_t e = 0; e < n; e++) tree->GetEntry(e);
   if (n > 0) tree->GetEntry(n / 2);
}

void ReadAll(TFile &file)
{
   TList *keys = file.GetListOfKeys();
   for (Int_t i = 0; i < keys->GetSize(); i++) {
      TObject *obj = ((TKey *)keys->At(i))->ReadObj();
      ReadEntries(obj);
      delete obj;
   }
   delete file.GetStreamerInfoList();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   gErrorIgnoreLevel = kFatal; // damaged input is expected: keep the error lines out of the log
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
