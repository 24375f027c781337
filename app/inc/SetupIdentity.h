#ifndef NORRIK_SETUPIDENTITY_H
#define NORRIK_SETUPIDENTITY_H

#include <cstdint>
#include <string>
#include <vector>

class TDirectory;
class TKaEvent;

namespace norrik {

// Which set-up a framework file was made from: the channels of every detector with raw data
// (the planes a calibration is matched against), a hash of each description file's contents,
// and the folder, for people. Stored in the file as a TNamed under the key "setup_identity",
// which every reader of framework files reads, its title the identity as text:
//   planes 5:1=128 7:1=256 ...; files AllGeometry.dat=<16 hex digits> ...; folder /path/to/data
// Two identities name the same set-up when planes and file contents agree, wherever the
// folder lies.
class SetupIdentity {
public:
   static const char *const kKey;

   struct Plane {
      int family = 0, detector = 0, channels = 0;
   };
   struct File {
      std::string name;
      std::uint64_t hash = 0;
   };

   // The identity of the set-up built from folder into event; false with error when a
   // description file cannot be read.
   bool Take(const std::string &folder, TKaEvent &event, std::string &error);

   bool Empty() const { return fPlanes.empty() && fFiles.empty(); }
   const std::string &Folder() const { return fFolder; }
   std::string Text() const;
   bool Parse(const std::string &text);

   // Writes the identity into dir under kKey; false when it cannot be written.
   bool WriteTo(TDirectory &dir) const;

   // What differs, this set-up against other ("family 7 has 4 detectors, not 2"); empty when
   // both are the same set-up.
   std::string Difference(const SetupIdentity &other) const;

private:
   std::string fFolder;
   std::vector<Plane> fPlanes;
   std::vector<File> fFiles;
};

} // namespace norrik

#endif
