/*
 * Draws three pictures for each detector of a calibration: pedestal and noise by channel, the
 * distribution of the noise, and the common mode of each chip. For each picture, histograms are
 * filled from the calibration, drawn on a canvas and handed to Save, which writes a PNG and, if
 * asked, a PDF, and appends the names of the files written. Pads keep pointers to what is drawn,
 * so the histograms have to live until Save returns. The first failure ends the whole run, with
 * the reason in error.
 */
#include "CalibrationPlots.h"

#include "PictureFile.h"

#include "TCanvas.h"
#include "TError.h"
#include "TH1F.h"
#include "TKaCalibration.h"
#include "TKaDetCalib.h"
#include "TStyle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace norrik {

namespace {

const int kPedestalColour = 4; // blue
const int kRawColour = 2;      // red
const int kNoiseColour = 4;
const int kBoundaryColour = 15; // grey

// A histogram of one value per channel (or chip), not owned by any directory.
std::unique_ptr<TH1F> PerChannel(const TKaDetCalib &c, const char *what, const char *title, int n, int colour,
                                 float (*value)(const TKaDetCalib &, int))
{
   // The detector's name keeps histogram names apart between detectors. Bin numbers start at 1, as
   // bin 0 is ROOT's underflow, so channel i goes to bin i + 1 and covers i to i + 1.
   auto h = std::make_unique<TH1F>(TString::Format("%s_%s", c.GetName(), what).Data(), title, n, 0, n);
   h->SetDirectory(nullptr);
   h->SetStats(kFALSE);
   h->SetLineColor(colour);
   for (int i = 0; i < n; ++i) h->SetBinContent(i + 1, value(c, i));
   return h;
}

// The range of the values of h over its bins with data, with room above and below.
void FrameRange(TH1F &h, const TKaDetCalib &c, double &low, double &high, bool fromZero)
{
   // Start values that real entries replace; if still crossed after the loop, no channel had data
   // and both become 0.
   low = 1e30;
   high = -1e30;
   for (int i = 0; i < h.GetNbinsX(); ++i) {
      if (c.GetStatus(i) & TKaDetCalib::kNoData) continue;
      low = std::min(low, h.GetBinContent(i + 1));
      high = std::max(high, h.GetBinContent(i + 1));
   }
   if (low > high) low = high = 0;
   // Values from 100 to 150 get 4 of room and the frame 96 to 154; equal values still get 0.5, so
   // the frame keeps some height.
   const double room = std::max(0.08 * (high - low), 0.5);
   low = fromZero ? 0 : low - room;
   high += room;
}

// Thin grey lines at the first channel of every chip after the first: a
// histogram of tenth-channel bins, at the frame's top in the bins of the
// boundaries and at its bottom elsewhere.
std::unique_ptr<TH1F> ChipBoundaries(const TKaDetCalib &c, double low, double high)
{
   const int n = c.GetNChannels();
   auto h = std::make_unique<TH1F>(TString::Format("%s_chips", c.GetName()).Data(), "", 10 * n, 0, n);
   h->SetDirectory(nullptr);
   h->SetStats(kFALSE);
   h->SetLineColor(kBoundaryColour);
   for (int bin = 1; bin <= 10 * n; ++bin) h->SetBinContent(bin, low);
   // A chip that starts at channel 128 gets bin 1281, from 128 to 128.1. The loop begins at chip
   // 1, as the first needs no line.
   for (int chip = 1; chip < c.GetNChips(); ++chip) h->SetBinContent(10 * c.GetChipFirst(chip) + 1, high);
   // Drawn into the current pad, so the frame must be there already.
   h->Draw("HIST SAME");
   return h;
}

bool Save(TCanvas &canvas, const std::string &base, bool pdf, std::vector<std::string> &written, std::string &error)
{
   for (const char *ext : {".png", ".pdf"}) {
      if (std::string(ext) == ".pdf" && !pdf) continue;
      const std::string file = base + ext;
      if (!SavePicture(canvas, file, {}, error)) {
         if (error.empty()) error = file + ": could not be written";
         return false;
      }
      // Only files really written are listed; a PNG stays listed if its PDF then fails.
      written.push_back(file);
   }
   return true;
}

bool ChannelPicture(const TKaDetCalib &c, const std::string &base, bool pdf, std::vector<std::string> &written,
                    std::string &error)
{
   const int n = c.GetNChannels();
   TCanvas canvas(TString::Format("%s_channels", c.GetName()).Data(), "", 1200, 900);
   canvas.Divide(1, 2);
   // Holds the boundary lines of both pads until the canvas is saved.
   std::vector<std::unique_ptr<TH1F>> boundaries;
   canvas.cd(1);
   auto pedestal = PerChannel(c,
                              "pedestal",
                              TString::Format("Pedestal, family %d detector %d (%d records);channel;pedestal [ADC counts]",
                                              c.GetFamID(), c.GetDetID(), c.GetNRecords())
                                 .Data(),
                              n, kPedestalColour, [](const TKaDetCalib &d, int i) { return d.GetPedestal(i); });
   double low, high;
   FrameRange(*pedestal, c, low, high, false);
   pedestal->SetMinimum(low);
   pedestal->SetMaximum(high);
   pedestal->Draw("HIST");
   boundaries.push_back(ChipBoundaries(c, low, high));
   // Drawn again, so that the data lie over the grey lines.
   pedestal->Draw("HIST SAME");
   canvas.cd(2);
   auto raw = PerChannel(c, "rawnoise",
                         TString::Format("Noise, family %d detector %d: raw (red), common mode subtracted (blue);channel;"
                                         "noise [ADC counts]",
                                         c.GetFamID(), c.GetDetID())
                            .Data(),
                         n, kRawColour, [](const TKaDetCalib &d, int i) { return d.GetRawNoise(i); });
   auto noise = PerChannel(c, "noise", "", n, kNoiseColour, [](const TKaDetCalib &d, int i) { return d.GetNoise(i); });
   // The raw noise alone sets the frame for both curves, and it starts from zero.
   FrameRange(*raw, c, low, high, true);
   raw->SetMinimum(low);
   raw->SetMaximum(high);
   raw->Draw("HIST");
   boundaries.push_back(ChipBoundaries(c, low, high));
   raw->Draw("HIST SAME");
   noise->Draw("HIST SAME");
   return Save(canvas, base + "_channels", pdf, written, error);
}

bool NoisePicture(const TKaDetCalib &c, const std::string &base, bool pdf, std::vector<std::string> &written,
                  std::string &error)
{
   // The axis ends 5 percent above the largest noise, since a value at the upper edge would fall
   // into the overflow bin: 10 gives 10.5. With no noise at all it runs from 0 to 1.
   float top = 0;
   for (int i = 0; i < c.GetNChannels(); ++i) top = std::max(top, c.GetNoise(i));
   TH1F h(TString::Format("%s_noisedist", c.GetName()).Data(),
          TString::Format("Noise, family %d detector %d: %d dead, %d noisy;common-mode-corrected noise [ADC counts];"
                          "channels",
                          c.GetFamID(), c.GetDetID(), c.GetNWith(TKaDetCalib::kDead), c.GetNWith(TKaDetCalib::kNoisy))
             .Data(),
          100, 0, std::max(1.05 * top, 1.0));
   h.SetDirectory(nullptr);
   h.SetLineColor(kNoiseColour);
   for (int i = 0; i < c.GetNChannels(); ++i)
      if (!(c.GetStatus(i) & TKaDetCalib::kNoData)) h.Fill(c.GetNoise(i));
   TCanvas canvas(TString::Format("%s_noise", c.GetName()).Data(), "", 900, 600);
   h.Draw("HIST");
   return Save(canvas, base + "_noise", pdf, written, error);
}

bool CommonModePicture(const TKaDetCalib &c, const std::string &base, bool pdf, std::vector<std::string> &written,
                       std::string &error)
{
   const int chips = c.GetNChips();
   // Six chips give 4 columns and, rounded up, 2 rows: a canvas of 1500 by 650 pixels.
   const int columns = chips <= 1 ? 1 : chips <= 4 ? 2 : 4;
   const int rows = (chips + columns - 1) / columns;
   TCanvas canvas(TString::Format("%s_commonmode", c.GetName()).Data(), "", 300 * columns + 300, 250 * rows + 150);
   canvas.Divide(columns, rows);
   std::vector<std::unique_ptr<TH1F>> histograms;
   for (int chip = 0; chip < chips; ++chip) {
      canvas.cd(chip + 1);
      const double range = c.GetCMRange(chip);
      auto h = std::make_unique<TH1F>(
         TString::Format("%s_cm%d", c.GetName(), chip).Data(),
         TString::Format("chip %d: spread %.2f;common mode [ADC counts];records", chip, c.GetCMSpread(chip))
            .Data(),
         TKaDetCalib::kCMBins, -range, range);
      h->SetDirectory(nullptr);
      h->SetStats(kFALSE);
      h->SetLineColor(kNoiseColour);
      // The calibration counts its bins from 0, ROOT from 1.
      for (int bin = 0; bin < TKaDetCalib::kCMBins; ++bin) h->SetBinContent(bin + 1, c.GetCMCount(chip, bin));
      h->Draw("HIST");
      histograms.push_back(std::move(h));
   }
   return Save(canvas, base + "_commonmode", pdf, written, error);
}

} // namespace

// dir must exist, as it is not made here. Files go to dir under the detector's name, and written
// is added to, not cleared.
bool WriteCalibrationPlots(const TKaCalibration &calibration, const std::string &dir, bool pdf,
                           std::vector<std::string> &written, std::string &error)
{
   struct stat info;
   if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      error = dir + ": not a folder";
      return false;
   }
   // The pictures are listed once at the end, not announced one by one.
   QuietFrameworkInfo quiet;
   for (int d = 0; d < calibration.GetNDetCalibs(); ++d) {
      const TKaDetCalib *c = calibration.GetDetCalib(d);
      // An empty detector slot is passed over.
      if (!c) continue;
      const std::string base = dir + "/" + c->GetName();
      if (!ChannelPicture(*c, base, pdf, written, error) || !NoisePicture(*c, base, pdf, written, error) ||
          !CommonModePicture(*c, base, pdf, written, error))
         return false;
   }
   return true;
}

} // namespace norrik
