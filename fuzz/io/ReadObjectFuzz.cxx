// Reads one library object from arbitrary bytes, then deletes everything read.

#include "FuzzClasses.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   gErrorIgnoreLevel = kFatal; // corrupted input is expected: keep the error lines out of the log
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   if (size < 1) return 0;
   TClass *cl = TClass::GetClass(FuzzClasses::kNames[(data[0] & ~FuzzClasses::kKeyed) % FuzzClasses::kCount]);
   if (!cl) return 0;
   std::vector<char> bytes(data + 1, data + size);
   TBufferFile b(TBuffer::kRead, (Int_t)bytes.size(), bytes.data(), kFALSE);
   if (data[0] & FuzzClasses::kKeyed) {
      TObject *obj = cl->New();
      if (!obj) return 0;
      b.MapObject(obj);
      obj->Streamer(b);
   } else {
      b.ReadObject(cl);
   }
   b.DeleteObjectsRead();
   return 0;
}
