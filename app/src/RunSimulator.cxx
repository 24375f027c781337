#include "RunSimulator.h"

#include "PendingFile.h"
#include "RawFile.h"
#include "SetupFolder.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaRK53Fam.h"
#include "TKaRK53Pad.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace norrik {

namespace {

const double kDegree = std::atan(1.0) / 45;

struct Vec {
   double x = 0, y = 0, z = 0;
   Vec operator+(const Vec &o) const { return {x + o.x, y + o.y, z + o.z}; }
   Vec operator-(const Vec &o) const { return {x - o.x, y - o.y, z - o.z}; }
   Vec operator*(double s) const { return {x * s, y * s, z * s}; }
   double Dot(const Vec &o) const { return x * o.x + y * o.y + z * o.z; }
   Vec Cross(const Vec &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
   double Norm() const { return std::sqrt(Dot(*this)); }
   Vec Unit() const
   {
      double n = Norm();
      return n > 0 ? *this * (1 / n) : *this;
   }
};

Vec Direction(double theta, double phi)
{
   return {std::sin(theta * kDegree) * std::cos(phi * kDegree), std::sin(theta * kDegree) * std::sin(phi * kDegree),
           std::cos(theta * kDegree)};
}

// The run's random numbers: a 64-bit Mersenne twister with conversions of our
// own, so that a seed gives the same numbers with any standard library.
class Random {
public:
   explicit Random(std::uint64_t seed) : fEngine(seed) {}
   double Uniform() { return static_cast<double>(fEngine() >> 11) * 0x1.0p-53; }
   double Gauss()
   {
      if (fHasSpare) {
         fHasSpare = false;
         return fSpare;
      }
      double u, v, s;
      do {
         u = 2 * Uniform() - 1;
         v = 2 * Uniform() - 1;
         s = u * u + v * v;
      } while (s >= 1 || s == 0);
      double f = std::sqrt(-2 * std::log(s) / s);
      fSpare = v * f;
      fHasSpare = true;
      return u * f;
   }
   // Moyal's approximation of the Landau distribution: -ln(z^2) for a
   // standard normal z has its peak at 0 and the long tail to high values.
   double Landau(double peak, double width)
   {
      double z;
      do
         z = Gauss();
      while (std::fabs(z) < 1e-150);
      return peak - width * std::log(z * z);
   }

private:
   std::mt19937_64 fEngine;
   double fSpare = 0;
   bool fHasSpare = false;
};

// The level of a channel's pedestal, fixed by the channel alone (the same in
// every run), as a standard normal number.
double ChannelLevel(int family, int detector, int channel)
{
   auto mix = [](std::uint64_t z) {
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      return z ^ (z >> 31);
   };
   std::uint64_t key = (static_cast<std::uint64_t>(family) << 48) ^ (static_cast<std::uint64_t>(detector) << 24) ^
                       static_cast<std::uint64_t>(channel);
   double u1 = ((mix(key * 2 + 1) >> 11) + 0.5) * 0x1.0p-53;
   double u2 = (mix(key * 2 + 2) >> 11) * 0x1.0p-53;
   return std::sqrt(-2 * std::log(u1)) * std::cos(8 * std::atan(1.0) * u2);
}

// How the readout of a family answers: pedestal levels, noise and the charge
// of a minimum ionising particle, in counts.
struct Response {
   double pedestal;
   double pedestalSpread;
   double noise;
   double peak;
   double width;
   double maximum;
};
const Response kADC = {500, 40, 3.0, 150, 15, 4095};
const Response kVA1 = {40, 8, 2.0, 60, 6, 255};
const Response kRK53 = {30, 6, 1.5, 45, 5, 255};

// One pad's outline on its detector plane.
struct PadShape {
   int channel;
   bool sector;    // ring pad sector, else rectangle
   double x, y;    // rectangle centre
   double halfW, halfH;
   double rIn, rOut, phi; // sector radii and centre azimuth in degrees

