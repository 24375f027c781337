/*
 * Checks headers ahead of their use on a worker thread and hands them over in batches. Work fills
 * spare batches and sends them, Next takes headers from the current one and recycles it once used
 * up.
 */
#include "HeaderLookahead.h"

#include "WorkerThread.h"

namespace norrik {

HeaderLookahead::HeaderLookahead(Check check, long long limit)
   : fCheck(std::move(check)), fLimit(limit), fWorker(StartWorkerThread("norrik-check", [this] { Work(); }))
{
}

HeaderLookahead::~HeaderLookahead()
{
   // Must precede the join: a worker waiting for a spare batch gets null and returns.
   fChannel.Close();
   fWorker.join();
}

void HeaderLookahead::Work()
{
   long long checked = 0;
   for (bool last = false; !last;) {
      std::unique_ptr<Batch> batch = fChannel.TakeSpare();
      if (!batch)
         return;
      batch->headers.clear();
      batch->headers.reserve(kBatchHeaders);
      RawHeader header;
      while (batch->headers.size() < kBatchHeaders) {
         // A negative limit means none.
         if (fLimit >= 0 && checked == fLimit) {
            last = true;
            break;
         }
         if (!fCheck(header, batch->error)) {
            last = true;
            break;
         }
         ++checked;
         batch->headers.push_back(header);
      }
      batch->last = last;
      fChannel.Send(std::move(batch));
   }
}

bool HeaderLookahead::Next(RawHeader &header, std::string &error)
{
   while (!fTaking || fAt == fTaking->headers.size()) {
      // The last batch is never recycled, so further calls keep returning false with the same
      // error.
      if (fTaking && fTaking->last) {
         error = fTaking->error;
         return false;
      }
      if (fTaking)
         fChannel.Recycle(std::move(fTaking));
      fTaking = fChannel.Receive();
      fAt = 0;
   }
   header = fTaking->headers[fAt++];
   error.clear();
   return true;
}

} // namespace norrik
