#include "HeaderLookahead.h"

#include "WorkerThread.h"

namespace norrik {

HeaderLookahead::HeaderLookahead(Check check, long long limit)
   : fCheck(std::move(check)), fLimit(limit), fWorker(StartWorkerThread("norrik-check", [this] { Work(); }))
{
}

HeaderLookahead::~HeaderLookahead()
{
   {
      std::lock_guard<std::mutex> lock(fMutex);
      fStop = true;
   }
   fChanged.notify_all();
   fWorker.join();
}

// A batch to fill; null when the taker has gone.
std::unique_ptr<HeaderLookahead::Batch> HeaderLookahead::TakeSpare()
{
   std::unique_lock<std::mutex> lock(fMutex);
   fChanged.wait(lock, [this] { return fStop || !fSpare.empty() || fMade < kInFlight; });
   if (fStop)
      return nullptr;
   if (fSpare.empty()) {
      ++fMade;
      auto batch = std::make_unique<Batch>();
      batch->headers.reserve(kBatchHeaders);
      return batch;
   }
   std::unique_ptr<Batch> batch = std::move(fSpare.back());
   fSpare.pop_back();
   batch->headers.clear();
   return batch;
}

void HeaderLookahead::Work()
{
   long long checked = 0;
   for (bool last = false; !last;) {
      std::unique_ptr<Batch> batch = TakeSpare();
      if (!batch)
         return;
      RawHeader header;
      while (batch->headers.size() < kBatchHeaders) {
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
      {
         std::lock_guard<std::mutex> lock(fMutex);
         fReady.push_back(std::move(batch));
      }
      fChanged.notify_all();
   }
}

bool HeaderLookahead::Next(RawHeader &header, std::string &error)
{
   while (!fTaking || fAt == fTaking->headers.size()) {
      if (fTaking && fTaking->last) {
         error = fTaking->error;
         return false;
      }
      std::unique_lock<std::mutex> lock(fMutex);
      if (fTaking)
         fSpare.push_back(std::move(fTaking));
      fChanged.notify_all();
      fChanged.wait(lock, [this] { return !fReady.empty(); });
      fTaking = std::move(fReady.front());
      fReady.erase(fReady.begin());
      fAt = 0;
   }
   header = fTaking->headers[fAt++];
   error.clear();
   return true;
}

} // namespace norrik
