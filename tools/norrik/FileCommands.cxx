// norrik write / ls / read: the events of a run in a framework file, and what such a file holds.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "EventPicture.h"
#include "EventWalk.h"
#include "FrameworkOutput.h"
#include "Options.h"
#include "PedestalFiles.h"
#include "PendingFile.h"
#include "PictureFile.h"
#include "RawFileList.h"
#include "RunInput.h"
#include "SetupFolder.h"

#include "TCanvas.h"
#include "TFile.h"
#include "TH1.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKey.h"
#include "TList.h"
#include "TStreamerInfo.h"
#include "TTree.h"
#include "TBranch.h"
#include "TObjArray.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts of what an event holds.
struct EventContents {
   int families = 0, detectors = 0, pads = 0, hits = 0;

   // Takes the event by non-const reference because walking it moves the iterators inside the
   // event and its families. Don't build one in the middle of another walk over the same event:
   // that walk would lose its place.
   explicit EventContents(TKaEvent &event)
   {
      // Families get a pass of their own because ForEachDetector calls back per detector, so a
      // family without detectors would go uncounted. This pass must end before the next one
      // starts, as both use the event's single family iterator.
      event.ResetFamilyIterator();
      while (event.GetNextFamily()) families++;
      norrik::ForEachDetector(event, [this](TKaDetFamily &, TKaDetector &detector) {
         detectors++;
         pads += detector.GetNPads();
         hits += detector.GetNDetHits();
      });
   }
};

// "N entries, branches: run/I, event/I, ..." of a tree.
std::string DescribeTree(const TTree &tree)
{
   std::string text = std::to_string(tree.GetEntries()) + " entries, branches:";
   TObjArray *branches = tree.GetListOfBranches();
   // For a branch made from a leaf list the title is that list, such as run/I, which is why the
   // title is printed and not the name. The separator depends on i: a space before the first
   // branch, a comma before later ones. A tree without branches ends at "branches:".
   for (Int_t i = 0; i < branches->GetEntriesFast(); i++)
      text += std::string(i ? ", " : " ") + static_cast<TBranch *>(branches->UncheckedAt(i))->GetTitle();
   return text;
}

// Reads every entry of a tree: kFALSE (the tree has reported why) at the first one that fails.
bool ReadEveryEntry(TTree &tree)
{
   // GetEntry returns the number of bytes read and a negative value on an I/O error, so 0 bytes is
   // not a failure here. A tree with no entries passes.
   for (Long64_t e = 0; e < tree.GetEntries(); e++)
      if (tree.GetEntry(e) < 0) return false;
   return true;
}

// One line telling what an object read from a file is.
std::string Describe(TObject *obj)
{
   // snprintf cuts the text at 511 characters plus the terminator, so a very long title is
   // shortened, not overrun.
   char line[512];
   // Trees return early as a std::string because their branch list has no fixed length and need
   // not fit into line.
   if (auto *tree = dynamic_cast<TTree *>(obj)) return "tree " + std::string(tree->GetName()) + ": " + DescribeTree(*tree);
   if (auto *event = dynamic_cast<TKaEvent *>(obj)) {
      // Counting walks the event and leaves its iterators at their ends.
      EventContents n(*event);
      std::snprintf(line, sizeof line, "run %d, event %d, data type %d: %d families, %d detectors, %d pads, %d hits",
                    event->GetRun(), event->GetEventNumber(), (int)event->GetDataType(), n.families, n.detectors, n.pads,
                    n.hits);
   } else if (auto *family = dynamic_cast<TKaDetFamily *>(obj)) {
      std::snprintf(line, sizeof line, "family %d: %d detectors", family->GetDetTypeID(), family->GetNDetectors());
   } else if (auto *detector = dynamic_cast<TKaDetector *>(obj)) {
      std::snprintf(line, sizeof line, "detector %d of family %d: %d pads, %d hits", detector->GetDetID(),
                    detector->GetDetTypeID(), detector->GetNPads(), detector->GetNDetHits());
   } else if (auto *h = dynamic_cast<TH1 *>(obj)) {
      // snprintf returns the length the full text would have had, even when it was cut. With n =
      // 40 the next piece goes to line + 40 with 472 bytes left; with n = 600 the buffer is
      // already full, and the checks on n below skip the rest. Without them line + n would point
      // past the buffer and sizeof line - n would wrap around to a huge size.
      int n = std::snprintf(line, sizeof line, "%s: %d bins on [%g, %g)", h->GetTitle(), h->GetNbinsX(),
                            h->GetXaxis()->GetXmin(), h->GetXaxis()->GetXmax());
      // Histograms of two or more dimensions also get their y axis. n grows by the length of this
      // piece, so it has to be checked again before the statistics are appended.
      if (h->GetDimension() > 1 && n > 0 && n < (int)sizeof line)
         n += std::snprintf(line + n, sizeof line - n, " x %d bins on [%g, %g)", h->GetNbinsY(),
                            h->GetYaxis()->GetXmin(), h->GetYaxis()->GetXmax());
      if (n > 0 && n < (int)sizeof line)
         std::snprintf(line + n, sizeof line - n, ", %.0f entries, mean %g, std dev %g", h->GetEntries(), h->GetMean(),
                       h->GetStdDev());
   } else {
      std::snprintf(line, sizeof line, "%s", obj->GetTitle());
   }
   return line;
}

