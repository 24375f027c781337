#ifndef NORRIK_SETUPFOLDER_H
#define NORRIK_SETUPFOLDER_H

#include <memory>
#include <string>
#include <vector>

class TKaEvent;

namespace norrik {

// A folder holding the six description files of a test-beam set-up, and the
// event geometry built from them:
//   1. a TKaEvent with the silicon pad, telescope and ring pad families, each
//      after its ReadGeometry on the folder's files, added with AddFamily;
//   2. TKaSetup::SetupGeometry with the folder's AllGeometry.dat;
//   3. CalcXYZ on every silicon and telescope detector, so that the pads
//      follow the placement just set.
//
//   std::string error;
//   std::unique_ptr<TKaEvent> event = norrik::SetupFolder("data").Build(error);
//   if (!event) { fprintf(stderr, "norrik draw: %s\n", error.c_str()); return 1; }
//
// The library's own messages of the set-up ("analysing line # 1" ...) go to
// standard output as usual.
class SetupFolder {
public:
   explicit SetupFolder(std::string folder);
   // The shipped sample set-up: share/norrik/data beside an installed
   // program, else the data/ folder of the source tree.
   static std::string Default();

   const std::string &Folder() const { return fFolder; }
   std::string SarnPadFile() const;   // Sarngeom.dat
   std::string SarnMapFile() const;   // sarnGeometry.dat
   std::string TelePadFile() const;   // Telegeom.dat
   std::string RK53PadFile() const;   // RK53geom.dat
   std::string RK53RadiusFile() const; // RK53.txt
   std::string AllGeometryFile() const; // AllGeometry.dat
   std::vector<std::string> Files() const;

   // Every description file is a readable regular file. Otherwise false, with
   // error set to "<file>: <reason>".
   bool Check(std::string &error) const;

   // The event geometry of the folder; null, with error set to one line that
   // names the offending file, when a file is missing, a family rejects its
   // description, or the set-up built leaves a family without detectors, a
   // detector unplaced, a position not a number, a channel without a pad in
   // the readout map or a ring without radii.
   std::unique_ptr<TKaEvent> Build(std::string &error) const;

private:
   std::string Path(const char *name) const;
   bool CheckBuilt(TKaEvent &event, std::string &error) const;

   std::string fFolder;
};

} // namespace norrik

#endif
