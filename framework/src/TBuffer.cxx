/*
 * Switches a buffer between reading and writing, streams and lists nothing of the buffer itself,
 * and forwards ReadObjectFromBuffer to ReadObject.
 */
#include "TBuffer.h"

#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TBuffer)

void TBuffer::SetReadMode()
{
   fMode = kRead;
}

void TBuffer::SetWriteMode()
{
   fMode = kWrite;
}

void TBuffer::Streamer(TBuffer &)
{
}

void TBuffer::ShowMembers(TMemberInspector &, char *)
{
}

namespace ROOT {
namespace Internal {

TObject *ReadObjectFromBuffer(TBuffer &buf, const TClass *cl)
{
   return buf.ReadObject(cl);
}

} // namespace Internal
} // namespace ROOT
