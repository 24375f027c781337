// norrik draw: a picture of the set-up of a geometry folder, optionally with one record of a
// raw file coloured by value on top of the pads' outlines.
#include "Command.h"
#include "CommonOptions.h"
#include "Options.h"
#include "RunInput.h"
#include "SetupFolder.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TText.h"
#include "TView.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Viewing angles: a named direction or the pad's theta and phi.
struct ViewChoice {
   std::string name = "default";
   double theta = 30;
   double phi = 30;

   void Apply(TVirtualPad &pad) const
   {
      TView *view = pad.GetView();
      Int_t irep = 0;
      if (name == "beam")
         view->SetView(270, 0, 0, irep); // down the beam (z) axis: x to the right, y up
      else if (name == "side")
         view->SetView(180, 90, 90, irep); // from -x: the beam to the right, y up
      else if (name == "top")
         view->SetView(90, 90, 90, irep); // from above (+y): the beam to the right, x up
      else {
         pad.SetTheta(theta);
         pad.SetPhi(phi);
      }
   }
};

// The value of a pad in one record: its raw channel value.
struct PadValue {
   TKaPad *pad;
   double value;
};

// Every active pad of the event whose channel holds a value of at least `minimum`.
std::vector<PadValue> CollectValues(TKaEvent &event, double minimum)
{
   std::vector<PadValue> values;
   event.ResetFamilyIterator();
   while (TKaDetFamily *family = event.GetNextFamily()) {
      family->ResetDetectorIterator();
      while (TKaDetector *detector = family->GetNextDetector()) {
         TObjArray *pads = detector->GetPadList();
         if (!pads) continue;
         for (Int_t id = pads->LowerBound(); id <= pads->GetLast(); id++) {
            TKaPad *pad = detector->GetPad(id);
            const Int_t channel = id - pads->LowerBound();
            if (!pad || !pad->IsActive() || channel >= detector->GetNChannels()) continue;
            const Short_t raw = detector->GetRaw(channel);
            if (raw >= 0 && raw >= minimum) values.push_back({pad, (double)raw});
         }
      }
   }
   return values;
}

// Maps values onto the spectrum of the colour table (51 violet .. 99 red) and draws its key.
class ColourScale {
public:
   static const int kFirst = 51, kColours = 49;

   explicit ColourScale(const std::vector<PadValue> &values)
   {
      for (const PadValue &v : values) {
         fMin = std::min(fMin, v.value);
         fMax = std::max(fMax, v.value);
      }
      if (values.empty()) fMin = fMax = 0;
   }

   Color_t ColourOf(double value) const
   {
      const double span = fMax - fMin;
      const int step = span > 0 ? (int)std::lround((value - fMin) / span * (kColours - 1)) : kColours - 1;
      return (Color_t)(kFirst + std::max(0, std::min(kColours - 1, step)));
   }

   // A bar at the right edge of the current pad with the lowest, middle and highest value.
   void Draw(const char *title, std::vector<std::unique_ptr<TObject>> &keep) const
   {
      const double x1 = 0.88, x2 = 0.91, y1 = 0.2, y2 = 0.8, step = (y2 - y1) / kColours;
      for (int i = 0; i < kColours; i++) {
         auto *box = new TBox(x1, y1 + i * step, x2, y1 + (i + 1) * step);
         box->SetFillColor(kFirst + i);
         box->SetFillStyle(1001);
         box->SetLineWidth(0);
         Keep(box, keep);
      }
      auto *frame = new TBox(x1, y1, x2, y2);
      frame->SetFillStyle(0);
      Keep(frame, keep);
      const double mid = 0.5 * (fMin + fMax);
      const double labels[][2] = {{y1, fMin}, {0.5 * (y1 + y2), mid}, {y2, fMax}};
      for (const auto &label : labels) Label(0.915, label[0], Number(label[1]), 12, keep);
      Label(0.895, y2 + 0.03, title, 21, keep);
   }

private:
   static std::string Number(double v)
   {
      char text[32];
      std::snprintf(text, sizeof text, "%g", v);
      return text;
   }
   static void Label(double x, double y, const std::string &text, Short_t align,
                     std::vector<std::unique_ptr<TObject>> &keep)
   {
      auto *label = new TText(x, y, text.c_str());
      label->SetTextAlign(align);
      label->SetTextSize(0.025f);
      Keep(label, keep);
   }
   static void Keep(TObject *obj, std::vector<std::unique_ptr<TObject>> &keep)
   {
      obj->Draw();
      keep.emplace_back(obj);
   }

   double fMin = 1e300, fMax = -1e300;
};

// Each pad with a value: a thick outline and a full marker in the colour of its value.
void DrawValues(const std::vector<PadValue> &values, const ColourScale &scale,
                std::vector<std::unique_ptr<TObject>> &keep)
{
   for (const PadValue &v : values) {
      TKaPad *pad = v.pad;
      const Double_t x[5] = {pad->GetCornersX0(), pad->GetCornersX1(), pad->GetCornersX2(), pad->GetCornersX3(),
                             pad->GetCornersX0()};
      const Double_t y[5] = {pad->GetCornersY0(), pad->GetCornersY1(), pad->GetCornersY2(), pad->GetCornersY3(),
                             pad->GetCornersY0()};
      const Double_t z[5] = {pad->GetCornersZ0(), pad->GetCornersZ1(), pad->GetCornersZ2(), pad->GetCornersZ3(),
                             pad->GetCornersZ0()};
      auto *outline = new TPolyLine3D(5, x, y, z);
      outline->SetLineColor(scale.ColourOf(v.value));
      outline->SetLineWidth(3);
      outline->Draw();
      keep.emplace_back(outline);
      auto *centre = new TPolyMarker3D(1, 20);
      centre->SetPoint(0, pad->GetXcent(), pad->GetYcent(), pad->GetZcent());
      centre->SetMarkerColor(scale.ColourOf(v.value));
      centre->SetMarkerSize(0.6f);
      centre->Draw();
      keep.emplace_back(centre);
   }
}

