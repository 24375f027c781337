#ifndef NORRIK_MISALIGNMENT_H
#define NORRIK_MISALIGNMENT_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace norrik {

// How far a plane truly sits from where the description files put it: a shift
// along its own two axes (mm) and a rotation about its normal, the beam
// direction, by an angle in mrad (positive from the plane's first axis towards
// its second).
struct PlaneOffset {
   double shiftA = 0, shiftB = 0, rotation = 0;
};

// The offsets of the planes of a run, read from a file or drawn from a seed.
// The file has one line per plane, "FAMILY DETECTOR SHIFT_A SHIFT_B ROTATION"
// (family by number or name, mm, mm, mrad); '#' starts a comment; planes not
// named sit where the description files put them.
class Misalignment {
public:
   using Plane = std::pair<int, int>; // family, detector

   bool Read(const std::string &path, std::string &error);
   // Gaussian offsets of the given widths for every plane, in the order given.
   void Draw(const std::vector<Plane> &planes, double shiftWidth, double rotationWidth, std::uint64_t seed);
   // False with a message when the file named a plane that is not in the list.
   bool CheckPlanes(const std::vector<Plane> &planes, std::string &error) const;
   PlaneOffset For(int family, int detector) const;

private:
   std::map<Plane, PlaneOffset> fOffsets;
   std::map<Plane, int> fLines;
   std::string fPath;
};

} // namespace norrik

#endif
