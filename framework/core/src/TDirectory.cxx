/*
 * Implements an in-memory directory: a list of objects it owns, created on first need, and the
 * global gDirectory that marks the current one. Append and Remove change the list, and destroying
 * the directory deletes what is still in it.
 */
#include "TDirectory.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TList.h"
#include "TMemberInspector.h"

#include <cstdlib>
#include <cstring>

ClassImp(TDirectory)

TDirectory *gDirectory = nullptr;

TDirectory::~TDirectory()
{
   // Done first, so destructors of the contents do not find a dying directory as the current one.
   if (gDirectory == this) gDirectory = nullptr;
   DeleteOwnedObjects();
   delete fList;
}

void TDirectory::DeleteOwnedObjects()
{
   if (!fList) return;
   // An object leaving the directory in its destructor finds itself gone from the list already.
   while (TObject *obj = fList->First()) {
      fList->Remove(obj);
      delete obj;
   }
}

void TDirectory::Append(TObject *obj, Bool_t replace)
{
   if (!obj) return;
   TList *list = GetList();
   // The old object of that name is only taken off the list, not deleted; whoever holds it must
   // free it.
   if (replace) {
      if (TObject *old = list->FindObject(obj->GetName())) {
         if (old != obj) {
            Warning("Append", "Replacing existing %s: %s (Potential memory leak).", obj->ClassName(), obj->GetName());
            list->Remove(old);
         }
      }
   }
   // Listing an object twice would have it deleted twice.
   if (!list->FindObject(obj)) list->AddLast(obj);
}

TObject *TDirectory::FindObject(const char *name) const
{
   return fList ? fList->FindObject(name) : nullptr;
}

TObject *TDirectory::FindObject(const TObject *obj) const
{
   return fList ? fList->FindObject(obj) : nullptr;
}

TList *TDirectory::GetList() const
{
   if (!fList) const_cast<TDirectory *>(this)->fList = new TList;
   return fList;
}

TObject *TDirectory::Remove(TObject *obj)
{
   // The object is handed back undeleted, so the caller takes over its ownership.
   return fList && obj ? fList->Remove(obj) : nullptr;
}

Int_t TDirectory::Write(const char *, Int_t opt, Int_t bufsize)
{
   if (!fList || !fList->GetSize()) return 0;
   TDirectory *previous = gDirectory;
   // Made current so that objects writing to gDirectory end up here; the previous one is restored
   // afterwards.
   gDirectory = this;
   Int_t nbytes = 0;
   for (Int_t i = 0; i < fList->GetSize(); i++) nbytes += fList->At(i)->Write(nullptr, opt, bufsize);
   gDirectory = previous;
   return nbytes;
}

Bool_t TDirectory::cd()
{
   gDirectory = this;
   return kTRUE;
}

Int_t TDirectory::WriteTObject(const TObject *obj, const char *name, Option_t *, Int_t)
{
   Error("WriteTObject", "The current directory (%s) is not associated with a file. The object (%s) has not been written.",
         GetName(), name ? name : (obj ? obj->GetName() : ""));
   return 0;
}

// Splits at the last semicolon: "hist;2" gives "hist" and 2. No cycle, "*" or an invalid number
// leaves 9999.
void TDirectory::DecodeNameCycle(const char *namecycle, TString &name, Short_t &cycle)
{
   cycle = 9999;
   name = namecycle ? namecycle : "";
   Ssiz_t semi = name.Last(';');
   if (semi < 0) return;
   TString digits = name(semi + 1, name.Length() - semi - 1);
   name.Remove(semi);
   if (digits.IsNull() || digits == "*") return;
   char *end = nullptr;
   long value = std::strtol(digits.Data(), &end, 10);
   // Accepts a number only if all the text was used and it fits a Short_t, so "hist;2x" keeps
   // 9999.
   if (end && *end == '\0' && value >= 0 && value <= 32767) cycle = (Short_t)value;
}

void TDirectory::Streamer(TBuffer &b)
{
   TNamed::Streamer(b);
}

void TDirectory::ShowMembers(TMemberInspector &insp, char *parent)
{
   TNamed::ShowMembers(insp, parent);
}