bool FileWritten(const std::string &path)
{
   struct stat info;
   return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

class DrawCommand : public norrik::Command {
public:
   const char *Name() const override { return "draw"; }
   const char *Summary() const override { return "picture of the set-up, or of one record on it"; }

   int Run(const std::vector<std::string> &args) override
   {
      std::string output, rawFile, setupFolder = norrik::SetupFolder::Default();
      bool points = false;
      long long record = 1, size = 700;
      double minimum = 0;
      ViewChoice view;
      norrik::Options options(
         Name(), "OUTPUT",
         "Draws the set-up of a geometry folder as the library draws an event: every pad's outline\n"
         "in the colour of its plane (--points: its centre) in a view of x, y from -50 to 50 and\n"
         "z (the beam) from -10 to 10. With --raw, one record of the raw file is read and every\n"
         "pad whose raw value is at least --min is drawn over the outlines in the colour of its\n"
         "value; a colour scale at the right tells the values. The format follows the extension\n"
         "of OUTPUT: .png, .svg, .pdf, .ps or .eps.");
      options.AddArgument("OUTPUT", "picture file to write", &output);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &setupFolder);
      options.AddFlag("points", "draw the pads' centres instead of their outlines", &points);
      options.AddString("raw", "FILE", "raw event file: colour the pads by the values of one record", &rawFile);
      options.AddInt("record", "record of the raw file to show, from 1 (default 1)", 1, 2147483647, &record);
      options.AddDouble("min", "smallest raw value that colours a pad (default 0)", &minimum);
      options.AddChoice("view", {"default", "beam", "side", "top"},
                        "looking direction: the pad's angles, along the beam, from the side, from above",
                        &view.name);
      options.AddDouble("theta", "pad angle theta in degrees (default 30)", &view.theta);
      options.AddDouble("phi", "pad angle phi in degrees (default 30)", &view.phi);
      options.AddInt("size", "width and height of the picture in pixels (default 700)", 16, 10000, &size);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      if (view.name != "default" && (options.Given("theta") || options.Given("phi"))) {
         options.Fail("--view and --theta/--phi exclude each other");
         return 2;
      }
      if (!std::isfinite(view.theta) || !std::isfinite(view.phi) || !std::isfinite(minimum)) {
         options.Fail("angles and --min must be finite numbers");
         return 2;
      }

      std::string error;
      norrik::RunInput input;
      std::unique_ptr<TKaEvent> geometry;
      TKaEvent *event = nullptr;
      std::vector<PadValue> values;
      if (rawFile.empty()) {
         geometry = norrik::SetupFolder(setupFolder).Build(error);
         event = geometry.get();
      } else if (input.Prepare(setupFolder, rawFile, error)) {
         event = &input.Event();
         if (!ReadRecord(input, record, minimum, values, error)) event = nullptr;
      }
      if (!event) {
         options.Fail(error);
         return 1;
      }

      if (points)
         event->DrawPoint();
      else
         event->Draw();
      TVirtualPad *canvas = gPad;
      static_cast<TCanvas *>(canvas)->SetCanvasSize((UInt_t)size, (UInt_t)size);
      view.Apply(*canvas);
      std::vector<std::unique_ptr<TObject>> overlay;
      if (!rawFile.empty()) {
         const ColourScale scale(values);
         DrawValues(values, scale, overlay);
         scale.Draw("raw value", overlay);
         Caption(rawFile, record, values.size(), overlay);
      }
      std::remove(output.c_str());
      canvas->SaveAs(output.c_str());
      overlay.clear();
      if (!FileWritten(output)) return 1;
      return 0;
   }

private:
   // Reads the raw file up to the record wanted and takes the values of its pads.
   static bool ReadRecord(norrik::RunInput &input, long long record, double minimum, std::vector<PadValue> &values,
                          std::string &error)
   {
      if (record > input.Facts().records) {
         error = input.RawFile() + ": has " + std::to_string(input.Facts().records) + " records, not " +
                 std::to_string(record);
         return false;
      }
      long long seen = 0, records = 0;
      const bool read = input.ReadAll(
         [&](TKaEvent &event) {
            if (++seen == record) values = CollectValues(event, minimum);
         },
         "draw", records, error);
      return read;
   }

   static void Caption(const std::string &rawFile, long long record, size_t coloured,
                       std::vector<std::unique_ptr<TObject>> &keep)
   {
      const std::string text = rawFile + ", record " + std::to_string(record) + ": " + std::to_string(coloured) +
                               " pads with a value";
      auto *caption = new TText(0.02, 0.97, text.c_str());
      caption->SetTextAlign(13);
      caption->SetTextSize(0.022f);
      caption->Draw();
      keep.emplace_back(caption);
   }
};

NORRIK_REGISTER_COMMAND(DrawCommand);

} // namespace
