// Writes the sample tree for the JSROOT check, and every value of it as JSON:
//   jsroot_tree_writer <file.root> <expected.json> <compression setting> <entries>
// 64-bit integers are written as strings, since JSON numbers cannot hold them all.
#include "TFile.h"
#include "TTree.h"
#include "TreeSample.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Fills a tree with generated entries and collects the same values as JSON text, one growing
// string per leaf. Each pass of main copies an entry into the one object the branches were set up
// on, fills the tree and appends the formatted values to their columns. The Number overloads
// choose the text form by type, and Array joins them for leaves with several values. The JSON is
// written after the ROOT file is closed.
struct Column {
   std::string name;
   std::string json;
};

template <typename T> std::string Number(T v) { return std::to_string(v); }
// Nine significant digits are enough to bring a float back unchanged, and a double needs 17. The
// general template would give six decimals and lose small values.
std::string Number(Float_t v)
{
   char s[32];
   std::snprintf(s, sizeof(s), "%.9g", v);
   return s;
}
std::string Number(Double_t v)
{
   char s[32];
   std::snprintf(s, sizeof(s), "%.17g", v);
   return s;
}
std::string Number(Long64_t v) { return "\"" + std::to_string(v) + "\""; }
std::string Number(ULong64_t v) { return "\"" + std::to_string(v) + "\""; }

// A length of zero gives "[]", so an entry without elements still takes its place in the column.
template <typename T> std::string Array(const T *p, Int_t n)
{
   std::string s = "[";
   for (Int_t i = 0; i < n; i++) s += (i ? "," : "") + Number(p[i]);
   return s + "]";
}

} // namespace

int main(int argc, char **argv)
{
   if (argc != 5) {
      std::fprintf(stderr, "usage: %s file.root expected.json compression entries\n", argv[0]);
      return 2;
   }
   Long64_t entries = std::atoll(argv[4]);
   TFile file(argv[1], "RECREATE");
   if (!file.IsOpen()) return 1;
   file.SetCompressionSettings(std::atoi(argv[3]));
   TTree tree("t", "every leaf type");
   SampleEntry x;
   SampleBranches(tree, x, 2000);
   // The order of these names must match the order of values in the loop below, since the two are
   // paired by index alone.
   std::vector<Column> columns = {{"o", ""}, {"b", ""}, {"ub", ""}, {"s", ""}, {"us", ""}, {"i", ""},
                                  {"ui", ""}, {"l", ""}, {"ul", ""}, {"f", ""}, {"d", ""}, {"a", ""},
                                  {"n", ""}, {"v", ""}, {"w", ""}, {"k", ""}};
   for (Long64_t e = 0; e < entries; e++) {
      // Assigning into x keeps its address, which the branches were given.
      x = SampleExpected(e);
      if (tree.Fill() < 0) return 1;
      const std::string values[] = {Number((Int_t)x.o), Number((Int_t)x.b), Number((Int_t)x.ub), Number(x.s),
                                    Number(x.us), Number(x.i), Number(x.ui), Number(x.l), Number(x.ul),
                                    Number(x.f), Number(x.d), Array(x.a, 3), Number(x.n), Array(x.v, x.n),
                                    Array(x.w, x.n), Array(x.k, x.n)};
      for (size_t c = 0; c < columns.size(); c++) columns[c].json += (e ? "," : "") + values[c];
   }
   if (tree.Write() <= 0) return 1;
   file.Close();
   FILE *out = std::fopen(argv[2], "w");
   if (!out) return 1;
   std::fprintf(out, "{\"tree\":\"t\",\"entries\":%lld,\"columns\":{", entries);
   for (size_t c = 0; c < columns.size(); c++)
      std::fprintf(out, "%s\"%s\":[%s]", c ? "," : "", columns[c].name.c_str(), columns[c].json.c_str());
   std::fprintf(out, "}}\n");
   // Buffered text may reach the disk as late as fclose, so its result decides the exit code.
   return std::fclose(out) == 0 ? 0 : 1;
}
