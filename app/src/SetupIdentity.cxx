/*
 * Records which detector set-up a result belongs to, and tells two set-ups apart. An identity
 * holds the planes with their channel counts, a hash of each description file and the folder; it
 * is filled either from a live set-up by Take or from stored text by Parse. Text produces the form
 * that Parse reads and WriteTo stores, so the two must change together. Difference compares two
 * filled identities and words the first mismatch it meets.
 */
#include "SetupIdentity.h"

#include "KaRecoSetup.h"
#include "PathNames.h"
#include "SetupFolder.h"

#include "TDirectory.h"
#include "TNamed.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace norrik {

const char *const SetupIdentity::kKey = "setup_identity";

namespace {

// FNV-1a, 64 bits: enough to tell one version of a description file from another.
bool HashFile(const std::string &path, std::uint64_t &hash)
{
   std::ifstream in(path, std::ios::binary);
   if (!in) return false;
   // Changing the constants or the order of XOR and multiply would make hashes already stored as
   // text disagree with new ones.
   hash = 0xcbf29ce484222325ULL;
   char buffer[1 << 14];
   // The last, partly filled read fails but still delivers bytes, hence the gcount test: 20000
   // bytes come as 16384 and then 3616. The read after that delivers none and ends the loop.
   while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      for (std::streamsize i = 0; i < in.gcount(); ++i) {
         // Where char is signed, a byte above 127 would otherwise extend its sign into the upper
         // bits of the hash.
         hash ^= static_cast<unsigned char>(buffer[i]);
         hash *= 0x100000001b3ULL;
      }
   }
   // Reaching the end sets the fail bit too, so only bad() tells a read error from a normal
   // finish.
   return !in.bad();
}

std::string Detectors(size_t n)
{
   if (n == 0) return "no detectors";
   return std::to_string(n) + (n == 1 ? " detector" : " detectors");
}

// The planes of each family, families in the order they first appear.
std::vector<std::pair<int, std::vector<SetupIdentity::Plane>>> ByFamily(const std::vector<SetupIdentity::Plane> &planes)
{
   std::vector<std::pair<int, std::vector<SetupIdentity::Plane>>> families;
   for (const SetupIdentity::Plane &p : planes) {
      auto family = families.begin();
      while (family != families.end() && family->first != p.family) ++family;
      // insert may move the elements, so the iterator it returns replaces the old one.
      if (family == families.end()) family = families.insert(family, {p.family, {}});
      family->second.push_back(p);
   }
   return families;
}

// The result points into families and is valid only as long as that vector lives unchanged; null
// means the family is absent.
const std::vector<SetupIdentity::Plane> *FamilyIn(
   const std::vector<std::pair<int, std::vector<SetupIdentity::Plane>>> &families, int id)
{
   for (const auto &family : families)
      if (family.first == id) return &family.second;
   return nullptr;
}

} // namespace

// Replaces what the object held. If a description file cannot be read, the planes are already the
// new ones and fFiles has just the files before it.
bool SetupIdentity::Take(const std::string &folder, TKaEvent &event, std::string &error)
{
   // realpath allocates its result, which is freed here; when it fails, the folder stays as given,
   // and freeing null does nothing.
   char *real = realpath(folder.c_str(), nullptr);
   fFolder = real ? real : folder;
   std::free(real);
   fPlanes.clear();
   for (const KaRecoSetup::Plane &p : KaRecoSetup::Planes(&event))
      fPlanes.push_back({p.famID, p.detID, p.nChannels});
   fFiles.clear();
   for (const std::string &path : SetupFolder(folder).Files()) {
      // Only the base name is kept, so a copy of the set-up in another folder can still compare
      // equal.
      File file{PathBase(path), 0};
      if (!HashFile(path, file.hash)) {
         error = path + ": cannot be read";
         return false;
      }
      fFiles.push_back(file);
   }
   return true;
}

// One plane and one file give, for instance, "planes 5:1=128; files a.txt=00000000000000ff; folder
// /data/setup". The folder comes last because Parse takes everything after its marker, spaces
// included.
std::string SetupIdentity::Text() const
{
   std::string text = "planes";
   for (const Plane &p : fPlanes)
      text += " " + std::to_string(p.family) + ":" + std::to_string(p.detector) + "=" + std::to_string(p.channels);
   text += "; files";
   for (const File &f : fFiles) {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, f.hash);
      text += " " + f.name + "=" + hex;
   }
   return text + "; folder " + fFolder;
}