   bool Contains(double a, double b) const
   {
      if (!sector)
         return std::fabs(a - x) <= halfW && std::fabs(b - y) <= halfH;
      double r = std::hypot(a, b);
      double dphi = std::remainder(std::atan2(b, a) / kDegree - phi, 360.0);
      return r >= rIn && r <= rOut && std::fabs(dphi) <= 1.0;
   }
};

// A detector plane as the simulator sees it: its placement, its pads and the
// pedestal level of every channel.
class SimPlane {
public:
   SimPlane(int family, TKaDetector &det, const Response &response) : fResponse(response)
   {
      fCentre = {det.GetXcent(), det.GetYcent(), det.GetZcent()};
      fU = Direction(det.GetThX(), det.GetPhX());
      fV = Direction(det.GetThY(), det.GetPhY());
      fNormal = fU.Cross(fV).Unit();
      const int channels = det.GetRawData() ? det.GetNChannels() : 0;
      const int low = det.GetHitIDMin();
      for (int i = 0; i < channels; ++i) {
         fPedestal.push_back(response.pedestal + response.pedestalSpread * ChannelLevel(family, det.GetDetID(), i));
         AddShape(det.GetPad(i + low), i);
      }
      fCharge.assign(fPedestal.size(), 0.0);
   }

   Vec Centre() const { return fCentre; }
   Vec Normal() const { return fNormal; }
   Vec PadCentre(const PadShape &pad) const { return fCentre + fU * pad.x + fV * pad.y; }
   const std::vector<PadShape> &Pads() const { return fPads; }

   // Leaves the charge of a track through point p along unit d on the pad it crosses.
   void Cross(const Vec &p, const Vec &d, Random &random)
   {
      double along = d.Dot(fNormal);
      if (std::fabs(along) < 1e-9)
         return;
      Vec hit = p + d * ((fCentre - p).Dot(fNormal) / along);
      double a, b;
      Local(hit, a, b);
      for (const PadShape &pad : fPads)
         if (pad.Contains(a, b)) {
            fCharge[pad.channel] += random.Landau(fResponse.peak, fResponse.width) / std::fabs(along);
            return;
         }
   }

   // The channel values of one record, in channel order; clears the charge.
   template <class T>
   void Read(std::vector<T> &out, Random &random)
   {
      for (size_t i = 0; i < fPedestal.size(); ++i) {
         double value = std::round(fPedestal[i] + fResponse.noise * random.Gauss() + fCharge[i]);
         out.push_back(static_cast<T>(value < 0 ? 0 : value > fResponse.maximum ? fResponse.maximum : value));
         fCharge[i] = 0;
      }
   }

private:
   void AddShape(TKaPad *pad, int channel)
   {
      if (!pad || !pad->IsActive())
         return;
      if (auto *ring = dynamic_cast<TKaRK53Pad *>(pad)) {
         double rOut = std::hypot(ring->GetCornersX0(), ring->GetCornersY0());
         double rIn = std::hypot(ring->GetCornersX3(), ring->GetCornersY3());
         if (rOut > rIn)
            fPads.push_back({channel, true, pad->GetXcentP(), pad->GetYcentP(), 0, 0, rIn, rOut, ring->GetCenterPhi()});
      } else if (pad->GetWidth() > 0 && pad->GetHeight() > 0) {
         fPads.push_back({channel, false, pad->GetXcentP(), pad->GetYcentP(), pad->GetWidth() / 2,
                          pad->GetHeight() / 2, 0, 0, 0});
      }
   }

   // Coordinates on the plane's axes of a point on the plane.
   void Local(const Vec &p, double &a, double &b) const
   {
      Vec r = p - fCentre;
      double uu = fU.Dot(fU), uv = fU.Dot(fV), vv = fV.Dot(fV);
      double ru = r.Dot(fU), rv = r.Dot(fV);
      double det = uu * vv - uv * uv;
      a = det != 0 ? (ru * vv - rv * uv) / det : 0;
      b = det != 0 ? (rv * uu - ru * uv) / det : 0;
   }

