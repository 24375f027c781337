/*
 * Writes a ROOT file under a temporary path and gives it its final name only on Commit. Create
 * comes first, then the caller writes through the open file, and Commit closes it and checks for
 * write errors before the pending file is committed.
 */
#include "FrameworkOutput.h"

#include "SetupIdentity.h"

#include "TFile.h"

namespace norrik {

FrameworkOutput::FrameworkOutput() = default;

FrameworkOutput::~FrameworkOutput()
{
   // Not committed: what was written goes with the staging folder.
   if (fFile && !fClosed) {
      fFile->SetBit(TFile::kWriteError);
      fFile->Close();
   }
}

bool FrameworkOutput::Create(const std::string &path, const std::string &title, const SetupIdentity *identity,
                             std::string &error, int compression)
{
   if (!fPending.CreateForWriter(path, PendingFile::kSeeking, error)) return false;
   fFile = std::make_unique<TFile>(fPending.TempPath().c_str(), "RECREATE", title.c_str(), compression);
   fClosed = false;
   // Read back, it names itself as if written under its final name.
   if (!fFile->IsOpen() || !fFile->SetRecordedName(path.c_str()) || (identity && !identity->Empty() && !identity->WriteTo(*fFile))) {
      error = path + ": cannot be written";
      return false;
   }
   return true;
}

bool FrameworkOutput::Close(std::string &error)
{
   if (!fFile) {
      error = fPending.FinalPath() + ": nothing written";
      return false;
   }
   // Closing still writes the file's directory and header, so the error bit is tested only
   // afterwards. A repeated call skips the closing but tests the bit again.
   if (!fClosed) {
      fFile->Close();
      fClosed = true;
   }
   if (fFile->TestBit(TFile::kWriteError)) {
      error = fPending.FinalPath() + ": could not be written completely";
      return false;
   }
   return true;
}

bool FrameworkOutput::Commit(std::string &error)
{
   return Close(error) && fPending.Commit(error);
}

} // namespace norrik
