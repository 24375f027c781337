#include "TAtt3D.h"

#include "TBuffer.h"
#include "TClass.h"

ClassImp(TAtt3D)

// TAtt3D has no data: nothing is written or read.
void TAtt3D::Streamer(TBuffer &)
{
}

void TAtt3D::ShowMembers(TMemberInspector &, char *)
{
}