   const Response &fResponse;
   Vec fCentre, fU, fV, fNormal;
   std::vector<PadShape> fPads;
   std::vector<double> fPedestal;
   std::vector<double> fCharge;
};

// The planes of one family in the order of their detector IDs, which is the
// order of the values in the family's section of a record.
struct SimFamily {
   std::vector<std::unique_ptr<SimPlane>> planes;
   long long channels = 0;
};

bool CollectFamily(TKaEvent &event, int id, const Response &response, SimFamily &family, std::string &error)
{
   TKaDetFamily *source = event.GetFamily(id);
   const int n = source ? source->GetNDetectors() : 0;
   for (int detID = 1; detID <= n; ++detID) {
      TKaDetector *det = source->GetDetector(detID);
      if (!det) {
         error = "family " + std::to_string(id) + " has no detector " + std::to_string(detID) + " of 1 to " +
                 std::to_string(n);
         return false;
      }
      family.planes.push_back(std::make_unique<SimPlane>(id, *det, response));
      family.channels += det->GetRawData() ? det->GetNChannels() : 0;
   }
   return true;
}

// The beam: tracks along the mean normal of the planes, spread over the pads
// of the silicon detectors (or of all planes when there are none).
class Beam {
public:
   explicit Beam(const std::vector<SimPlane *> &planes, const std::vector<SimPlane *> &targets)
   {
      for (SimPlane *plane : planes) {
         Vec n = plane->Normal();
         fAxis = fAxis + (n.Dot(fAxis) < 0 ? n * -1 : n);
      }
      fAxis = fAxis.Norm() > 0 ? fAxis.Unit() : Vec{0, 0, 1};
      if (fAxis.z < 0)
         fAxis = fAxis * -1;
      Vec helper = std::fabs(fAxis.x) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
      fE1 = fAxis.Cross(helper).Unit();
      fE2 = fAxis.Cross(fE1);
      long long n = 0;
      Vec sum;
      for (SimPlane *plane : targets)
         for (const PadShape &pad : plane->Pads()) {
            sum = sum + plane->PadCentre(pad);
            ++n;
         }
      fCentre = n ? sum * (1.0 / n) : Vec{};
      double spread1 = 0, spread2 = 0;
      for (SimPlane *plane : targets)
         for (const PadShape &pad : plane->Pads()) {
            Vec r = plane->PadCentre(pad) - fCentre;
            spread1 += r.Dot(fE1) * r.Dot(fE1);
            spread2 += r.Dot(fE2) * r.Dot(fE2);
         }
      fSigma1 = n ? 0.5 * std::sqrt(spread1 / n) : 1;
      fSigma2 = n ? 0.5 * std::sqrt(spread2 / n) : 1;
   }

