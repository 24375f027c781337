/*
 * Holds the drawing attributes of an axis: defaults, division setting and streaming. The
 * constructor and ResetAttAxis share one set of defaults, and TAxis streams this part right after
 * its name.
 */
#include "TAttAxis.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TAttAxis)

TAttAxis::TAttAxis()
{
   ResetAttAxis();
}

TAttAxis::~TAttAxis()
{
}

void TAttAxis::Copy(TAttAxis &attaxis) const
{
   attaxis = *this;
}

void TAttAxis::ResetAttAxis(Option_t *)
{
   // Packed as 10000*n3 + 100*n2 + n1: 510 means 10 primary divisions, 5 secondary and no tertiary
   // ones.
   fNdivisions = 510;
   fAxisColor = 1;
   fLabelColor = 1;
   fLabelFont = 42;
   fLabelOffset = 0.005f;
   fLabelSize = 0.035f;
   fTickLength = 0.03f;
   fTitleOffset = 1;
   fTitleSize = 0.035f;
   fTitleColor = 1;
   fTitleFont = 42;
}

void TAttAxis::SetNdivisions(Int_t n, Bool_t optim)
{
   // The sign carries the optim flag: 510 without optimisation is stored as -510.
   fNdivisions = optim ? n : -n;
}

void TAttAxis::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TAttAxis::Class());
      // Same order as the writing branch and the MakeTAttAxis record; all three must change
      // together.
      b >> fNdivisions >> fAxisColor >> fLabelColor >> fLabelFont >> fLabelOffset >> fLabelSize >> fTickLength >>
         fTitleOffset >> fTitleSize >> fTitleColor >> fTitleFont;
      b.CheckByteCount(start, count, TAttAxis::Class());
   } else {
      // Remembers where the byte count belongs; SetByteCount fills it in once the fields are
      // written.
      UInt_t cntpos = b.WriteVersion(TAttAxis::Class(), kTRUE);
      b << fNdivisions << fAxisColor << fLabelColor << fLabelFont << fLabelOffset << fLabelSize << fTickLength
        << fTitleOffset << fTitleSize << fTitleColor << fTitleFont;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TAttAxis::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TAttAxis::Class(), parent, "fNdivisions", &fNdivisions);
   insp.Inspect(TAttAxis::Class(), parent, "fAxisColor", &fAxisColor);
   insp.Inspect(TAttAxis::Class(), parent, "fLabelColor", &fLabelColor);
   insp.Inspect(TAttAxis::Class(), parent, "fLabelFont", &fLabelFont);
   insp.Inspect(TAttAxis::Class(), parent, "fLabelOffset", &fLabelOffset);
   insp.Inspect(TAttAxis::Class(), parent, "fLabelSize", &fLabelSize);
   insp.Inspect(TAttAxis::Class(), parent, "fTickLength", &fTickLength);
   insp.Inspect(TAttAxis::Class(), parent, "fTitleOffset", &fTitleOffset);
   insp.Inspect(TAttAxis::Class(), parent, "fTitleSize", &fTitleSize);
   insp.Inspect(TAttAxis::Class(), parent, "fTitleColor", &fTitleColor);
   insp.Inspect(TAttAxis::Class(), parent, "fTitleFont", &fTitleFont);
}
