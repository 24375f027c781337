#include "TDirectory.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cstdlib>
#include <cstring>

ClassImp(TDirectory)

TDirectory *gDirectory = nullptr;

TDirectory::~TDirectory()
{
   if (gDirectory == this) gDirectory = nullptr;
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
