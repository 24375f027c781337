/*
 * Reads the simulation's settings from text and checks them. A PlaneSetting holds one value for
 * everything, with exceptions by family and by single plane, and For picks the most specific.
 * Channel lists become maps keyed by family, detector and channel. Parsing judges only the form of
 * the text; ranges and contradictions are left to SimPhysics::Check, which has to run after all
 * settings are in.
 */
#include "SimSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace norrik {

namespace {

bool ParseNumber(const std::string &text, double &value)
{
   if (text.empty())
      return false;
   char *end = nullptr;
   errno = 0;
   value = std::strtod(text.c_str(), &end);
   // The whole text must be a finite number; value is overwritten even when the result is false.
   return errno == 0 && *end == '\0' && std::isfinite(value);
}

bool ParseIndex(const std::string &text, int &value)
{
   // Nine digits at most stay below the int limit of 2147483647, so atoi cannot overflow. Signs
   // and blanks are refused.
   if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
      return false;
   value = std::atoi(text.c_str());
   return true;
}

std::vector<std::string> Split(const std::string &text, char separator)
{
   std::vector<std::string> parts;
   std::stringstream in(text);
   for (std::string part; std::getline(in, part, separator);)
      parts.push_back(part);
   // getline does not report the empty piece after a final separator, so it is added for callers
   // to refuse: "5," gives "5" and "". Empty text gives no parts at all.
   if (!text.empty() && text.back() == separator)
      parts.push_back("");
   return parts;
}

} // namespace

int FamilyOfName(const std::string &name)
{
   if (name == "5" || name == "sarn")
      return 5;
   if (name == "7" || name == "tele")
      return 7;
   if (name == "12" || name == "rk53")
      return 12;
   return -1;
}

const char *FamilyName(int family)
{
   return family == 5 ? "sarn" : family == 7 ? "tele" : family == 12 ? "rk53" : "?";
}

// Entries apply from left to right on top of what is already set: "1,sarn=2,sarn:3=4" gives 4 for
// detector 3 of sarn, 2 for its other detectors and 1 elsewhere. Entries before a faulty one stay
// in force, and empty text changes nothing.
bool PlaneSetting::Parse(const std::string &text, std::string &error)
{
   for (const std::string &part : Split(text, ',')) {
      const size_t eq = part.find('=');
      double value = 0;
      if (!ParseNumber(eq == std::string::npos ? part : part.substr(eq + 1), value)) {
         error = "'" + part + "' is not a number or FAMILY[:DETECTOR]=NUMBER";
         return false;
      }
      if (eq == std::string::npos) {
         fAll = value;
         // A plain number applies to every plane, so it drops the exceptions before it: "sarn=2,1"
         // leaves 1 everywhere.
         fFamily.clear();
         fPlane.clear();
         continue;
      }
      const std::vector<std::string> key = Split(part.substr(0, eq), ':');
      // The key is empty when the entry starts with '=', as Split returns no parts for empty text.
      const int family = key.empty() ? -1 : FamilyOfName(key[0]);
      int detector = 0;
      if (family < 0 || key.size() > 2 || (key.size() == 2 && !ParseIndex(key[1], detector))) {
         error = "'" + part.substr(0, eq) + "' names no family (sarn, tele, rk53 or 5, 7, 12) or plane";
         return false;
      }
      if (key.size() == 1)
         fFamily[family] = value;
      else
         fPlane[{family, detector}] = value;
   }
   return true;
}

double PlaneSetting::For(int family, int detector) const
{
   if (auto p = fPlane.find({family, detector}); p != fPlane.end())
      return p->second;
   if (auto f = fFamily.find(family); f != fFamily.end())
      return f->second;
   return fAll;
}

// Includes values that exceptions hide from For, so that Check tests those as well.
std::vector<double> PlaneSetting::Values() const
{
   std::vector<double> values{fAll};
   for (const auto &f : fFamily)
      values.push_back(f.second);
   for (const auto &p : fPlane)
      values.push_back(p.second);
   return values;
}

