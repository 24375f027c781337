// Writes every entry of a tree of numeric leaves, as Norrik reads it, in the JSON of
// compare_tree.mjs (64-bit integers as strings; arrays for leaves with more than one value),
// and the title of the file's set-up identity when it has one:
//   jsroot_tree_to_json <file.root> <tree> <expected.json>
#include "TBranch.h"
#include "TFile.h"
#include "TLeaf.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TTree.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
   if (argc != 4) {
      std::fprintf(stderr, "usage: %s file.root tree expected.json\n", argv[0]);
      return 2;
   }
   TFile file(argv[1]);
   std::unique_ptr<TTree> tree(file.IsOpen() ? dynamic_cast<TTree *>(file.Get(argv[2])) : nullptr);
   if (!tree) return 1;
   TObjArray *leaves = tree->GetListOfLeaves();
   std::vector<std::string> columns(leaves->GetEntriesFast());
   for (Long64_t e = 0; e < tree->GetEntries(); e++) {
      if (tree->GetEntry(e) < 0) return 1;
      for (Int_t c = 0; c < leaves->GetEntriesFast(); c++) {
         TLeaf *leaf = (TLeaf *)leaves->UncheckedAt(c);
         bool array = leaf->GetLenStatic() > 1 || leaf->GetLeafCount();
         bool wide = leaf->GetLenType() == 8 && leaf->GetTypeCode() != 'D';
         std::string values;
         for (Int_t i = 0; i < leaf->GetLen(); i++) {
            std::string v = leaf->FormatValue(i).Data();
            if (leaf->GetTypeCode() == 'F' || leaf->GetTypeCode() == 'D') {
               char s[40];
               std::snprintf(s, sizeof s, leaf->GetTypeCode() == 'F' ? "%.9g" : "%.17g", leaf->GetValue(i));
               v = s;
            }
            values += (i ? "," : "") + (wide ? "\"" + v + "\"" : v);
         }
         columns[c] += (e ? "," : "") + (array ? "[" + values + "]" : values);
      }
   }
   FILE *out = std::fopen(argv[3], "w");
   if (!out) return 1;
   std::fprintf(out, "{\"tree\":\"%s\",\"entries\":%lld,\"columns\":{", argv[2], tree->GetEntries());
   for (Int_t c = 0; c < leaves->GetEntriesFast(); c++)
      std::fprintf(out, "%s\"%s\":[%s]", c ? "," : "", leaves->UncheckedAt(c)->GetName(), columns[c].c_str());
   std::fprintf(out, "}");
   std::unique_ptr<TNamed> identity(dynamic_cast<TNamed *>(file.Get("setup_identity")));
   if (identity) {
      std::string title;
      for (const char *c = identity->GetTitle(); *c; ++c) title += std::string(*c == '"' || *c == '\\' ? "\\" : "") + *c;
      std::fprintf(out, ",\"identity\":\"%s\"", title.c_str());
   }
   std::fprintf(out, "}\n");
   return std::fclose(out) == 0 ? 0 : 1;
}
