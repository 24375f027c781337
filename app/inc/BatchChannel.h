#ifndef NORRIK_BATCHCHANNEL_H
#define NORRIK_BATCHCHANNEL_H

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace norrik {

// Batches passed from one thread to another in the order sent, and back
// again for reuse: at most kInFlight are ever made, so a sender that runs
// ahead waits for a spent one.
template <class Batch, int kInFlight>
class BatchChannel {
public:
   // A batch to fill, as its last taker left it (or new); null once closed.
   std::unique_ptr<Batch> TakeSpare()
   {
      std::unique_lock<std::mutex> lock(fMutex);
      fChanged.wait(lock, [this] { return fClosed || !fSpare.empty() || fMade < kInFlight; });
      if (fClosed)
         return nullptr;
      if (fSpare.empty()) {
         ++fMade;
         return std::make_unique<Batch>();
      }
      std::unique_ptr<Batch> batch = std::move(fSpare.back());
      fSpare.pop_back();
      return batch;
   }

   void Send(std::unique_ptr<Batch> batch)
   {
      {
         std::lock_guard<std::mutex> lock(fMutex);
         fSent.push_back(std::move(batch));
      }
      fChanged.notify_all();
   }

   // The oldest batch sent; null once closed with none left.
   std::unique_ptr<Batch> Receive()
   {
      std::unique_lock<std::mutex> lock(fMutex);
      fChanged.wait(lock, [this] { return fClosed || !fSent.empty(); });
      if (fSent.empty())
         return nullptr;
      std::unique_ptr<Batch> batch = std::move(fSent.front());
      fSent.pop_front();
      return batch;
   }

   // A received batch handed back for reuse.
   void Recycle(std::unique_ptr<Batch> batch)
   {
      {
         std::lock_guard<std::mutex> lock(fMutex);
         fSpare.push_back(std::move(batch));
      }
      fChanged.notify_all();
   }

   // Wakes every waiter: TakeSpare returns null from now on, Receive once
   // what was sent is taken.
   void Close()
   {
      {
         std::lock_guard<std::mutex> lock(fMutex);
         fClosed = true;
      }
      fChanged.notify_all();
   }

private:
   std::mutex fMutex;
   std::condition_variable fChanged;
   std::deque<std::unique_ptr<Batch>> fSent;
   std::vector<std::unique_ptr<Batch>> fSpare;
   int fMade = 0;
   bool fClosed = false;
};

} // namespace norrik

#endif