// Draws an object of the library into the current canvas; false for one that cannot be drawn.
bool DrawObject(TObject *obj, bool points)
{
   // With points set, the pads' centres are drawn instead of their outlines. The result of the
   // library's own draw call is passed on, so true here means that the object reported success.
   if (auto *event = dynamic_cast<TKaEvent *>(obj)) return points ? event->DrawPoint() : event->Draw();
   if (auto *family = dynamic_cast<TKaDetFamily *>(obj)) return points ? family->DrawPoint() : family->Draw();
   if (auto *detector = dynamic_cast<TKaDetector *>(obj)) return points ? detector->DrawPoint() : detector->Draw();
   // The result of a pad's draw call is not looked at, so a pad counts as drawn once the call
   // returns.
   if (auto *pad = dynamic_cast<TKaPad *>(obj)) {
      points ? pad->DrawPoint() : pad->Draw();
      return true;
   }
   return false;
}

// On true, file owns an open TFile. On false the message has already been given through options,
// and the caller has only to return its exit status; file then still holds an object, but one that
// is not open.
bool OpenForReading(const std::string &path, std::unique_ptr<TFile> &file, const norrik::Options &options)
{
   // The file reports why it cannot be opened; the command says which one it was.
   file.reset(new TFile(path.c_str(), "READ"));
   if (file->IsOpen()) return true;
   options.Fail("cannot read " + path);
   return false;
}

