#ifndef NORRIK_HEADERLOOKAHEAD_H
#define NORRIK_HEADERLOOKAHEAD_H

#include "BatchChannel.h"
#include "RawScanner.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace norrik {

// Checks record headers on a thread of its own, ahead of the thread that
// takes them, which gets them in file order, checked, as if it had checked
// each itself. A few batches at most are in flight.
class HeaderLookahead {
public:
   // check: the next header, false at the end (error empty) or at a damaged
   // record (error set), as RawScanner::Next. At most `limit` headers are
   // checked, all with a negative limit.
   using Check = std::function<bool(RawHeader &, std::string &)>;
   HeaderLookahead(Check check, long long limit);
   HeaderLookahead(const HeaderLookahead &) = delete;
   HeaderLookahead &operator=(const HeaderLookahead &) = delete;
   ~HeaderLookahead();

   // The next checked header; false, with the check's error, when there is none.
   bool Next(RawHeader &header, std::string &error);

private:
   static constexpr size_t kBatchHeaders = 1024;
   static constexpr int kInFlight = 2;

   struct Batch {
      std::vector<RawHeader> headers;
      bool last = false; // no batch after it
      std::string error; // of the last batch
   };

   void Work();

   Check fCheck;
   long long fLimit;
   std::unique_ptr<Batch> fTaking; // the batch being taken from
   size_t fAt = 0;
   BatchChannel<Batch, kInFlight> fChannel;
   std::thread fWorker; // last: started when everything it uses is made
};

} // namespace norrik

#endif
