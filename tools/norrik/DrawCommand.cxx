// norrik draw: a picture of the set-up of a geometry folder, optionally with one record of a
// raw file on top of the pads' outlines: its hits coloured by value, or its raw values when no
// pedestals are known.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "EventPicture.h"
#include "EventWalk.h"
#include "Options.h"
#include "PedestalFiles.h"
#include "PictureFile.h"
#include "RawFileList.h"
#include "RunInput.h"
#include "SetupFolder.h"
#include "SetupPicture.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TDirectory.h"
#include "TFile.h"
#include "TH1.h"
#include "TKaDetFamily.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TText.h"
#include "TView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using norrik::ColourScale;
using norrik::CollectHits;
using norrik::CollectRawValues;
using norrik::PadValue;
using norrik::ViewChoice;

// What one record shows: the coloured pads, the caption naming the record and the scale's title.
struct RecordPicture {
   // An empty list is not an error: Read still succeeds and the caption then counts 0.
   std::vector<PadValue> values;
   std::string caption;
   std::string scaleTitle;
};

// Where the pedestals of a record come from: a folder of pedestal files, the pedestal records
// of the raw file itself, or nowhere (raw values are shown then).
struct RecordChoice {
   // Counted from 1 over the records of the file, whatever their type, so pedestal records count
   // too.
   long long record = 1;
   // Has two uses: it is the threshold passed to CollectHits or CollectRawValues, and the bottom
   // of the colour scale, the latter only when --min was given.
   double minimum = 0;
   double maximum = 0; // the top of the colour scale with --max
   // When set, it takes precedence over pedestal records in the raw file.
   std::string pedestalFolder;
   long long pedestalRun = -1;
   // Applied only when pedestals are known; a picture of raw values ignores it.
   norrik::HitCuts cut;
};

// What every picture of one command line shares.
struct DrawSettings {
   std::string setupFolder = norrik::SetupFolder::Default();
   bool points = false;
   bool keepGoing = false;
   // In pixels. The option limits it to 16 to 10000, which keeps the later casts to Int_t and
   // unsigned within range.
   long long size = 700;
   RecordChoice choice;
   ViewChoice view;
   // Needed beside the numbers because 0 is both their default and a value that can be typed.
   bool minGiven = false, maxGiven = false; // the colour scale's ends fixed
};

// Reads one record of a raw file and takes its hits, or its raw values without pedestals.
class RecordReader {
public:
   // Keeps references only: input must have been prepared, and both arguments must outlive the
   // reader. DrawOne meets this by using a temporary within one expression.
   RecordReader(norrik::RunInput &input, const RecordChoice &choice) : fInput(input), fChoice(choice) {}

