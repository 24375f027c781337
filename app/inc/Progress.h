#ifndef NORRIK_PROGRESS_H
#define NORRIK_PROGRESS_H

#include <string>

namespace norrik {

// A progress bar on standard error, drawn only when standard error is a
// terminal; redrawn when the shown percentage changes.
class Progress {
public:
   Progress(std::string label, long long total);
   ~Progress();
   void Update(long long done);
   void Done();

private:
   std::string fLabel;
   long long fTotal;
   int fShown = -1;
   bool fActive;
};

} // namespace norrik

#endif
