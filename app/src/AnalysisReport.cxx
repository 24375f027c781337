#include "AnalysisReport.h"

#include "AnalysisHistograms.h"
#include "DeviceUnderTest.h"
#include "PictureFile.h"

#include "TCanvas.h"
#include "TH1F.h"
#include "TH2F.h"

namespace norrik {

bool WriteAnalysisReport(const TrackHistograms &tracks, const std::vector<PlaneHistograms> &planes,
                         const std::vector<DeviceUnderTest> &devices, const std::string &path, bool pdf,
                         const std::vector<std::string> &inputs, std::string &error)
{
   TCanvas canvas("report", "analysis report", 1500, 1000);
   canvas.Divide(3, 2);
   int pad = 1;
   canvas.cd(pad++);
   if (tracks.chi2->GetEntries() > 0)
      tracks.chi2->Draw();
   else
      tracks.slopeY->Draw();
   canvas.cd(pad++);
   tracks.slopeX->Draw();
   for (const PlaneHistograms &plane : planes)
      if (plane.residual) {
         canvas.cd(pad++);
         plane.residual->Draw();
         canvas.cd(pad++);
         plane.charge->Draw();
         break;
      }
   for (const DeviceUnderTest &d : devices) {
      if (pad > 6) break;
      canvas.cd(pad++);
      TH2F *map = d.EfficiencyMap();
      map->SetMinimum(0);
      map->SetMaximum(1);
      map->Draw("COLZ");
   }
   // The command's report names the pictures.
   QuietFrameworkInfo quiet;
   for (const std::string &file : {path, pdf ? path.substr(0, path.rfind('.')) + ".pdf" : std::string()}) {
      if (file.empty()) continue;
      if (!SavePicture(canvas, file, inputs, error)) {
         if (error.empty()) error = file + ": could not be written";
         return false;
      }
   }
   return true;
}

} // namespace norrik