// Run sorts the arguments into raw files and an optional output, then calls Write once per raw
// file. Write fills a pending output file and commits it as its last step, so each earlier error
// return leaves without a commit.
class WriteCommand : public norrik::Command {
   // zlib at level 5: every event carries the pads of the whole set-up, and
   // they repeat from one event to the next; about 37 times the raw file.
   static constexpr long long kDefaultCompression = 105;

public:
   const char *Name() const override { return "write"; }
   const char *Summary() const override { return "the events of a raw file, and the set-up, into a framework file"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string setupFolder = norrik::SetupFolder::Default(), pedestalFolder;
      std::vector<std::string> arguments;
      long long pedestalRun = -1;
      norrik::HitCuts cut;
      bool outlines = false, keepGoing = false;
      long long compression = kDefaultCompression;
      norrik::Options options(
         Name(), "RAWFILE... [OUTPUT]",
         "Reads every record of RAWFILE on the geometry of the set-up and writes the event after\n"
         "each one to OUTPUT (default Events_Run<run>.root) under the key event_<record>, from 1;\n"
         "the set-up itself, before any record, goes under the key setup. An event is the\n"
         "library's TKaEvent object as the reader leaves it: its families, detectors and pads\n"
         "with their positions, the record's header, and with --pedestal-dir the pedestals and\n"
         "the hits of signal records (FillData); the raw values themselves are not kept, the\n"
         "raw file stays the record of them. Every event can be read back alone, by norrik read\n"
         "or any reader of the framework's files. The objects are compressed with the\n"
         "framework's setting (--compression). The file appears under its name only once it\n"
         "is complete. Several raw files are written one after another, each into the file\n"
         "of its own run, Events_Run<run>.root: OUTPUT cannot be given then (a last argument\n"
         "that is a raw file is one more input, never an output), and two files of the same\n"
         "run are refused before any is read.\n" +
            std::string(norrik::RawFileList::kHelp));
      options.AddArguments("RAWFILE", "raw event files, then the framework file to write (one raw file only)",
                           &arguments);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &setupFolder);
      norrik::AddPedestalOptions(options, &pedestalFolder, &pedestalRun);
      norrik::AddCutOption(options, &cut);
      norrik::AddKeepGoingOption(options, &keepGoing);
      options.AddFlag("outlines", "store every pad with its outline and centre marker", &outlines);
      // The value is 100 * algorithm + level, so 105 means algorithm 1 at level 5. The upper limit
      // of 109 also keeps the later cast to int free of loss.
      options.AddInt("compression", "the framework's compression setting, 100 * algorithm + level: 0 none, 101 to 109 "
                     "zlib at that level (default 105)", 0, 109, &compression);
      // The Add calls above were handed the addresses of the local variables, so their values
      // count only from here on. An outcome other than kRun ends the command with the status that
      // ExitStatus gives for it.
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      std::string output;
      // For two arguments of which LooksRaw rejects the second, the second becomes the output and
      // is removed from the inputs. If LooksRaw accepts it, both stay inputs. A single argument
      // stays an input whatever it looks like, since there must be something to read.
      if (arguments.size() > 1 && !norrik::RawFileList::LooksRaw(arguments.back())) {
         output = arguments.back();
         arguments.pop_back();
      }
      // Built after the output has been taken off the list, so that the output is not treated as a
      // raw file.
      const norrik::RawFileList files(arguments);
      // A non-zero result is the exit status to return. The check comes before ForEach, so a clash
      // of names stops the command before a long run has begun.
      if (const int refused = files.RefuseSharedOutputs(
             options, !output.empty(), "OUTPUT takes one raw file; several are written to Events_Run<run>.root each",
             "their event files would both be Events_Run<run>.root"))
         return refused;
      // Either pedestal option asks for hits. This has to be worked out before the next line fills
      // in the current folder, because after that the folder is never empty. With --pedestal-run
      // alone, hits is true and the folder becomes "."; with neither option, Write receives an
      // empty folder, which it takes as no hits.
      const bool hits = !pedestalFolder.empty() || options.Given("pedestal-run");
      if (pedestalFolder.empty()) pedestalFolder = ".";
      return files.ForEach(options, norrik::RawFileList::kTogether, [&](const std::string &rawFile, size_t) {
         return Write(rawFile, output, setupFolder, hits ? pedestalFolder : "", pedestalRun, cut, outlines,
                      keepGoing, compression, options);
      });
   }

