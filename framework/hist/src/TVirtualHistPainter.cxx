/*
 * Creates histogram painters through one replaceable factory function; until SetPainterFactory
 * supplies one, HistPainter returns null.
 */
#include "TVirtualHistPainter.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TVirtualHistPainter)

namespace {
TVirtualHistPainter::Factory_t &PainterFactory()
{
   // Being local, this is ready even when another source file's static initialiser sets the
   // factory first.
   static TVirtualHistPainter::Factory_t factory = nullptr;
   return factory;
}
} // namespace

TVirtualHistPainter *TVirtualHistPainter::HistPainter(TH1 *histogram)
{
   Factory_t factory = PainterFactory();
   return factory ? factory(histogram) : nullptr;
}

void TVirtualHistPainter::SetPainterFactory(Factory_t factory)
{
   PainterFactory() = factory;
}

void TVirtualHistPainter::Streamer(TBuffer &)
{
}

void TVirtualHistPainter::ShowMembers(TMemberInspector &, char *)
{
}
