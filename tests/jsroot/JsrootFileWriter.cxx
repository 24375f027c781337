// Writes a framework file for JSROOT to read, and a JSON of every value JSROOT must find in it.
//   jsroot_file_writer <file.root> <expected.json>
#include "ExpectedValues.h"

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
   array->SetOwner();
   TNamed *named = new TNamed("named", "a title with \"quotes\"");
   TPolyLine3D *line = new TPolyLine3D(5, "");
   for (int i = 0; i < 5; i++) line->SetPoint(i, 0.5 * i, -1.25 * i, 3 + i);
   line->SetLineColor(4);
   TPolyMarker3D *marker = new TPolyMarker3D(1, 1, "");
   marker->SetPoint(0, 1.5, 2.5, -3.5);
   marker->SetMarkerColor(7);
   array->Add(named);
   array->AddAt(line, 2);
   array->AddAt(marker, 3);
   return array;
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
   framework->Write("framework");
   expected.AddKey("framework", 1, framework);
   TNamed second("named", "second cycle");
   second.Write();
   expected.AddKey("named", 1, &second);

   file.Close();
   if (file.TestBit(TFile::kWriteError)) return 1;
   for (const char *cls : {"TObject", "TNamed", "TAttLine", "TAttMarker"}) expected.AddStreamer(cls);
   std::string error;
   if (!expected.Save(argv[2], error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
   }
   delete framework;
   return 0;
}