   // Settles the pedestals first, then passes over the file to pick out the chosen record.
   // Pedestals from the file's own records cost an extra pass before that one. On failure it
   // returns false with the reason in error, and picture is not to be used.
   bool Read(RecordPicture &picture, std::string &error)
   {
      const norrik::RawFacts &facts = fInput.Facts();
      // The option already ensures a record of at least 1; the upper end depends on the file and
      // is checked here, before any pass over its records. Record 12 of a file with 10 stops at
      // this point.
      if (fChoice.record > facts.records) {
         error = fInput.RawFile() + ": has " + std::to_string(facts.records) + " records, not " +
                 std::to_string(fChoice.record);
         return false;
      }
      TKaEvent &event = fInput.Event();
      std::string pedestals;
      // A named folder wins over the file's own pedestal records. With neither, the text stays
      // empty, and that selects raw values below.
      if (!fChoice.pedestalFolder.empty()) {
         // Receives the run whose pedestals were read, so that the caption names that one rather
         // than the requested number.
         long long run = -1;
         if (!norrik::ReadPedestals(event, fChoice.pedestalFolder, fChoice.pedestalRun, run, error)) return false;
         pedestals = "pedestals of run " + std::to_string(run) + " in " + fChoice.pedestalFolder;
      } else if (const long long records = facts.byType[kpedestal]) {
         if (!AddFilePedestals(error)) return false;
         pedestals = "pedestals of the file's " + std::to_string(records) + " pedestal records";
      }
      // The caption text doubles as the flag: it is filled exactly when one of the two sources
      // above has delivered pedestals.
      const bool hits = !pedestals.empty();
      // The cuts must be set before the pass below, where FillData looks for the hits.
      if (hits) norrik::SetCuts(event, fChoice.cut);

      long long seen = 0, records = 0;
      std::string record;
      const bool read = fInput.ReadAll(
         [&](TKaEvent &current) {
            // Counts each record handed over and acts on one. For record 3, counts 1 and 2 return
            // at once, 3 is taken, and later ones return again. Values and name are collected
            // here, while current holds that record.
            if (++seen != fChoice.record) return;
            record = "run " + std::to_string(current.GetRun()) + " event " +
                     std::to_string(current.GetEventNumber()) + " (record " + std::to_string(seen) + ")";
            if (hits) {
               // FillData has to run before CollectHits, which takes the hits it found. The raw
               // values in the other branch need no such step.
               current.FillData();
               picture.values = CollectHits(current, fChoice.minimum);
            } else
               picture.values = CollectRawValues(current, fChoice.minimum);
         },
         "draw", records, error);
      if (!read) return false;
      const std::string count = std::to_string(picture.values.size());
      if (hits) {
         picture.caption = fInput.RawFile() + ", " + record + ": " + count + " hits, " + pedestals;
         picture.scaleTitle = "hit value (raw - pedestal)";
      } else {
         picture.caption = fInput.RawFile() + ", " + record + ": " + count +
                           " pads by raw value, pedestal included (no pedestals known)";
         picture.scaleTitle = "raw value (no pedestals)";
      }
      return true;
   }

private:
   // AddPed over every pedestal record of the file.
   bool AddFilePedestals(std::string &error)
   {
      long long records = 0;
      // A complete pass of its own: the pedestals have to be accumulated in the event before Read
      // goes over the file again, since the chosen record may come before some of the pedestal
      // records. Records of other types are passed over.
      return fInput.ReadAll(
         [](TKaEvent &event) {
            if (event.GetDataType() == kpedestal) event.AddPed();
         },
         "pedestals", records, error);
   }

   // Neither reference is owned; the event with its pedestals lives in the input, which is why
   // they carry over from one pass to the next.
   norrik::RunInput &fInput;
   const RecordChoice &fChoice;
};

// An object of a framework file drawn alone: a histogram with its draw option (TH2: COLZ).
int DrawFromFile(const std::string &output, const std::string &path, const std::string &name, std::string option,
                 long long size, const norrik::Options &options)
{
   // Keeps a histogram read from the file out of the directory's list of objects, so that the
   // unique_ptr below is its one owner. The setting is global to the process.
   TH1::AddDirectory(kFALSE);
   // The constructor yields an object even when opening fails, so the test is IsOpen and not a
   // null pointer.
   std::unique_ptr<TFile> file(new TFile(path.c_str(), "READ"));
   if (!file->IsOpen()) {
      options.Fail("cannot read " + path);
      return 1;
   }
   TString key;
   Short_t cycle;
   // Splits "name;cycle": "h;2" gives key h and cycle 2. Without a cycle the framework fills in
   // 9999, which stands for the highest cycle present.
   TDirectory::DecodeNameCycle(name.c_str(), key, cycle);
   // Looking up the key first separates a name that does not exist from an object that exists but
   // cannot be read, which is reported further down.
   if (!file->GetKey(key.Data(), cycle)) {
      options.Fail(path + " has no key " + name);
      return 1;
   }
   std::unique_ptr<TObject> obj(file->Get(name.c_str()));
   // The cast gives null both for a null object and for one of another class; the message then
   // looks at obj to tell the two apart.
   auto *histogram = dynamic_cast<TH1 *>(obj.get());
   if (!histogram) {
      options.Fail(obj ? name + " of " + path + " is a " + obj->ClassName() + ", not a histogram"
                       : name + " of " + path + " cannot be read");
      return 1;
   }
   // A typed option is left as it is, and a one-dimensional histogram keeps the framework's
   // default drawing.
   if (option.empty() && histogram->GetDimension() > 1) option = "COLZ";
   // Multiplying before dividing keeps the integer ratio: 700 gives 700 by 500, and 16 gives 16 by
   // 11.
   TCanvas canvas("norrik_draw", name.c_str(), (Int_t)size, (Int_t)(size * 5 / 7));
   histogram->Draw(option.c_str());
   std::string error;
   const bool saved = norrik::SavePicture(canvas, output, {path}, error);
   // The canvas refers to the histogram without owning it, so it is emptied while obj still holds
   // the histogram.
   canvas.Clear();
   if (!saved) {
      // SavePicture may fail and leave error empty; the status is 1 all the same.
      if (!error.empty()) options.Fail(error);
      return 1;
   }
   return 0;
}

