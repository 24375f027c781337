// A tree of one Int_t and a Float_t array of on average 6 values counted by an Int_t (BenchEntry), written
// and read back through GetEntry, against fwrite and fread of the same bytes in the same run;
// then the peak resident size of a child writing and reading 100 thousand and `entries` entries.
//   bench_tree [entries (10000000)] [folder (/dev/shm, else /tmp)]
// Targets: tree write >= 30% of the fwrite throughput, GetEntry >= 30% of fread, and a peak
// resident size within 20% from 100 thousand entries to `entries`.
#include "BenchEntry.h"
#include "TFile.h"
#include "TTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SyncAndClose(FILE *f)
{
   std::fflush(f);
   ::fsync(fileno(f)); // the framework file is synced on Close too
   std::fclose(f);
}

double PlainWrite(const std::string &path, Long64_t entries, long long &bytes)
{
   BenchEntry x;
   auto start = std::chrono::steady_clock::now();
   FILE *f = std::fopen(path.c_str(), "wb");
   bytes = 0;
   for (Long64_t e = 0; e < entries; e++) {
      x.Make(e);
      std::fwrite(&x.i, sizeof(Int_t), 1, f);
      std::fwrite(&x.n, sizeof(Int_t), 1, f);
      std::fwrite(x.v, sizeof(Float_t), x.n, f);
      bytes += 8 + 4LL * x.n;
   }
   SyncAndClose(f);
   return Seconds(start);
}

double PlainRead(const std::string &path, Long64_t entries, double &sum)
{
   BenchEntry x;
   auto start = std::chrono::steady_clock::now();
   FILE *f = std::fopen(path.c_str(), "rb");
   sum = 0;
   for (Long64_t e = 0; e < entries; e++) {
      if (std::fread(&x.i, sizeof(Int_t), 1, f) != 1 || std::fread(&x.n, sizeof(Int_t), 1, f) != 1) break;
      if (x.n < 0 || x.n > BenchEntry::kMaxValues || std::fread(x.v, sizeof(Float_t), x.n, f) != (size_t)x.n) break;
      sum += x.i + (x.n ? x.v[x.n - 1] : 0);
   }
   std::fclose(f);
   return Seconds(start);
}

double TreeWrite(const std::string &path, Long64_t entries)
{
   BenchEntry x;
   auto start = std::chrono::steady_clock::now();
   TFile file(path.c_str(), "RECREATE");
   TTree tree("t", "bench");
   x.Branch(tree);
   for (Long64_t e = 0; e < entries; e++) {
      x.Make(e);
      tree.Fill();
   }
   tree.Write();
   file.Close();
   return Seconds(start);
}

double TreeRead(const std::string &path, double &sum)
{
   BenchEntry x;
   auto start = std::chrono::steady_clock::now();
   TFile file(path.c_str());
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   sum = 0;
   if (!tree) return -1;
   x.SetAddresses(*tree);
   Long64_t entries = tree->GetEntries();
   for (Long64_t e = 0; e < entries; e++) {
      if (tree->GetEntry(e) < 0) return -1;
      sum += x.i + (x.n ? x.v[x.n - 1] : 0);
   }
   return Seconds(start);
}

// Peak resident size (KiB) of a child that writes and reads a tree of `entries` entries.
long PeakResident(const std::string &path, Long64_t entries)
{
   pid_t pid = fork();
   if (pid == 0) {
      double sum = 0;
      TreeWrite(path, entries);
      TreeRead(path, sum);
      std::remove(path.c_str());
      _exit(sum >= 0 ? 0 : 1);
   }
   int status = 0;
   struct rusage usage {};
   if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || status != 0) return -1;
   return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
   Long64_t entries = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 10000000LL;
   std::string folder = argc > 2 ? argv[2] : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
   std::string base = folder + "/bench_tree_" + std::to_string(getpid());
   std::string plain = base + ".bin", treeFile = base + ".root";

   long long bytes = 0;
   double plainSum = 0, treeSum = 0;
   double tPlainWrite = PlainWrite(plain, entries, bytes);
   double tTreeWrite = TreeWrite(treeFile, entries);
   double tPlainRead = PlainRead(plain, entries, plainSum);
   double tTreeRead = TreeRead(treeFile, treeSum);
   std::remove(plain.c_str());
   std::remove(treeFile.c_str());
   if (tTreeRead < 0 || plainSum != treeSum) {
      std::fprintf(stderr, "bench_tree: the tree did not read back as written\n");
      return 1;
   }
   std::printf("%lld entries, %lld bytes of values\n", entries, bytes);
   std::printf("write: fwrite %.3f s, tree %.3f s: tree at %.0f%% of the fwrite throughput (target >= 30%%)\n",
               tPlainWrite, tTreeWrite, 100 * tPlainWrite / tTreeWrite);
   std::printf("read:  fread %.3f s, GetEntry %.3f s: tree at %.0f%% of the fread throughput (target >= 30%%)\n",
               tPlainRead, tTreeRead, 100 * tPlainRead / tTreeRead);
   long small = PeakResident(treeFile, std::min<Long64_t>(100000, entries));
   long large = PeakResident(treeFile, entries);
   std::printf("peak resident size: %ld KiB for %lld entries, %ld KiB for %lld: ratio %.2f (target <= 1.20)\n", small,
               std::min<Long64_t>(100000, entries), large, entries, small > 0 ? (double)large / small : 0.0);
   return 0;
}
