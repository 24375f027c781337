#ifndef NORRIK_FILEMERGER_H
#define NORRIK_FILEMERGER_H

#include <string>
#include <vector>

namespace norrik {

// Merges framework files as the framework's own merge tool does: histograms of the same name
// and class are added (contents, errors and statistics), objects found in one file only are
// copied, and of other objects found in several files the first is kept (with a note on
// stderr). Trees of one name are written as one, the entries of each file after those of the
// files before; their branches and leaf lists must be the same. Histograms of one name with
// different classes or binning are refused. Inputs whose set-up identities (SetupIdentity.h)
// differ are refused; the output carries the identity, once; an input without one is merged
// unchecked, with a line on stderr when another input has one. The output is written only
// when every input merged; it appears under its name once complete.
class FileMerger {
public:
   struct Result {
      int files = 0;   // input files read
      int objects = 0; // objects written
      int added = 0;   // histograms added into one written before
      int trees = 0;   // trees appended to one of an earlier file
   };

   // Merges inputs (newest cycle of each key) into output; false with error when refused.
   bool Merge(const std::string &output, const std::vector<std::string> &inputs, Result &result,
              std::string &error);
};

} // namespace norrik

#endif