// Has two separate paths: DrawFromFile for a histogram, and DrawOne for the set-up, called once
// without a raw file or once for each raw file. Run makes the checks that concern the whole
// command line, so DrawOne is left with failures of reading, building and saving.
class DrawCommand : public norrik::Command {
public:
   const char *Name() const override { return "draw"; }
   const char *Summary() const override { return "picture of the set-up, or of the hits of one record on it"; }

   int Run(const std::vector<std::string> &args) override
   {
      std::string output, rawFile, framework, object, drawOption;
      DrawSettings settings;
      // These references are short names for the fields of settings: what the options store
      // through them is what DrawOne later receives.
      std::string &setupFolder = settings.setupFolder;
      bool &points = settings.points, &keepGoing = settings.keepGoing;
      long long &size = settings.size;
      RecordChoice &choice = settings.choice;
      ViewChoice &view = settings.view;
      norrik::Options options(
         Name(), "OUTPUT [RAWFILE...]",
         "Draws the set-up of a geometry folder as a figure: every pad's outline in the colour\n"
         "of its family, named in a legend; axes in mm, two along the drawing seen from a named\n"
         "side (--view beam, side or top), else three on the edges of the range's box (x, y from\n"
         "-50 to 50, z the beam from -10 to 10) at the angles --theta and --phi; strip planes\n"
         "whose strips would merge at --size as their outline and a few strips (--points:\n"
         "every pad's centre instead of its outline).\n"
         "With --raw, one record of the raw file is read and drawn over the set-up, in paler\n"
         "colours then: FillData finds its hits, and the pad of every hit is drawn in the\n"
         "colour of the hit value (raw minus pedestal). The pedestals are those of the pedestal\n"
         "files of --pedestal-dir, else the running mean (AddPed) of the file's own pedestal\n"
         "records; a file without pedestal records and without --pedestal-dir shows every pad by\n"
         "its raw value, pedestal included, as the caption says. A colour scale at the right tells\n"
         "the values. With --file and --object a histogram of a framework file is drawn instead,\n"
         "with its axes, title and statistics (--option: the draw option, e.g. E, HIST, COLZ, BOX;\n"
         "two-dimensional ones default to COLZ) on a picture of --size by 5/7 of it. The format\n"
         "follows the extension of OUTPUT: .png, .svg, .pdf, .ps or .eps.\n"
         "Several raw files (--raw run*.raw) give one picture each, named after OUTPUT and the\n"
         "run: hits.png becomes hits_Run<run>.png; two files of the same run are refused before\n"
         "any is read.\n" +
            std::string(norrik::RawFileList::kHelp));
      std::vector<std::string> moreRawFiles;
      options.AddArgument("OUTPUT", "picture file to write", &output);
      // The shell expands "--raw run*.raw" to several words: the first becomes the value of --raw
      // and the others arrive here.
      options.AddArguments("RAWFILE", "more raw files after the one of --raw, one picture each", &moreRawFiles);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &setupFolder);
      options.AddFlag("points", "draw the pads' centres instead of their outlines", &points);
      options.AddString("raw", "FILE", "raw event file: draw the hits of one record", &rawFile);
      options.AddInt("record", "record of the raw file to show, from 1 (default 1)", 1, 2147483647,
                     &choice.record);
      norrik::AddPedestalOptions(options, &choice.pedestalFolder, &choice.pedestalRun);
      norrik::AddCutOption(options, &choice.cut);
      norrik::AddKeepGoingOption(options, &keepGoing);
      options.AddDouble("min",
                        "smallest hit value (or raw value) that colours a pad, and the bottom of the colour "
                        "scale (default: 0 for the pads, the values' own for the scale)",
                        &choice.minimum);
      options.AddDouble("max",
                        "top of the colour scale: larger values take its top colour (default: the values' own); "
                        "--min and --max give every record the same scale",
                        &choice.maximum);
      options.AddChoice("view", {"default", "beam", "side", "top"},
                        "looking direction: the pad's angles, along the beam, from the side, from above",
                        &view.name);
      options.AddDouble("theta", "pad angle theta in degrees (default 30)", &view.theta);
      options.AddDouble("phi", "pad angle phi in degrees (default 30)", &view.phi);
      options.AddInt("size", "width and height of the picture in pixels (default 700)", 16, 10000, &size);
      options.AddString("file", "FILE", "framework file holding the histogram to draw", &framework);
      options.AddString("object", "NAME", "key of the histogram to draw (\"name\" or \"name;cycle\")", &object);
      options.AddString("option", "OPTION", "draw option of the histogram", &drawOption);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      // Either option alone leads into this branch, so that a missing or empty partner is
      // reported. It returns before the checks on view, scale and pedestals, which do not concern
      // a histogram.
      if (options.Given("file") || options.Given("object")) {
         if (framework.empty() || object.empty()) {
            options.Fail("--file and --object go together");
            return 2;
         }
         if (!rawFile.empty()) {
            options.Fail("--raw and --file exclude each other");
            return 2;
         }
         return DrawFromFile(output, framework, object, drawOption, size, options);
      }
      // "--view default" may stand beside the angles, because that view is the one that uses them.
      if (view.name != "default" && (options.Given("theta") || options.Given("phi"))) {
         options.Fail("--view and --theta/--phi exclude each other");
         return 2;
      }
      // Done before the range test, which an infinite --max would pass.
      if (!std::isfinite(view.theta) || !std::isfinite(view.phi) || !std::isfinite(choice.minimum) ||
          !std::isfinite(choice.maximum)) {
         options.Fail("angles, --min and --max must be finite numbers");
         return 2;
      }
      // Equal ends are refused too: --min 5 --max 5 leaves no range to colour. With just one end
      // given there is nothing to compare yet, as the other comes from the record's values.
      if (options.Given("min") && options.Given("max") && !(choice.maximum > choice.minimum)) {
         options.Fail("--max must be above --min");
         return 2;
      }
      // An empty folder name would otherwise look like no folder at all, and the picture would
      // silently use the file's own pedestals or raw values.
      if (choice.pedestalFolder.empty() && options.Given("pedestal-dir")) {
         options.Fail("--pedestal-dir needs a folder name");
         return 2;
      }

