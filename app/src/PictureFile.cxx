/*
 * Saves a pad as a picture through a temporary file, which replaces the old picture only if the
 * framework has written something. While it writes, an error handler puts the requested name in
 * place of the temporary one in the framework's messages.
 */
#include "PictureFile.h"

#include "PendingFile.h"

#include "TError.h"
#include "TVirtualPad.h"

#include <algorithm>
#include <sys/stat.h>

namespace norrik {

namespace {

// While a picture is written under its temporary name, the framework's
// messages about it name the file the user asked for.
class MessagesUnderFinalName {
public:
   // The handler is a plain function without an object, so the names live in statics: one object
   // at a time.
   MessagesUnderFinalName(const std::string &temp, const std::string &final) : fPrevious(GetErrorHandler())
   {
      sTemp = temp;
      sFinal = final;
      sPrevious = fPrevious;
      SetErrorHandler(Rewrite);
   }
   ~MessagesUnderFinalName() { SetErrorHandler(fPrevious); }
   MessagesUnderFinalName(const MessagesUnderFinalName &) = delete;
   MessagesUnderFinalName &operator=(const MessagesUnderFinalName &) = delete;

private:
   static void Rewrite(Int_t level, Bool_t abort, const char *location, const char *msg)
   {
      std::string text = msg ? msg : "";
      for (size_t at = text.find(sTemp); !sTemp.empty() && at != std::string::npos; at = text.find(sTemp, at))
         text.replace(at, sTemp.size(), sFinal);
      (sPrevious ? sPrevious : DefaultErrorHandler)(level, abort, location, text.c_str());
   }

   ErrorHandlerFunc_t fPrevious;
   static inline std::string sTemp, sFinal;
   static inline ErrorHandlerFunc_t sPrevious = nullptr;
};

} // namespace

QuietFrameworkInfo::QuietFrameworkInfo() : fLevel(gErrorIgnoreLevel)
{
   // Raises the threshold only: a stricter level already set stays, and the destructor restores
   // it.
   gErrorIgnoreLevel = std::max<Int_t>(fLevel, kWarning);
}

QuietFrameworkInfo::~QuietFrameworkInfo()
{
   gErrorIgnoreLevel = fLevel;
}

bool SavePicture(TVirtualPad &pad, const std::string &path, const std::vector<std::string> &inputs,
                 std::string &error)
{
   PendingFile file;
   if (!CheckOutputIsNoInput(path, inputs, error) || !file.CreateForWriter(path, PendingFile::kSeeking, error))
      return false;
   {
      MessagesUnderFinalName messages(file.TempPath(), path);
      pad.SaveAs(file.TempPath().c_str());
   }
   struct stat info;
   // The result is judged by the file, which must exist and not be empty; otherwise error is left
   // empty and the temporary file goes with its PendingFile.
   if (stat(file.TempPath().c_str(), &info) != 0 || info.st_size == 0) {
      error.clear();
      return false;
   }
   return file.Commit(error);
}

} // namespace norrik
