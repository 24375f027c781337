#include "TKaDetHit.h"

#include "KaRecycling.h"
#include "TKaDetector.h"
#include "TKaPad.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <iostream>

ClassImp(TKaDetHit)

namespace {

// Memory of deleted hits, kept per thread for the next hits of the same
// size. The list is plain data, valid until the thread is gone; its blocks
// are given back when the thread ends, after which blocks go straight back.
struct FreeBlock {
   FreeBlock *fNext;
};

struct HitMemory {
   FreeBlock *fFree;
   Int_t      fCount;
   Bool_t     fClosed;
};

// Initial-exec: an access is one instruction instead of a call; a few bytes,
// well within the static TLS space of a library loaded late.
thread_local HitMemory gHitMemory __attribute__((tls_model("initial-exec"))) = {nullptr, 0, kFALSE};

// Blocks kept at most per thread: beyond, memory goes back at once.
const Int_t kMaxKept = 4096;

struct HitMemoryRelease {
   ~HitMemoryRelease()
   {
      HitMemory &memory = gHitMemory;
      memory.fClosed = kTRUE;
      while (FreeBlock *block = memory.fFree) {
         memory.fFree = block->fNext;
         ::operator delete(block);
      }
      memory.fCount = 0;
   }
};

// Makes sure the thread's blocks are given back when it ends.
void ReleaseAtThreadEnd()
{
   thread_local HitMemoryRelease release;
   (void)release;
}

const Bool_t kRecycle = KaRecycling::kEnabled;

} // namespace

void *TKaDetHit::operator new(size_t size)
{
   HitMemory &memory = gHitMemory;
   if (kRecycle && size == sizeof(TKaDetHit) && memory.fFree) {
      FreeBlock *block = memory.fFree;
      memory.fFree = block->fNext;
      memory.fCount--;
      return block;
   }
   return ::operator new(size);
}

void TKaDetHit::operator delete(void *p, size_t size)
{
   if (!p) return;
   HitMemory &memory = gHitMemory;
   if (!kRecycle || size != sizeof(TKaDetHit) || memory.fClosed || memory.fCount >= kMaxKept) {
      ::operator delete(p);
      return;
   }
   if (!memory.fFree) ReleaseAtThreadEnd();
   FreeBlock *block = static_cast<FreeBlock *>(p);
   block->fNext = memory.fFree;
   memory.fFree = block;
   memory.fCount++;
}

Int_t TKaDetHit::fNumberHits = 0;

TKaDetHit::TKaDetHit() : fID(0), fValue(0), fPad(nullptr), fDetector(nullptr)
{
   __atomic_fetch_add(&fNumberHits, 1, __ATOMIC_RELAXED);
}

TKaDetHit::TKaDetHit(const TKaDetHit &hit)
   : TObject(hit), fID(hit.fID), fValue(hit.fValue), fPad(hit.fPad), fDetector(hit.fDetector)
{
   __atomic_fetch_add(&fNumberHits, 1, __ATOMIC_RELAXED);
}

TKaDetHit &TKaDetHit::operator=(const TKaDetHit &rhs)
{
   TObject::operator=(rhs);
   fID = rhs.fID;
   fValue = rhs.fValue;
   fPad = rhs.fPad;
   fDetector = rhs.fDetector;
   return *this;
}

TKaDetHit::~TKaDetHit()
{
   __atomic_fetch_sub(&fNumberHits, 1, __ATOMIC_RELAXED);
}

Int_t TKaDetHit::Bogus()
{
   std::cout << "This routine is a dummy routine." << std::endl;
   return 0;
}

void TKaDetHit::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fID >> fValue;
      b >> fPad;
      b >> fDetector;
   } else {
      __builtin_prefetch(fPad); // written after the members
      b.WriteVersion(TKaDetHit::Class());
      TObject::Streamer(b);
      b << fID << fValue;
      b.WriteObject(fPad);
      b.WriteObject(fDetector);
   }
}

void TKaDetHit::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaDetHit::Class();
   insp.Inspect(cl, parent, "fID", &fID);
   insp.Inspect(cl, parent, "fValue", &fValue);
   insp.Inspect(cl, parent, "*fPad", &fPad);
   insp.Inspect(cl, parent, "*fDetector", &fDetector);
   TObject::ShowMembers(insp, parent);
}
