/*
 * Replaces the positions and angles of an event's detectors with those listed in a text file. The
 * file is read whole into a map keyed by family and detector number, and that map is then compared
 * with the event's detectors in both directions. The setters run only after each check has passed,
 * so a failure leaves the event as it was.
 */
#include "CorrectedSetup.h"

#include "EventWalk.h"

#include <fstream>
#include <map>
#include <sstream>

namespace norrik {

bool ApplyCorrectedSetup(TKaEvent &event, const std::string &file, std::string &error)
{
   std::ifstream in(file);
   if (!in) {
      error = file + ": cannot be read";
      return false;
   }
   struct Line {
      double v[9];
   };
   std::map<std::pair<int, int>, Line> lines;
   std::string text;
   int number = 0;
   while (std::getline(in, text)) {
      ++number;
      // The blank test must come first: it ensures that the second search finds a character to
      // index.
      if (text.find_first_not_of(" \t\r") == std::string::npos || text[text.find_first_not_of(" \t")] == '#') continue;
      std::istringstream words(text);
      std::string name;
      int family, detector;
      Line line;
      words >> name >> family >> detector;
      for (double &v : line.v) words >> v;
      if (!words) {
         error = file + ": line " + std::to_string(number) + " is not NAME FAMILY DETECTOR X Y Z and six angles";
         return false;
      }
      // A detector listed twice keeps the values of its later line.
      lines[{family, detector}] = line;
   }
   std::map<std::pair<int, int>, TKaDetector *> detectors;
   ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &det) {
      detectors[{family.GetID(), det.GetDetID()}] = &det;
   });
   for (const auto &l : lines)
      if (!detectors.count(l.first)) {
         error = file + ": detector " + std::to_string(l.first.first) + ":" + std::to_string(l.first.second) +
                 " is not in the set-up";
         return false;
      }
   for (const auto &d : detectors)
      if (!lines.count(d.first)) {
         error = file + ": the set-up's detector " + std::to_string(d.first.first) + ":" +
                 std::to_string(d.first.second) + " is not in it";
         return false;
      }
   for (const auto &l : lines) {
      // Both key sets are equal by now, so this lookup cannot insert a null pointer.
      TKaDetector &det = *detectors[l.first];
      const double *v = l.second.v;
      det.SetXcent(v[0]), det.SetYcent(v[1]), det.SetZcent(v[2]);
      det.SetThX(v[3]), det.SetPhX(v[4]), det.SetThY(v[5]), det.SetPhY(v[6]), det.SetThZ(v[7]), det.SetPhZ(v[8]);
   }
   return true;
}

} // namespace norrik
