/*
 * Base part of a pad: it streams and lists the TObject, line and fill attributes, and defines
 * gPad, which is null until a pad is made current.
 */
#include "TVirtualPad.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TVirtualPad)

TVirtualPad *gPad = nullptr;

TVirtualPad::TVirtualPad()
{
}

TVirtualPad::~TVirtualPad()
{
}

void TVirtualPad::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      // Reading must follow the order of the writing branch; start and count then let
      // CheckByteCount compare the bytes used with those recorded.
      b.ReadVersion(&start, &count, TVirtualPad::Class());
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      TAttFill::Streamer(b);
      b.CheckByteCount(start, count, TVirtualPad::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TVirtualPad::Class(), kTRUE);
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      TAttFill::Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TVirtualPad::ShowMembers(TMemberInspector &insp, char *parent)
{
   TObject::ShowMembers(insp, parent);
   TAttLine::ShowMembers(insp, parent);
   TAttFill::ShowMembers(insp, parent);
}