// The members are assigned only once the whole text has been read, so a failed Parse leaves the
// identity as it was.
bool SetupIdentity::Parse(const std::string &text)
{
   const size_t files = text.find("; files"), folder = text.find("; folder ");
   if (text.compare(0, 6, "planes") != 0 || files == std::string::npos || folder == std::string::npos || folder < files)
      return false;
   std::vector<Plane> planes;
   std::istringstream planeWords(text.substr(6, files - 6));
   for (std::string word; planeWords >> word;) {
      Plane p;
      char colon = 0, equals = 0, extra = 0;
      std::istringstream in(word);
      // A further character after the channel count, as in "5:1=128x", makes the word invalid.
      if (!(in >> p.family >> colon >> p.detector >> equals >> p.channels) || colon != ':' || equals != '=' ||
          in >> extra)
         return false;
      planes.push_back(p);
   }
   std::vector<File> hashes;
   std::istringstream fileWords(text.substr(files + 7, folder - files - 7));
   for (std::string word; fileWords >> word;) {
      // The last equals sign is the separator, so a file name may contain one itself.
      const size_t equals = word.rfind('=');
      if (equals == std::string::npos || equals == 0 || word.size() - equals - 1 != 16) return false;
      char *end = nullptr;
      const std::string hex = word.substr(equals + 1);
      File f{word.substr(0, equals), std::strtoull(hex.c_str(), &end, 16)};
      if (*end != '\0') return false;
      hashes.push_back(f);
   }
   fPlanes = planes;
   fFiles = hashes;
   fFolder = text.substr(folder + 9);
   return true;
}

bool SetupIdentity::WriteTo(TDirectory &dir) const
{
   TNamed identity(kKey, Text().c_str());
   // WriteTObject returns the number of bytes written, and 0 on failure.
   return dir.WriteTObject(&identity, kKey) > 0;
}

// An empty result means no difference. The messages describe this identity, with the other's value
// after "not". The folders are not compared, only named when a file differs.
std::string SetupIdentity::Difference(const SetupIdentity &other) const
{
   const auto mine = ByFamily(fPlanes), theirs = ByFamily(other.fPlanes);
   for (const auto &family : mine) {
      const std::vector<Plane> *there = FamilyIn(theirs, family.first);
      const size_t count = there ? there->size() : 0;
      if (family.second.size() != count)
         return "family " + std::to_string(family.first) + " has " + Detectors(family.second.size()) + ", not " +
                std::to_string(count);
      // there cannot be null here: a family from ByFamily has at least one plane, so a missing
      // counterpart has already failed the count check.
      for (const Plane &p : *there) {
         const Plane *match = nullptr;
         for (const Plane &q : family.second)
            if (q.detector == p.detector) match = &q;
         const std::string detector = "detector " + std::to_string(p.detector) + " of family " + std::to_string(p.family);
         if (!match) return "it has no " + detector;
         if (match->channels != p.channels)
            return detector + " has " + std::to_string(match->channels) + " channels, not " + std::to_string(p.channels);
      }
   }
   // The loop above visits only this identity's families; this one finds those that only the other
   // has.
   for (const auto &family : theirs)
      if (!FamilyIn(mine, family.first))
         return "family " + std::to_string(family.first) + " has no detectors, not " +
                std::to_string(family.second.size());
   std::map<std::string, std::uint64_t> hashes;
   for (const File &f : fFiles) hashes[f.name] = f.hash;
   for (const File &f : other.fFiles) {
      auto found = hashes.find(f.name);
      if (found == hashes.end()) return "it has no description file " + f.name;
      if (found->second != f.hash)
         return "description file " + f.name + " differs (set-up " + fFolder + ", not " + other.fFolder + ")";
      // Matched files are removed, so whatever remains at the end exists only in this identity.
      hashes.erase(found);
   }
   if (!hashes.empty()) return "it has another description file, " + hashes.begin()->first;
   return "";
}

} // namespace norrik
