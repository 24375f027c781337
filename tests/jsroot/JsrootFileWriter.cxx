// Writes a framework file for JSROOT to read, and a JSON of every value JSROOT must find in it.
//   jsroot_file_writer <file.root> <expected.json>
#include "ExpectedValues.h"
#include "RawFile.h"
#include "SetupFolder.h"

#include "TCanvas.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaPed.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTestData.h"

#include "TFile.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"

#include <cstdio>
#include <string>

namespace {

// Framework objects: shared, empty and polymorphic slots, and the polylines that pads carry.
TObjArray *FrameworkObjects()
{
   TObjArray *array = new TObjArray;
   // The array owns its elements, so the single delete of it at the end of main frees the name,
   // the line and the marker too.
   array->SetOwner();
   TNamed *named = new TNamed("named", "a title with \"quotes\"");
   TPolyLine3D *line = new TPolyLine3D(5, "");
   // The points run from (0, 0, 3) to (2, -5, 7) in steps that binary floats hold exactly, so
   // comparing them needs no allowance for rounding.
   for (int i = 0; i < 5; i++) line->SetPoint(i, 0.5 * i, -1.25 * i, 3 + i);
   line->SetLineColor(4);
   TPolyMarker3D *marker = new TPolyMarker3D(1, 1, "");
   marker->SetPoint(0, 1.5, 2.5, -3.5);
   marker->SetMarkerColor(7);
   array->Add(named);
   // Add has filled slot 0, so placing the line at 2 leaves slot 1 null. The reader has to keep
   // that gap: named, null, line, marker.
   array->AddAt(line, 2);
   array->AddAt(marker, 3);
   return array;
}

// The sample set-up with every pad outlined, the silicon pads marked too, and a few hits per
// detector that point at its pads.
TKaEvent *SetupEvent(std::string &error)
{
   // release() hands the event over to the caller, and main deletes it. On a null result main
   // prints the text in error and gives up.
   TKaEvent *event = norrik::SetupFolder(NORRIK_DATA_DIR).Build(error).release();
   if (!event) return nullptr;
   event->SetSoftware(3);
   event->SetEvent(42);
   event->SetRun(1202);
   event->SetDate(19970612);
   event->SetTime(134501);
   event->SetDataType(kSIGNAL);
   event->Draw();
   if (TKaDetFamily *sarn = event->GetFamily(TKaSarnFamily::kFamID)) sarn->DrawPoint();
   // The iterator is rewound so that the loop starts at the first family, wherever an earlier walk
   // may have stopped. The detector iterator is rewound for the same reason.
   event->ResetFamilyIterator();
   while (TKaDetFamily *family = event->GetNextFamily()) {
      family->ResetDetectorIterator();
      while (TKaDetector *det = family->GetNextDetector()) {
         det->SetCut(2.5f + det->GetDetID());
         for (Int_t id : {0, 3}) {
            // Pad ids need not start at zero, so the offset is added to the lower bound of the
            // table. With a lower bound of 1, offset 3 asks for pad 4, while the hit keeps ID 3.
            // Without a table the base is 0.
            TKaPad *pad = det->GetPad(id + (det->GetPadList() ? det->GetPadList()->LowerBound() : 0));
            if (!pad) continue;
            TKaDetHit *hit = new TKaDetHit;
            hit->SetID(id);
            // The value depends on both channel and detector, so a mix-up shows. Channel 3 of
            // detector 1 gets 10.25 * 4 + 1 = 42.
            hit->SetValue(10.25f * (id + 1) + det->GetDetID());
            hit->SetPad(pad);
            hit->SetDetector(det);
            det->AddDetHit(hit);
         }
      }
   }
   return event;
}

// A reader on a raw file of one pedestal record: its file name, positions and flags.
TKaTestData *RawReader(const std::string &path)
{
   norrik::RawRecord record;
   record[norrik::RawRecord::kDataType] = norrik::RawRecord::kPedestal;
   record.FillCounts();
   {
      // The inner block destroys the writer before a reader is made on the same path.
      norrik::RawFileWriter out(path);
      out.Write(record);
   }
   // The path is const, while the constructor is given a pointer to characters it could change,
   // hence the copy.
   std::string name = path;
   return new TKaTestData(&name[0]);
}

} // namespace

int main(int argc, char **argv)
{
   if (argc != 3) {
      std::fprintf(stderr, "usage: %s <file.root> <expected.json>\n", argv[0]);
      return 2;
   }
   ExpectedValues expected;
   TFile file(argv[1], "RECREATE", "written for JSROOT");
   if (!file.IsOpen()) return 1;

   TObjArray *framework = FrameworkObjects();
   // With kSingleKey the array becomes one key. Without it the collection would write each element
   // under a key of its own.
   framework->Write("framework", TObject::kSingleKey);
   expected.AddKey("framework", 1, framework);
   TNamed second("named", "second cycle");
   // Write without a name takes the object's own name as the key. The array element called "named"
   // lies inside the framework key, so this is the first cycle of that name.
   second.Write();
   expected.AddKey("named", 1, &second);

   // The canvas has to exist before SetupEvent runs, because the Draw calls there put their
   // objects on the current pad.
   TCanvas canvas("jsroot", "pads of the set-up");
   std::string error;
   TKaEvent *event = SetupEvent(error);
   if (!event) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
   }
   event->Write("setup");
   expected.AddKey("setup", 1, event);
   // A detector alone brings its event along, the same objects once each.
   TKaDetector *detector = event->GetFamily(TKaRK53Family::kFamID)->GetDetector(1);
   detector->Write("ringdetector");
   expected.AddKey("ringdetector", 1, detector);

   TKaTestData *reader = RawReader(std::string(argv[1]) + ".raw");
   reader->Write("reader");
   expected.AddKey("reader", 1, reader);
   TKaPed ped;
   ped.SetPedestal(101.5);
   ped.SetSigma(2.25);
   ped.SetCutoff(7.0);
   ped.Write("ped");
   expected.AddKey("ped", 1, &ped);
   TKaSetup setup;
   setup.Write("driver");
   expected.AddKey("driver", 1, &setup);

   // Closing still writes the list of keys and the header, so the error bit is tested after it and
   // covers those writes too.
   file.Close();
   if (file.TestBit(TFile::kWriteError)) return 1;
   for (const char *cls : {"TObject", "TNamed", "TAttLine", "TAttMarker", "TKaEvent", "TKaDetFamily", "TKaSarnFamily",
                           "TKaTeleFamily", "TKaRK53Family", "TKaDetector", "TKaSarnDetector", "TKaTeleDetector",
                           "TKaPad", "TKaRK53Pad", "TKaDetHit", "TKaTestData", "TKaPed", "TKaSetup"})
      expected.AddStreamer(cls);
   if (!expected.Save(argv[2], error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
   }
   // The detector written above is a pointer into the event, so it gets no delete of its own.
   delete framework;
   delete event;
   delete reader;
   return 0;
}
