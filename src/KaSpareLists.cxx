#include "KaSpareLists.h"

#include "KaRecycling.h"
#include "TObjArray.h"

namespace KaSpareLists {

namespace {

const Int_t kCapacity = 16;

const Bool_t kRecycle = KaRecycling::kEnabled;

// Plain data, so that it stays valid until the thread is gone; the lists
// are deleted when the thread ends, after which lists are deleted at once.
struct Store {
   static const Int_t kMaxKept = 16;
   TObjArray *fLists[kMaxKept];
   Int_t      fCount;
   Bool_t     fClosed;
};

// Initial-exec: an access is one instruction instead of a call; the store
// is small enough for the static TLS space of a library loaded late.
thread_local Store gStore __attribute__((tls_model("initial-exec"))) = {{}, 0, kFALSE};

struct StoreRelease {
   ~StoreRelease()
   {
      gStore.fClosed = kTRUE;
      while (gStore.fCount > 0) delete gStore.fLists[--gStore.fCount];
   }
};

void ReleaseAtThreadEnd()
{
   thread_local StoreRelease release;
   (void)release;
}

Bool_t LikeNew(const TObjArray *list)
{
   return list->IsA() == TObjArray::Class() && list->Capacity() == kCapacity && list->LowerBound() == 0 &&
          list->GetAbsLast() == -1 && !list->IsOwner() && list->GetName()[0] == 0 && list->GetUniqueID() == 0 &&
          list->TestBits(TObject::kBitMask) == 0;
}

} // namespace

TObjArray *Take()
{
   Store &store = gStore;
   if (kRecycle && store.fCount > 0) return store.fLists[--store.fCount];
   return new TObjArray(kCapacity, 0);
}

void Give(TObjArray *list)
{
   if (!list) return;
   Store &store = gStore;
   if (!kRecycle || store.fClosed || store.fCount == Store::kMaxKept || !LikeNew(list)) {
      delete list;
      return;
   }
   if (store.fCount == 0) ReleaseAtThreadEnd();
   store.fLists[store.fCount++] = list;
}

} // namespace KaSpareLists