private:
   // One raw file into output (empty: Events_Run<run>.root); pedestalFolder empty: no hits.
   static int Write(const std::string &rawFile, std::string output, const std::string &setupFolder,
                    const std::string &pedestalFolder, long long pedestalRun, const norrik::HitCuts &cut,
                    bool outlines, bool keepGoing, long long compression, const norrik::Options &options)
   {
      std::string error;
      norrik::RunInput input;
      if (keepGoing) input.KeepGoing("write");
      // The event is fetched from input only after Prepare has succeeded. It is held by reference,
      // so input has to live as long as the event is used.
      if (!input.Prepare(setupFolder, rawFile, error)) {
         options.Fail(error);
         return 1;
      }
      TKaEvent &event = input.Event();
      const bool hits = !pedestalFolder.empty();
      if (hits) {
         long long usedRun = -1;
         // Pedestals go into the event before the first record is read, because FillData in the
         // loop below needs them to make hits. They are also in place when the set-up is written.
         if (!norrik::ReadPedestals(event, pedestalFolder, pedestalRun, usedRun, error)) {
            options.Fail(error);
            return 1;
         }
      }
      norrik::SetCuts(event, cut);
      // output is a copy, so the default name is made afresh for each raw file: a first run of 12
      // gives Events_Run12.root. The name can be chosen only after Prepare, which supplies the run
      // number.
      if (output.empty()) output = "Events_Run" + std::to_string(input.Facts().firstRun) + ".root";
      // Declared after input, so the canvas is destroyed before input, whose event has been drawn
      // into it.
      std::unique_ptr<TCanvas> canvas;
      // Drawing gives the pads the outlines and centre markers that are to be stored with them. It
      // therefore has to happen before the set-up and the first event are written, and the canvas
      // must exist before the draw calls.
      if (outlines) {
         canvas.reset(new TCanvas("norrik_write", "outlines of the pads"));
         event.Draw();
         event.DrawPoint();
      }

      // Gathers the files being read, the pedestal files included when hits are wanted, so that an
      // output naming one of them can be refused.
      std::vector<std::string> inputs = input.Inputs();
      if (hits)
         for (const std::string &file : norrik::PedestalInputs(pedestalFolder))
            inputs.push_back(file);
      norrik::FrameworkOutput out;
      // The order matters: Create is not reached when the output turns out to be one of the
      // inputs, so that input is not touched. Either call leaves its reason in error.
      if (!norrik::CheckOutputIsNoInput(output, inputs, error) ||
          !out.Create(output, "events of " + rawFile, &input.Identity(), error, static_cast<int>(compression))) {
         options.Fail(error);
         return 1;
      }
      TFile &file = out.File();
      // WriteTObject returns the number of bytes written, so a result of 0 or less is a failure.
      // The set-up is written ahead of ReadAll, while the event has not yet taken in a record.
      bool written = file.WriteTObject(&event, "setup") > 0;
      long long records = 0, index = 0;
      // Calls the function below with the event after each record. A failure of the reading is
      // kept in readAll and not returned at once, because the output still has to be closed.
      bool readAll = input.ReadAll(
         [&](TKaEvent &current) {
            // Hits have to be filled before the event is written, or the stored copy would lack
            // them. Records of other data types are stored without this step.
            if (hits && current.GetDataType() == kSIGNAL) current.FillData();
            // Once a write has failed, written stays false and the test stops there: nothing more
            // is written and index no longer advances. index is raised before use, so the first
            // key is event_1.
            written = written && file.WriteTObject(&current, ("event_" + std::to_string(++index)).c_str()) > 0;
         },
         "write", records, error);
      std::string unwritten;
      // Close stands first so that it runs whatever happened before. It reports into a string of
      // its own, which keeps the reason left by ReadAll in error. If both reading and writing
      // failed, the reading error is the one shown.
      if (!out.Close(unwritten) || !readAll || !written) {
         options.Fail(readAll ? "cannot write " + output : error);
         return 1;
      }
      std::error_code sizeUnknown;
      // The size is taken after Close, when the data has been written out, and before Commit,
      // while the file is still under its temporary path. The overload with an error code does not
      // throw, so a size that cannot be read does not stop the commit.
      const unsigned long long size = std::filesystem::file_size(out.Pending().TempPath(), sizeUnknown);
      if (!out.Commit(error)) {
         options.Fail(error);
         return 1;
      }
      std::printf("write: %lld events of %s in %s (%llu bytes)\n", index, rawFile.c_str(), output.c_str(), size);
      return 0;
   }
};

// Prints the framework's own listing first, then opens the trees one by one for their entries and
// branches. It stops at the first tree that cannot be read, whereas the read command goes on to
// the next key.
class LsCommand : public norrik::Command {
public:
   const char *Name() const override { return "ls"; }
   const char *Summary() const override { return "the keys of a framework file"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string path;
      bool streamers = false;
      norrik::Options options(Name(), "FILE",
                              "Lists the keys of FILE as the framework does: class, name;cycle and title;\n"
                              "then each tree with its number of entries and its branches (leaf lists).");
      options.AddArgument("FILE", "framework file", &path);
      options.SetRequiredArguments(1);
      options.AddFlag("streamers", "also list the class descriptions (StreamerInfo) the file carries", &streamers);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      std::unique_ptr<TFile> file;
      if (!OpenForReading(path, file, options)) return 1;
      file->ls();
      // The trees of the file, with their entries and branches.
      TList *keys = file->GetListOfKeys();
      for (Int_t i = 0; i < keys->GetSize(); i++) {
         TKey *key = (TKey *)keys->At(i);
         // The comparison is with the exact class name, so objects of classes derived from TTree
         // are left out, and other objects are not read into memory at all.
         if (std::string(key->GetClassName()) != "TTree") continue;
         // ReadObj creates a new object that the caller must delete. The tree goes at the end of
         // each pass, while the file it belongs to is still open. The pointer is null both when
         // reading fails and when the object is not a tree.
         std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(key->ReadObj()));
         if (!tree) {
            options.Fail(path + ": tree " + key->GetName() + ";" + std::to_string(key->GetCycle()) + " cannot be read");
            return 1;
         }
         std::printf("  TREE: %s;%d\t%s\n", key->GetName(), key->GetCycle(), DescribeTree(*tree).c_str());
      }
      if (streamers) {
         // The list is made for the caller, who has to delete it.
         std::unique_ptr<TList> infos(file->GetStreamerInfoList());
         if (!infos) {
            options.Fail(path + ": its class descriptions cannot be read");
            return 1;
         }
         for (Int_t i = 0; i < infos->GetSize(); i++) infos->At(i)->ls();
      }
      return 0;
   }
};

