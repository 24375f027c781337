/*
 * Streams and inspects dictionary entries as plain TNamed objects, adding no fields of its own.
 */
#include "TDictionary.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

ClassImp(TDictionary)

void TDictionary::Streamer(TBuffer &b)
{
   TNamed::Streamer(b);
}

void TDictionary::ShowMembers(TMemberInspector &insp, char *parent)
{
   TNamed::ShowMembers(insp, parent);
}
