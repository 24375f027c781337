/*
 * Holds a pedestal, a sigma and a cutoff as one ROOT object, all zero at construction, and streams
 * them after the TObject part.
 */
#include "TKaPed.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

ClassImp(TKaPed)

TKaPed::TKaPed() : fPedestal(0.0), fSigma(0.0), fCutoff(0.0) {}

TKaPed::~TKaPed() {}

void TKaPed::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      // The order must match the writing branch, since the buffer holds bare values without names.
      b >> fPedestal >> fSigma >> fCutoff;
   } else {
      b.WriteVersion(TKaPed::Class());
      TObject::Streamer(b);
      b << fPedestal << fSigma << fCutoff;
   }
}

void TKaPed::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaPed::Class();
   insp.Inspect(cl, parent, "fPedestal", &fPedestal);
   insp.Inspect(cl, parent, "fSigma", &fSigma);
   insp.Inspect(cl, parent, "fCutoff", &fCutoff);
   TObject::ShowMembers(insp, parent);
}