      if (!moreRawFiles.empty() && rawFile.empty()) {
         options.Fail("raw files are drawn with --raw: " + moreRawFiles.front() + " needs it");
         return 2;
      }
      settings.minGiven = options.Given("min");
      settings.maxGiven = options.Given("max");
      // Without a raw file there is no run to name the picture after, so OUTPUT is used exactly as
      // typed.
      if (rawFile.empty()) return DrawOne(settings, rawFile, output, options);
      // Putting the file of --raw in front restores the order of the command line.
      moreRawFiles.insert(moreRawFiles.begin(), rawFile);
      const norrik::RawFileList files(moreRawFiles);
      // The flag is false because OUTPUT is no obstacle to several files: it serves as a pattern
      // for their names. What remains to be refused is two files of one run, whose pictures would
      // share a name.
      if (const int refused = files.RefuseSharedOutputs(
             options, false, "", "their pictures would both be " + norrik::RawFileList::PerRunName(output, "<run>")))
         return refused;
      return files.ForEach(options, norrik::RawFileList::kTogether, [&](const std::string &raw, size_t) {
         const std::string run = std::to_string(norrik::RawFileList::RunOf(raw));
         // With several files, hits.png becomes hits_Run12.png for run 12; a single file keeps
         // OUTPUT unchanged.
         return DrawOne(settings, raw, files.Several() ? norrik::RawFileList::PerRunName(output, run) : output,
                        options);
      });
   }