   void Track(Random &random, Vec &point, Vec &direction) const
   {
      point = fCentre + fE1 * (fSigma1 * random.Gauss()) + fE2 * (fSigma2 * random.Gauss());
      const double divergence = 0.002;
      direction = (fAxis + fE1 * (divergence * random.Gauss()) + fE2 * (divergence * random.Gauss())).Unit();
   }

private:
   Vec fAxis, fE1, fE2, fCentre;
   double fSigma1 = 1, fSigma2 = 1;
};

// Civil dates and times of the header clock.
class Clock {
public:
   Clock(int date, int time, int rate) : fRate(rate > 0 ? rate : 1)
   {
      fDay = DaysFromCivil(date / 10000, date / 100 % 100, date % 100);
      fSecond = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
   }
   void At(long long record, int &date, int &time) const
   {
      long long seconds = fSecond + record / fRate;
      long long day = fDay + seconds / 86400;
      seconds %= 86400;
      long long y, m, d;
      CivilFromDays(day, y, m, d);
      date = static_cast<int>(y * 10000 + m * 100 + d);
      time = static_cast<int>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
   }
   static long long DaysFromCivil(long long y, long long m, long long d)
   {
      y -= m <= 2;
      long long era = (y >= 0 ? y : y - 399) / 400;
      long long yoe = y - era * 400;
      long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
      long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
      return era * 146097 + doe - 719468;
   }
   static void CivilFromDays(long long z, long long &y, long long &m, long long &d)
   {
      z += 719468;
      long long era = (z >= 0 ? z : z - 146096) / 146097;
      long long doe = z - era * 146097;
      long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
      long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
      long long mp = (5 * doy + 2) / 153;
      d = doy - (153 * mp + 2) / 5 + 1;
      m = mp + (mp < 10 ? 3 : -9);
      y = yoe + era * 400 + (m <= 2);
   }

private:
   int fRate;
   long long fDay;
   long long fSecond;
};

const int kSoftwareVersion = 3;
const int kTDCChannels = 12;

} // namespace

bool IsValidDate(long long date)
{
   long long y = date / 10000, m = date / 100 % 100, d = date % 100;
   if (date < 19000101 || date > 99991231 || m < 1 || m > 12 || d < 1)
      return false;
   long long yy, mm, dd;
   Clock::CivilFromDays(Clock::DaysFromCivil(y, m, d), yy, mm, dd);
   return yy == y && mm == m && dd == d;
}

bool IsValidTime(long long time)
{
   return time >= 0 && time <= 235959 && time / 100 % 100 < 60 && time % 100 < 60;
}

bool RunSimulation::Run(std::string &error)
{
   std::unique_ptr<TKaEvent> event = SetupFolder(setupFolder).Build(error);
   if (!event)
      return false;
   SimFamily sarn, tele, rk53;
   if (!CollectFamily(*event, TKaSarnFamily::kFamID, kADC, sarn, error) ||
       !CollectFamily(*event, TKaTeleFamily::kFamID, kVA1, tele, error) ||
       !CollectFamily(*event, TKaRK53Family::kFamID, kRK53, rk53, error)) {
      error = setupFolder + ": " + error;
      return false;
   }
   if (tele.channels % RawRecord::kChannelsPerVA1 != 0) {
      error = setupFolder + ": the telescope has " + std::to_string(tele.channels) +
              " channels, not a whole number of VA1 chips of 128";
      return false;
   }
   std::vector<SimPlane *> planes, silicon;
   for (SimFamily *family : {&sarn, &tele, &rk53})
      for (auto &plane : family->planes)
         planes.push_back(plane.get());
   for (auto &plane : sarn.planes)
      silicon.push_back(plane.get());
   const Beam beam(planes, silicon.empty() ? planes : silicon);
   const Clock clock(date, time, rate);

   PendingFile file;
   if (!CheckOutputIsNoInput(outputFile, SetupFolder(setupFolder).Files(), error) || !file.CreateForWriter(outputFile, PendingFile::kInOrder, error))
      return false;
   RawFileWriter writer(file.TempPath());
   Random random(seed);
   const long long total = records + errorRecords;
   long long nextError = errorRecords ? total / (errorRecords + 1) : -1;
   long long errorsDone = 0;
   RawRecord record;
   for (long long i = 0; i < total; ++i) {
      record = RawRecord();
      const bool isError = i == nextError;
      if (isError) {
         ++errorsDone;
         nextError = errorsDone < errorRecords ? (errorsDone + 1) * total / (errorRecords + 1) : -1;
         record[RawRecord::kDataType] = RawRecord::kError;
         record.extra.assign(16, 0xEE);
      } else {
         const bool signal = kind == kSignalRun;
         record[RawRecord::kDataType] = signal ? RawRecord::kSignal : RawRecord::kPedestal;
         for (int t = 0; signal && t < tracks; ++t) {
            Vec point, direction;
            beam.Track(random, point, direction);
            for (SimPlane *plane : planes)
               plane->Cross(point, direction, random);
         }
         for (auto &plane : sarn.planes)
            plane->Read(record.adc, random);
         for (int c = 0; c < kTDCChannels; ++c) {
            double tdc = signal ? std::round(1500 + 25 * random.Gauss()) : 4095;
            record.tdc.push_back(static_cast<std::uint16_t>(tdc < 0 ? 0 : tdc > 4095 ? 4095 : tdc));
         }
         for (auto &plane : tele.planes)
            plane->Read(record.va1, random);
         for (auto &plane : rk53.planes)
            plane->Read(record.rk53, random);
         record[RawRecord::kVA1Gain] = 1;
         record[RawRecord::kRK53MAR] = static_cast<int>(record.rk53.size());
         record[RawRecord::kNMIP] = signal ? tracks : 0;
      }
      record[RawRecord::kSoftware] = kSoftwareVersion;
      record[RawRecord::kRun] = run;
      record[RawRecord::kEvent] = static_cast<int>(i + 1);
      clock.At(i, record[RawRecord::kDate], record[RawRecord::kTime]);
      record.FillCounts();
      writer.Write(record);
   }
   if (!writer.Close()) {
      error = outputFile + ": cannot be written";
      return false;
   }
   written = total;
   return file.Commit(error);
}

void RunSimulation::Report(FILE *out) const
{
   std::fprintf(out, "simulate: wrote %lld %s records%s of run %d to %s (seed %llu)\n", records,
                kind == kSignalRun ? "signal" : "pedestal",
                errorRecords ? (" and " + std::to_string(errorRecords) + " error records").c_str() : "", run,
                outputFile.c_str(), static_cast<unsigned long long>(seed));
}

} // namespace norrik
