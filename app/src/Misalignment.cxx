/*
 * Keeps one offset per detector plane, keyed by family and detector number, either read from a
 * text file or drawn from a seeded generator. For looks an offset up and gives a default
 * PlaneOffset for a plane without an entry. CheckPlanes belongs after Read: its message takes the
 * line number from fLines, which Draw does not fill.
 */
#include "Misalignment.h"

#include "SimRandom.h"
#include "SimSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace norrik {

bool Misalignment::Read(const std::string &path, std::string &error)
{
   std::ifstream in(path);
   if (!in) {
      error = path + ": cannot be read";
      return false;
   }
   fPath = path;
   std::string line;
   for (int number = 1; std::getline(in, line); ++number) {
      // Without a '#', find gives npos and the whole line stays. Blank and comment lines are
      // skipped below but still counted, so messages give the true line number.
      line = line.substr(0, line.find('#'));
      std::istringstream fields(line);
      std::string family, detector, rest;
      PlaneOffset offset;
      if (!(fields >> family))
         continue;
      int id = FamilyOfName(family), det = -1;
      // Nine digits at most keep std::stoi below within int: 999999999 is under 2147483647. The
      // read into rest must fail, or the line has a sixth word.
      if (!(fields >> detector) || detector.find_first_not_of("0123456789") != std::string::npos ||
          detector.size() > 9 || id < 0 || !(fields >> offset.shiftA >> offset.shiftB >> offset.rotation) ||
          (fields >> rest) || !std::isfinite(offset.shiftA) || !std::isfinite(offset.shiftB) ||
          !std::isfinite(offset.rotation)) {
         error = path + ":" + std::to_string(number) +
                 ": expected FAMILY DETECTOR SHIFT_A SHIFT_B ROTATION (mm, mm, mrad)";
         return false;
      }
      det = std::stoi(detector);
      // The key holds the number, not the text, so 7 and 07 are the same plane.
      if (fOffsets.count({id, det})) {
         error = path + ":" + std::to_string(number) + ": plane " + family + " " + detector + " given twice";
         return false;
      }
      fOffsets[{id, det}] = offset;
      fLines[{id, det}] = number;
   }
   if (in.bad()) {
      error = path + ": cannot be read";
      return false;
   }
   return true;
}

void Misalignment::Draw(const std::vector<Plane> &planes, double shiftWidth, double rotationWidth,
                        std::uint64_t seed)
{
   SimRandom random(seed);
   for (const Plane &plane : planes) {
      // Three draws per plane in list order: adding a plane shifts the draws of those after it.
      PlaneOffset &offset = fOffsets[plane];
      offset.shiftA = shiftWidth * random.Gauss();
      offset.shiftB = shiftWidth * random.Gauss();
      offset.rotation = rotationWidth * random.Gauss();
   }
}

bool Misalignment::CheckPlanes(const std::vector<Plane> &planes, std::string &error) const
{
   for (const auto &entry : fOffsets)
      if (std::find(planes.begin(), planes.end(), entry.first) == planes.end()) {
         error = fPath + ":" + std::to_string(fLines.at(entry.first)) + ": the set-up has no plane " +
                 std::to_string(entry.first.first) + " " + std::to_string(entry.first.second);
         return false;
      }
   return true;
}

PlaneOffset Misalignment::For(int family, int detector) const
{
   auto found = fOffsets.find({family, detector});
   return found == fOffsets.end() ? PlaneOffset{} : found->second;
}

} // namespace norrik
