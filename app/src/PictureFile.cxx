#include "PictureFile.h"

#include "PendingFile.h"

#include "TVirtualPad.h"

#include <sys/stat.h>

namespace norrik {

bool SavePicture(TVirtualPad &pad, const std::string &path, const std::vector<std::string> &inputs,
                 std::string &error)
{
   PendingFile file;
   if (!CheckOutputIsNoInput(path, inputs, error) || !file.CreateForWriter(path, PendingFile::kSeeking, error))
      return false;
   pad.SaveAs(file.TempPath().c_str());
   struct stat info;
   if (stat(file.TempPath().c_str(), &info) != 0 || info.st_size == 0) {
      error.clear();
      return false;
   }
   return file.Commit(error);
}

} // namespace norrik
