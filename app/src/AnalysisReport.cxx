/*
 * Draws an analysis on one canvas of six pads and saves it as a picture, with a PDF beside it on
 * request. Track histograms take the first two pads, a plane's residual and charge the next two,
 * and the devices' efficiency maps what is left. A running pad number lets the maps move up when
 * no plane has a residual.
 */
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
   // A telescope plane's residual, unless the fit pins every one to zero (two
   // planes per projection): then a device's residual tells the resolution.
   const PlaneHistograms *shown = nullptr;
   // The first plane with a residual is kept as a fallback; the search ends at the first whose
   // width exceeds 1e-9.
   for (const PlaneHistograms &plane : planes)
      if (plane.residual) {
         if (!shown) shown = &plane;
         if (plane.residual->GetStdDev() > 1e-9) {
            shown = &plane;
            break;
         }
      }
   if (shown) {
      TH1 *residual = shown->residual;
      if (residual->GetStdDev() <= 1e-9 && !devices.empty()) residual = devices.front().ResidualU();
      canvas.cd(pad++);
      residual->Draw();
      canvas.cd(pad++);
      shown->charge->Draw();
   }
   for (const DeviceUnderTest &d : devices) {
      // Two maps fit after a residual and a charge, four without them; further devices are not
      // drawn.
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