// Lists only planes named one by one; an entry for a whole family adds none.
std::vector<std::pair<int, int>> PlaneSetting::NamedPlanes() const
{
   std::vector<std::pair<int, int>> planes;
   for (const auto &p : fPlane)
      planes.push_back(p.first);
   return planes;
}

// Adds to out, where a channel named again takes the later value. Channels read before a faulty
// entry remain in it.
bool ParseChannelList(const std::string &text, bool withValues, std::map<ChannelKey, double> &out,
                      std::string &error)
{
   const char *form = withValues ? "FAMILY:DETECTOR:CHANNEL=NUMBER" : "FAMILY:DETECTOR:CHANNEL";
   for (const std::string &part : Split(text, ',')) {
      const size_t eq = part.find('=');
      double value = 1;
      // The '=' must be present exactly when values are expected. Without values each channel gets
      // 1.
      if (withValues != (eq != std::string::npos) || (withValues && !ParseNumber(part.substr(eq + 1), value))) {
         error = "'" + part + "' is not " + form;
         return false;
      }
      const std::vector<std::string> key = Split(part.substr(0, eq), ':');
      ChannelKey channel{-1, 0, 0};
      if (key.size() != 3 || (channel.family = FamilyOfName(key[0])) < 0 || !ParseIndex(key[1], channel.detector) ||
          !ParseIndex(key[2], channel.channel)) {
         error = "'" + part + "' is not " + form;
         return false;
      }
      out[channel] = value;
   }
   return true;
}

// Masses are in GeV, like the momentum; -1 marks an unknown particle, which Check reports.
double SimPhysics::Mass() const
{
   if (particle == "pion")
      return 0.13957;
   if (particle == "electron")
      return 0.000511;
   if (particle == "muon")
      return 0.10566;
   if (particle == "proton")
      return 0.93827;
   return -1;
}

bool SimPhysics::Check(std::string &error) const
{
   auto within = [&](const std::vector<double> &values, double low, double high, const char *what) {
      for (double v : values)
         if (!(v >= low && v <= high)) {
            std::ostringstream text;
            text << what << " " << v << " is outside " << low << " to " << high;
            error = text.str();
            return false;
         }
      return true;
   };
   std::vector<double> padEfficiencies;
   for (const auto &p : padEfficiency)
      padEfficiencies.push_back(p.second);
   for (const auto &d : dead)
      if (noisy.count(d.first)) {
         error = "channel " + std::to_string(d.first.family) + ":" + std::to_string(d.first.detector) + ":" +
                 std::to_string(d.first.channel) + " is listed both dead and noisy";
         return false;
      }
   if (Mass() < 0) {
      error = "unknown particle '" + particle + "'";
      return false;
   }
   // The chain stops at the first value out of range, so error describes that one alone. The sum
   // of the two rates is tested as well, since 0.6 and 0.5 pass singly but exceed 1 together. The
   // cross-talk limit of 0.3 leaves at least 1 - 2 * 0.3 = 0.4 of a share on its own channel in
   // SimPlane::Deposit.
   return within({momentum}, 0.001, 1e5, "momentum (GeV)") &&
          within({spot}, 0, 1000, "beam spot (mm)") &&
          within({divergence}, 0, 100, "divergence (mrad)") &&
          within(thickness.Values(), 0, 10, "thickness (radiation lengths)") &&
          within(cloud.Values(), 0, 10, "charge cloud width (mm)") &&
          within(crossTalk.Values(), 0, 0.3, "cross-talk fraction") &&
          within({noiseSpread}, 0, 1, "noise spread") && within(commonMode.Values(), 0, 1000, "common mode (counts)") &&
          within({deadRate, noisyRate}, 0, 1, "channel rate") && within({deadRate + noisyRate}, 0, 1, "dead plus noisy rate") &&
          within({noisyFactor}, 1, 1000, "noisy factor") && within(efficiency.Values(), 0, 1, "efficiency") &&
          within(padEfficiencies, 0, 1, "pad efficiency") && within({shiftWidth}, 0, 100, "misalignment shift (mm)") &&
          within({rotationWidth}, 0, 1000, "misalignment rotation (mrad)");
}

} // namespace norrik