private:
   // The set-up alone (rawFile empty), or one record of rawFile on it, into output.
   static int DrawOne(const DrawSettings &settings, const std::string &rawFile, const std::string &output,
                      const norrik::Options &options)
   {
      const std::string &setupFolder = settings.setupFolder;
      const bool points = settings.points, keepGoing = settings.keepGoing;
      const long long size = settings.size;
      const RecordChoice &choice = settings.choice;
      // A copy, as settings is const and shared by the pictures of one command line.
      ViewChoice view = settings.view;
      std::string error;
      norrik::RunInput input;
      std::unique_ptr<TKaEvent> geometry;
      // Not owned: it points into geometry for the set-up alone and into input for a record. Both
      // are declared outside the branches so that they last until the picture is saved.
      TKaEvent *event = nullptr;
      RecordPicture picture;
      if (keepGoing) input.KeepGoing("draw");
      if (rawFile.empty()) {
         geometry = norrik::SetupFolder(setupFolder).Build(error);
         event = geometry.get();
      } else if (input.Prepare(setupFolder, rawFile, error)) {
         event = &input.Event();
         if (!RecordReader(input, choice).Read(picture, error)) event = nullptr;
      }
      // Failures to build the set-up, to prepare the input and to read the record all meet here
      // with a null event and their reason in error.
      if (!event) {
         options.Fail(error);
         return 1;
      }

      if (points)
         event->DrawPoint();
      else
         event->Draw();
      // Drawing the event leaves its canvas as the current pad. It is picked up at once, and the
      // cast below relies on this pad being the canvas itself.
      TVirtualPad *canvas = gPad;
      static_cast<TCanvas *>(canvas)->SetCanvasSize((UInt_t)size, (UInt_t)size);
      view.Apply(*canvas);
      // Held by pointers outside the branches because the canvas still needs what they drew when
      // it is saved; at most one of the two is created.
      std::unique_ptr<norrik::EventPicture> overlay;
      std::unique_ptr<norrik::SetupPicture> figure;
      if (rawFile.empty()) {
         figure = std::make_unique<norrik::SetupPicture>("Set-up of " + setupFolder + ", seen " + view.Words());
         figure->Draw(*event, *canvas, static_cast<unsigned>(size));
      }
      if (!rawFile.empty()) {
         // A null pointer leaves that end to the values. With --min 0 alone, the bottom is fixed
         // at 0 and the top follows the record; with both given, successive pictures can be
         // compared by colour.
         const ColourScale scale(picture.values, settings.minGiven ? &choice.minimum : nullptr,
                                 settings.maxGiven ? &choice.maximum : nullptr);
         overlay = std::make_unique<norrik::EventPicture>(picture.values, picture.caption, picture.scaleTitle);
         overlay->Draw(*event, *canvas, static_cast<unsigned>(size), scale);
         // the picture's text as glyphs is not searchable in every format: say it on stdout too
         std::printf("draw: %s; colours: %s from %g to %g\n", picture.caption.c_str(), picture.scaleTitle.c_str(),
                     scale.Minimum(), scale.Maximum());
      }
      std::vector<std::string> inputs = norrik::SetupFolder(setupFolder).Files();
      inputs.push_back(rawFile);
      if (!choice.pedestalFolder.empty())
         for (const std::string &file : norrik::PedestalInputs(choice.pedestalFolder)) inputs.push_back(file);
      const bool saved = norrik::SavePicture(*canvas, output, inputs, error);
      // Both drew on the canvas, so they are released while it still exists; deleting it first
      // would turn the order round.
      overlay.reset();
      figure.reset();
      delete canvas; // the next file's picture gets a canvas of its own
      // Tested after the clean-up, so that a picture that could not be saved leaves no canvas
      // behind for the next file.
      if (!saved) {
         if (!error.empty()) options.Fail(error);
         return 1;
      }
      return 0;
   }
};

// Add sorts by name, so "draw" comes after "analyse" in the registry whichever of the two
// registers first.
NORRIK_REGISTER_COMMAND(DrawCommand);

} // namespace
