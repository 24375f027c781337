/*
 * Reads the pedestal records of a raw file and writes three pedestal files, one per detector
 * family, and, where one can be had, a calibration with its pictures. The three files are first
 * written under temporary names; only then does Run take the folder's lock and put them in place,
 * so an early failure leaves the old files as they were. Report prints what Run has left in the
 * members and belongs after it.
 */
#include "Analysis.h"

#include "CalibrationFiles.h"
#include "CalibrationPlots.h"
#include "FrameworkOutput.h"
#include "PedestalFiles.h"
#include "PendingFile.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TFile.h"

#include "TKaDetFamily.h"
#include "TKaEvent.h"

#include <array>
#include <sys/stat.h>

namespace norrik {

namespace {

bool CheckFolder(const std::string &dir, std::string &error)
{
   struct stat info;
   if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      error = dir + ": not a folder";
      return false;
   }
   return true;
}

} // namespace

bool PedestalJob::Run(std::string &error)
{
   // Tested before the raw file is read, so that a wrong folder fails at once and not after the
   // whole pass.
   if (!CheckFolder(outputFolder, error) || (!plotsFolder.empty() && !CheckFolder(plotsFolder, error)))
      return false;
   RunInput input;
   if (keepGoing)
      input.KeepGoing("pedestal");
   if (!input.Prepare(setupFolder, rawFile, error))
      return false;
   if (input.Facts().byType[kpedestal] == 0) {
      error = rawFile + ": holds no pedestal records";
      return false;
   }
   int recordsRun = 0;
   TKaCalibrator calibrator;
   TString why;
   if (!calibrator.Begin(&input.Event(), why)) {
      error = setupFolder + ": " + why.Data();
      return false;
   }
   bool readAll = input.ReadAll(
      [&](TKaEvent &event) {
         if (event.GetDataType() != kpedestal)
            return;
         calibrator.AddRecord();
         if (weighted)
            event.CalcPed();
         else
            event.AddPed();
         ++pedestalRecords;
         // The last pedestal record's run stands; it names the files unless run is 0 or more.
         recordsRun = event.GetRun();
      },
      "pedestals", records, error);
   if (!readAll)
      return false;
   const int fileRun = run >= 0 ? static_cast<int>(run) : recordsRun;
   std::array<PendingFile, 3> files;
   std::vector<std::string> inputs = SetupFolder(setupFolder).Files();
   inputs.push_back(rawFile);
   for (int i = 0; i < 3; ++i) {
      if (!CheckOutputIsNoInput(PedestalFile(outputFolder, kFamilyIDs[i], fileRun), inputs, error) ||
          !files[i].CreateForWriter(PedestalFile(outputFolder, kFamilyIDs[i], fileRun), PendingFile::kInOrder, error))
         return false;
      std::string temp = files[i].TempPath();
      TKaDetFamily *family = input.Event().GetFamily(kFamilyIDs[i]);
      if (!family || !family->WritePedFile(temp.data())) {
         // Returning here also drops the files already made: a PendingFile without a Commit
         // removes its temporary file when destroyed.
         error = files[i].FinalPath() + ": cannot be written";
         return false;
      }
   }
   // A null result is no failure of the job: the pedestal files are still put in place, and Report
   // passes on the reason.
   calibration.reset(calibrator.Finish(why));
   if (!calibration)
      noCalibration = why.Data();
   else if (!CheckOutputIsNoInput(CalibrationFile(outputFolder, fileRun), inputs, error))
      return false;
   // The three files (and the calibration) replace those of the same run together.
   PedestalFolderLock lock(outputFolder, PedestalFolderLock::kPublish);
   // The lock is held until Run returns, so it covers the calibration as well as these files.
   for (PendingFile &file : files) {
      if (!file.Commit(error))
         return false;
      written.push_back(file.FinalPath());
   }
   if (calibration) {
      // Set before WriteTo, so that the stored object carries the same run as its file name.
      calibration->SetRun(fileRun);
      calibrationFile = CalibrationFile(outputFolder, fileRun);
      FrameworkOutput out;
      if (!out.Create(calibrationFile, "", &input.Identity(), error))
         return false;
      if (!calibration->WriteTo(&out.File())) {
         error = calibrationFile + ": could not write " + calibrationFile;
         return false;
      }
      if (!out.Commit(error))
         return false;
      // Drawn only once the calibration file is in place; a failed picture still makes Run return
      // false.
      if (!plotsFolder.empty() && !WriteCalibrationPlots(*calibration, plotsFolder, pdf, pictures, error))
         return false;
   }
   return true;
}

void PedestalJob::Report(FILE *out) const
{
   std::fprintf(out, "pedestal: %lld pedestal records of %lld in %s (%s)\n", pedestalRecords, records,
                rawFile.c_str(), weighted ? "CalcPed" : "AddPed");
   for (const std::string &file : written)
      std::fprintf(out, "pedestal: wrote %s\n", file.c_str());
   // Goes to stderr and ends the report, since Run can succeed without a calibration.
   if (!calibration) {
      std::fprintf(stderr, "pedestal: no calibration: %s\n", noCalibration.c_str());
      return;
   }
   std::fprintf(out, "pedestal: wrote the calibration %s\n", calibrationFile.c_str());
   PrintCalibrationTable(*calibration, out);
   if (!plotsFolder.empty())
      std::fprintf(out, "pedestal: wrote %zu pictures of the calibration to %s\n", pictures.size(), plotsFolder.c_str());
}

} // namespace norrik