// How read draws what it read.
struct PictureChoice {
   norrik::ViewChoice view;
   // Used for both sides of the canvas, so 700 gives a picture of 700 by 700 pixels.
   long long size = 700;
   double minimum = 0, maximum = 0;
   // These tell a limit given as 0 from one not given, since both leave 0 in the value. With --min
   // 0 the colour scale gets a pointer to 0; without --min it gets a null pointer.
   bool fixedMinimum = false, fixedMaximum = false;
};

// Run picks the keys, then reads, describes and, if asked, draws them one at a time, so one object
// is in memory at once. A failure is remembered in the exit status and the remaining keys are
// still read.
class ReadCommand : public norrik::Command {
public:
   const char *Name() const override { return "read"; }
   const char *Summary() const override { return "read the objects of a framework file back, or draw one"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string path, key, picture;
      bool points = false;
      PictureChoice look;
      norrik::Options options(Name(), "FILE [KEY]",
                              "Reads every object of FILE (or the one under KEY, \"name\" or \"name;cycle\") back\n"
                              "and tells what it holds, one line each (a tree: its entries, every one read,\n"
                              "and its branches). With --draw the object read, an event, family, detector or\n"
                              "pad, is drawn into a picture file. An event of a file written with pedestals\n"
                              "(norrik write --pedestal-dir) is drawn with its hits coloured by value, as\n"
                              "norrik draw --raw draws a record.\n"
                              "\n"
                              "The framework's format has no checksum: a damaged record that still reads as a\n"
                              "consistent object (a flipped bit in a number, say) is read without complaint.");
      options.AddArgument("FILE", "framework file", &path);
      options.AddArgument("KEY", "key of the object to read", &key);
      options.SetRequiredArguments(1);
      options.AddString("draw", "PICTURE", "draw the object of KEY into this picture file (.png, .svg, .pdf)",
                        &picture);
      options.AddFlag("points", "draw the pads' centres instead of their outlines", &points);
      options.AddChoice("view", {"default", "beam", "side", "top"},
                        "looking direction: the pad's angles, along the beam, from the side, from above",
                        &look.view.name);
      options.AddInt("size", "height of the picture in pixels (default 700)", 16, 10000, &look.size);
      options.AddDouble("min", "bottom of an event's colour scale, and the smallest hit value shown", &look.minimum);
      options.AddDouble("max", "top of an event's colour scale", &look.maximum);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      look.fixedMinimum = options.Given("min");
      look.fixedMaximum = options.Given("max");
      // The two limits are compared only if both were given: --min 5 --max 5 is refused, while
      // --max -1 alone passes although the unused minimum is 0. Errors in the options return 2,
      // errors with the file or its objects return 1.
      if (!std::isfinite(look.minimum) || !std::isfinite(look.maximum) ||
          (look.fixedMinimum && look.fixedMaximum && !(look.maximum > look.minimum))) {
         options.Fail("--min and --max must be finite, --max above --min");
         return 2;
      }
      // Without a key, each object of the file would be drawn into the same picture path, so a
      // single object has to be named.
      if (!picture.empty() && key.empty()) {
         options.Fail("--draw needs the KEY of the object to draw");
         return 2;
      }
      std::unique_ptr<TFile> file;
      if (!OpenForReading(path, file, options)) return 1;

      // The keys belong to the file; the vector only points to them and must not delete them.
      std::vector<TKey *> keys;
      if (key.empty()) {
         TList *all = file->GetListOfKeys();
         for (Int_t i = 0; i < all->GetSize(); i++) keys.push_back((TKey *)all->At(i));
      } else {
         TString name;
         Short_t cycle;
         // "event_3;2" gives the name event_3 and cycle 2. Without a cycle the framework sets a
         // value that makes GetKey return the highest one.
         TDirectory::DecodeNameCycle(key.c_str(), name, cycle);
         if (TKey *found = file->GetKey(name.Data(), cycle)) keys.push_back(found);
      }
      // Only a key that was asked for and not found is an error. A file without keys passes
      // through the empty loop and returns 0.
      if (keys.empty() && !key.empty()) {
         options.Fail(path + " has no key " + key);
         return 1;
      }
      int status = 0;
      for (TKey *k : keys) {
         std::unique_ptr<TObject> obj(k->ReadObj());
         auto *tree = dynamic_cast<TTree *>(obj.get());
         // ReadObj brings in the description of a tree but not its entries, so those are read one
         // by one here to find damaged ones. obj is tested first because it may be null.
         if (!obj || (tree && !ReadEveryEntry(*tree))) {
            options.Fail(path + ": " + k->GetName() + ";" + std::to_string(k->GetCycle()) + " cannot be read");
            status = 1;
            continue;
         }
         std::printf("%s;%d\t%s\t%s\n", k->GetName(), k->GetCycle(), k->GetClassName(), Describe(obj.get()).c_str());
         const std::string title = path + " " + k->GetName();
         if (!picture.empty() && !Draw(obj.get(), points, look, title, picture, path, options)) status = 1;
      }
      return status;
   }

private:
   static bool Draw(TObject *obj, bool points, const PictureChoice &look, const std::string &title,
                    const std::string &picture, const std::string &source, const norrik::Options &options)
   {
      // The drawing comes first because the code below works on whatever pad is current
      // afterwards; no canvas is made here. If there is still none, the object counts as one that
      // cannot be drawn.
      if (!DrawObject(obj, points) || !gPad) {
         options.Fail(std::string("a ") + obj->ClassName() + " cannot be drawn");
         return false;
      }
      TVirtualPad *canvas = gPad;
      if (TCanvas *c = canvas->GetCanvas())
         c->SetCanvasSize(static_cast<UInt_t>(look.size), static_cast<UInt_t>(look.size));
      look.view.Apply(*canvas);
      // Declared outside the block below so that the hit picture is still alive when the canvas is
      // saved.
      std::unique_ptr<norrik::EventPicture> hits;
      if (auto *event = dynamic_cast<TKaEvent *>(obj)) {
         char caption[512];
         std::vector<norrik::PadValue> values;
         values = norrik::CollectHits(*event, look.fixedMinimum ? look.minimum : 0);
         // An event with pedestals but no hits is captioned "0 hits", which is a real result. The
         // other caption is for events with neither, where hits were probably never computed.
         if (!values.empty() || norrik::HasPedestals(*event))
            std::snprintf(caption, sizeof caption, "%s: run %d event %d: %zu hits", title.c_str(), event->GetRun(),
                          event->GetEventNumber(), values.size());
         else
            std::snprintf(caption, sizeof caption,
                          "%s: run %d event %d: no hits stored (written without pedestals?)", title.c_str(),
                          event->GetRun(), event->GetEventNumber());
         const norrik::ColourScale scale(values, look.fixedMinimum ? &look.minimum : nullptr,
                                         look.fixedMaximum ? &look.maximum : nullptr);
         hits = std::make_unique<norrik::EventPicture>(values, caption, "hit value (raw - pedestal)");
         hits->Draw(*event, *canvas, static_cast<unsigned>(look.size), scale);
      }
      std::string error;
      if (!norrik::SavePicture(*canvas, picture, {source}, error)) {
         // An empty error still means failure, but there is then no text for the command to add.
         if (!error.empty()) options.Fail(error);
         return false;
      }
      return true;
   }
};

// The classes live in an unnamed namespace, so code elsewhere cannot name them and these
// registrations are what makes them known outside.
NORRIK_REGISTER_COMMAND(WriteCommand);
NORRIK_REGISTER_COMMAND(LsCommand);
NORRIK_REGISTER_COMMAND(ReadCommand);

} // namespace
