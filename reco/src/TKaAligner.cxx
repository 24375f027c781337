/*
 * Corrects the placement of detector planes from recorded tracks. Bind copies the nominal
 * placements and picks reference planes, AddTracks stores the measurements of the tracks now in
 * the finder, and Align moves the other planes until the residuals ask for no further change. The
 * telescope comes first, since the devices are then placed against lines fitted through it. All of
 * this state sits in one KaAlignWork, which Bind clears and from which the getters and
 * WriteGeometry read the result. Measurements are kept on each plane's own axes, so they stay
 * valid while the planes move.
 */
#include "TKaAligner.h"

#include "KaLineFit.h"
#include "KaPlacement.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include <unistd.h>

ClassImp(TKaAligner)

namespace {

// Marks a missing measurement. NaN is unequal even to itself, so test for it with std::isnan and
// not with ==.
const double kNone = std::numeric_limits<double>::quiet_NaN();

// One plane during the alignment: nominal stays as Bind read it, current is what Move changes.
// Telescope planes feed the line fits, with sigma as their weight; Align never moves a reference
// plane.
struct AlignPlane {
   Int_t famID = 0, detID = 0;
   bool telescope = false, measuresV = false, reference = false;
   double sigma = 1;
   KaPlacement nominal, current;

   const KaVector &Axis() const { return measuresV ? current.v : current.u; }
   // The measurement as a row of the line fit, m + offset = h . p.
   void Row(double h[4], double &offset) const
   {
      // The line p = (x0, x', y0, y') passes the height z at (x0 + x' z, y0 + y' z, z). Writing m
      // = a . (point - centre) and taking the constant terms to the left gives h and offset. The
      // point is taken at the z of the centre, as in KaAlignWork::Local, so that fit and residual
      // agree.
      const KaVector &a = Axis();
      const double z = current.centre.z;
      h[0] = a.x, h[1] = a.x * z, h[2] = a.y, h[3] = a.y * z;
      offset = a.Dot(current.centre) - a.z * z;
   }
   // Moves the plane by d along its axes and turns it by phi about its normal.
   void Move(double du, double dv, double phi)
   {
      // The shift is meant along the axes before the turn, so it comes first.
      current.centre = current.centre + current.u * du + current.v * dv;
      const double c = std::cos(phi), s = std::sin(phi);
      // Both new axes are built from the old pair before either is stored; otherwise v would be
      // made from a u already turned. A phi of 0.001 takes u to about u + 0.001 v and v to about v
      // - 0.001 u.
      const KaVector u = current.u * c + current.v * s, v = current.v * c - current.u * s;
      current.u = u, current.v = v;
   }
};

} // namespace

class KaAlignWork {
public:
   // Borrowed from the caller of Bind and not deleted here; they have to live as long as AddTracks
   // is called.
   TKaTrackFinder *tracks = nullptr;
   TKaClusterFinder *clusters = nullptr;
   std::vector<AlignPlane> planes;
   // Per kept track and plane: the cluster's (u, v) on the plane's axes;
   // strip planes keep their measured coordinate in u.
   std::vector<double> hits;
   Long64_t nTracks = 0;
   Int_t iterations = 0;

   // Rows run by track, then plane, then coordinate: with 3 planes, plane 1 of track 2 starts at
   // (2 * 3 + 1) * 2 = 14. The pointer is void once AddTracks resizes hits.
   double *Hit(Long64_t track, size_t plane) { return &hits[(track * planes.size() + plane) * 2]; }

   // The line through the telescope planes of a track but one.
   bool Line(Long64_t t, size_t except, double par[4])
   {
      KaLineFit fit;
      for (size_t k = 0; k < planes.size(); ++k) {
         const AlignPlane &p = planes[k];
         const double m = Hit(t, k)[0];
         // The plane under study is left out because its own measurement would pull the line
         // towards it and shrink the residual. Passing planes.size() as except leaves none out.
         if (k == except || !p.telescope || std::isnan(m)) continue;
         double h[4], offset;
         p.Row(h, offset);
         fit.Add(h, m + offset, 1 / (p.sigma * p.sigma));
      }
      double cov[4][4];
      return fit.Solve(par, cov);
   }

   // The track's point on the plane's current axes.
   static void Local(const AlignPlane &p, const double par[4], double &u, double &v)
   {
      const double z = p.current.centre.z;
      p.current.Local({par[0] + par[1] * z, par[2] + par[3] * z, z}, u, v);
   }
};

// Lengths are in mm and angles in radians, as the messages of Align show by their factors, so the
// tolerances are 0.01 um and 0.001 mrad.
TKaAligner::TKaAligner()
   : fMaxIterations(50), fShiftTolerance(1e-5), fRotationTolerance(1e-6), fMaxTracks(50000), fWindow(3),
     fWork(new KaAlignWork)
{
}

// A copy takes the settings only. Its work is empty, so it needs its own Bind and tracks.
TKaAligner::TKaAligner(const TKaAligner &other)
   : TObject(other), fMaxIterations(other.fMaxIterations), fShiftTolerance(other.fShiftTolerance),
     fRotationTolerance(other.fRotationTolerance), fMaxTracks(other.fMaxTracks), fWindow(other.fWindow),
     fWork(new KaAlignWork)
{
}

TKaAligner::~TKaAligner() { delete fWork; }

Bool_t TKaAligner::Bind(TKaTrackFinder *tracks, TKaClusterFinder *clusters)
{
   KaAlignWork &w = *fWork;
   // Cleared before the checks, so that after a failed Bind AddTracks does nothing and Align
   // reports too few tracks.
   w = KaAlignWork();
   if (!tracks || !clusters || tracks->GetNPlanes() != clusters->GetNPlanes()) return kFALSE;
   w.tracks = tracks;
   w.clusters = clusters;
   const Int_t n = clusters->GetNPlanes();
   for (Int_t k = 0; k < n; ++k) {
      AlignPlane p;
      double c[3], u[3], v[3];
      clusters->GetAxes(k, c, u, v);
      p.nominal.centre = {c[0], c[1], c[2]};
      p.nominal.u = {u[0], u[1], u[2]};
      p.nominal.v = {v[0], v[1], v[2]};
      p.current = p.nominal;
      // A telescope plane excluded from the tracking counts as a device here: it stays out of the
      // line fits and is aligned after the telescope.
      p.telescope = tracks->IsTelescope(k) && !tracks->IsExcluded(k);
      p.measuresV = clusters->MeasuresV(k);
      p.sigma = p.telescope ? tracks->GetResolution(k) : 1;
      p.famID = clusters->GetFamID(k);
      p.detID = clusters->GetDetID(k);
      w.planes.push_back(p);
   }
   // References: the first and the last plane in z of each measuring direction.
   std::vector<std::vector<Int_t>> groups;
   for (Int_t k = 0; k < n; ++k) {
      if (!w.planes[k].telescope) continue;
      const KaVector &a = w.planes[k].Axis();
      size_t g = 0;
      while (g < groups.size()) {
         const KaVector &b = w.planes[groups[g][0]].Axis();
         // The cross product of two unit axes in the x-y plane is the sine of their angle, so
         // directions within about 6 degrees, or opposite ones, share a group. Each plane is
         // compared with the first of the group only.
         if (std::fabs(a.x * b.y - a.y * b.x) < 0.1) break;
         ++g;
      }
      if (g == groups.size()) groups.emplace_back();
      groups[g].push_back(k);
   }
   // The fixed ends hold the frame: a common shift, or one growing with z, would be taken up by
   // the track lines and leave the residuals unchanged. Of planes at z = 0, 100 and 200 the middle
   // one is free; a plane alone in its group is fixed.
   for (const auto &g : groups) {
      Int_t lo = g[0], hi = g[0];
      for (Int_t k : g) {
         if (w.planes[k].current.centre.z < w.planes[lo].current.centre.z) lo = k;
         if (w.planes[k].current.centre.z > w.planes[hi].current.centre.z) hi = k;
      }
      w.planes[lo].reference = w.planes[hi].reference = true;
   }
   return kTRUE;
}

Bool_t TKaAligner::IsReference(Int_t plane) const
{
   return plane >= 0 && plane < Int_t(fWork->planes.size()) && fWork->planes[plane].reference;
}

// Overrides the choice made by Bind, so call it after Bind, which builds the planes anew. A device
// marked as reference is skipped by Align.
void TKaAligner::SetReference(Int_t plane, Bool_t reference)
{
   if (plane >= 0 && plane < Int_t(fWork->planes.size())) fWork->planes[plane].reference = reference;
}

// Appends the finder's present tracks, up to fMaxTracks in all. Call it once per event after the
// track finding; a second call would store the same tracks again.
void TKaAligner::AddTracks()
{
   KaAlignWork &w = *fWork;
   if (!w.tracks) return;
   const size_t n = w.planes.size();
   for (Int_t t = 0; t < w.tracks->GetNTracks() && w.nTracks < fMaxTracks; ++t) {
      const TKaTrack &track = *w.tracks->GetTrack(t);
      // Only tracks through every telescope plane: each plane's residual then
      // comes from the same planes.
      bool complete = true;
      for (size_t k = 0; k < n; ++k)
         complete = complete && (!w.planes[k].telescope || track.GetCluster(Int_t(k)) >= 0);
      if (!complete) continue;
      // The new row starts as all missing, so whatever is not filled below is skipped in Align.
      w.hits.resize((w.nTracks + 1) * n * 2, kNone);
      double *row = w.Hit(w.nTracks, 0);
      for (size_t k = 0; k < n; ++k) {
         const AlignPlane &p = w.planes[k];
         if (p.telescope) {
            const TKaCluster *c = w.clusters->GetCluster(Int_t(k), track.GetCluster(Int_t(k)));
            if (c) row[2 * k] = c->GetMeasured();
            continue;
         }
         // A device: its cluster nearest to the track within the window.
         double u, v, eu, ev, z;
         if (!w.tracks->Predict(track, Int_t(k), u, v, eu, ev, z)) continue;
         double nearest = fWindow;
         for (Int_t i = 0; i < w.clusters->GetNClusters(Int_t(k)); ++i) {
            const TKaCluster *c = w.clusters->GetCluster(Int_t(k), i);
            const double d = std::hypot(c->GetU() - u, c->GetV() - v);
            // The window shrinks to the best distance so far: from clusters 2.5, 1.2 and 4 away
            // with a window of 3, the first is taken, then replaced by the second, and the third
            // is refused.
            if (d <= nearest) nearest = d, row[2 * k] = c->GetU(), row[2 * k + 1] = c->GetV();
         }
      }
      ++w.nTracks;
   }
}

Long64_t TKaAligner::GetNTracks() const { return fWork->nTracks; }
Int_t TKaAligner::GetNIterations() const { return fWork->iterations; }

namespace {

// Least squares of residuals r = -shift + along * phi: the shift and rotation.
struct ShiftAndTurn {
   double n = 0, sa = 0, saa = 0, sr = 0, sar = 0;
   void Add(double along, double r) { n += 1, sa += along, saa += along * along, sr += r, sar += along * r; }
   bool Solve(double &shift, double &phi) const
   {
      const double det = n * saa - sa * sa;
      // Fewer than 10 points are refused, and so are points all at one place along the strips,
      // where det is 0 and a turn can't be told from a shift.
      if (n < 10 || !(det > 0)) return false;
      phi = (n * sar - sa * sr) / det;
      shift = -(sr - phi * sa) / n;
      return true;
   }
};

} // namespace

// Starts from the current placements, so a repeated call goes on from the last result. On failure,
// why gets the reason and the moves made so far remain.
Bool_t TKaAligner::Align(TString &why)
{
   KaAlignWork &w = *fWork;
   w.iterations = 0;
   const size_t n = w.planes.size();
   if (w.nTracks < 10) {
      why.Form("%lld tracks, too few to align on", (long long)w.nTracks);
      return kFALSE;
   }
   double par[4];
   // The telescope, plane after plane.
   bool converged = false;
   double lastShift = 0, lastTurn = 0;
   // Each plane is moved at once, so the next plane's lines already use its new place. Rounds
   // repeat because every move changes the residuals of the others.
   while (!converged && w.iterations < fMaxIterations) {
      ++w.iterations;
      converged = true;
      lastShift = lastTurn = 0;
      for (size_t k = 0; k < n; ++k) {
         AlignPlane &p = w.planes[k];
         if (!p.telescope || p.reference) continue;
         ShiftAndTurn fit;
         for (Long64_t t = 0; t < w.nTracks; ++t) {
            const double m = w.Hit(t, k)[0];
            if (std::isnan(m) || !w.Line(t, k, par)) continue;
            double u, v;
            KaAlignWork::Local(p, par, u, v);
            // Across the strips the residual is -shift + (along the strips) * phi;
            // for strips measuring v the rotation enters with the other sign.
            if (p.measuresV)
               fit.Add(-u, m - v);
            else
               fit.Add(v, m - u);
         }
         double shift, phi;
         // Without a solution the plane keeps its place in this round and has no say in the
         // convergence.
         if (!fit.Solve(shift, phi)) continue;
         if (p.measuresV)
            p.Move(0, shift, phi);
         else
            p.Move(shift, 0, phi);
         lastShift = std::max(lastShift, std::fabs(shift));
         lastTurn = std::max(lastTurn, std::fabs(phi));
         if (std::fabs(shift) > fShiftTolerance || std::fabs(phi) > fRotationTolerance) converged = false;
      }
   }
   if (!converged) {
      why.Form("the telescope did not converge in %d iterations (last changes %.3g um, %.3g mrad)", w.iterations,
               1e3 * lastShift, 1e3 * lastTurn);
      return kFALSE;
   }
   // The devices on the aligned telescope's tracks.
   for (size_t k = 0; k < n; ++k) {
      AlignPlane &p = w.planes[k];
      if (p.telescope || p.reference) continue;
      bool done = false;
      // The turn is linearised for small angles, so the fit is repeated from the moved placement
      // until the step is negligible.
      for (Int_t it = 0; it < fMaxIterations && !done; ++it) {
         // r_u = -du + v phi, r_v = -dv - u phi: three parameters.
         double a[3][3] = {}, b[3] = {};
         int used = 0;
         for (Long64_t t = 0; t < w.nTracks; ++t) {
            const double *hit = w.Hit(t, k);
            if (std::isnan(hit[0]) || !w.Line(t, n, par)) continue;
            double u, v;
            KaAlignWork::Local(p, par, u, v);
            // Coefficients of (du, dv, phi), then the residual; the loop below sums them into the
            // normal equations a x = b.
            const double rows[2][4] = {{-1, 0, v, hit[0] - u}, {0, -1, -u, hit[1] - v}};
            for (const auto &r : rows)
               for (int i = 0; i < 3; ++i) {
                  b[i] += r[i] * r[3];
                  for (int j = 0; j < 3; ++j) a[i][j] += r[i] * r[j];
               }
            ++used;
         }
         // A device with fewer than 10 matched tracks leaves done false, which makes Align fail
         // below.
         if (used < 10) break;
         // Cramer's rule on the 3x3 system.
         auto det3 = [](double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
         };
         const double d = det3(a);
         if (!(std::fabs(d) > 0)) break;
         double x[3];
         for (int c = 0; c < 3; ++c) {
            double m[3][3];
            // Unknown c is the determinant with column c replaced by b, over that of a.
            for (int i = 0; i < 3; ++i)
               for (int j = 0; j < 3; ++j) m[i][j] = j == c ? b[i] : a[i][j];
            x[c] = det3(m) / d;
         }
         p.Move(x[0], x[1], x[2]);
         done = std::fabs(x[0]) < fShiftTolerance && std::fabs(x[1]) < fShiftTolerance &&
                std::fabs(x[2]) < fRotationTolerance;
      }
      if (!done) {
         why.Form("device %d:%d did not converge", p.famID, p.detID);
         return kFALSE;
      }
   }
   return kTRUE;
}

// Measured along the nominal axes, so a turn of the plane doesn't mix the two shifts.
Double_t TKaAligner::GetShiftU(Int_t plane) const
{
   if (plane < 0 || plane >= Int_t(fWork->planes.size())) return 0;
   const AlignPlane &p = fWork->planes[plane];
   return (p.current.centre - p.nominal.centre).Dot(p.nominal.u);
}

Double_t TKaAligner::GetShiftV(Int_t plane) const
{
   if (plane < 0 || plane >= Int_t(fWork->planes.size())) return 0;
   const AlignPlane &p = fWork->planes[plane];
   return (p.current.centre - p.nominal.centre).Dot(p.nominal.v);
}

Double_t TKaAligner::GetRotation(Int_t plane) const
{
   if (plane < 0 || plane >= Int_t(fWork->planes.size())) return 0;
   const AlignPlane &p = fWork->planes[plane];
   // Move turns u to u cos(phi) + v sin(phi), so the two products are the sine and cosine of the
   // total turn. It is given in mrad: 0.002 rad returns 2.
   return 1e3 * std::atan2(p.current.u.Dot(p.nominal.v), p.current.u.Dot(p.nominal.u));
}

// Copies the geometry text line by line and replaces the position and angles of the planes known
// here. The original is read in full before anything is written, so output may name the same file.
Bool_t TKaAligner::WriteGeometry(const char *original, const char *output, TString &why) const
{
   std::ifstream in(original);
   if (!in) {
      why.Form("%s: cannot be read", original);
      return kFALSE;
   }
   std::map<std::pair<Int_t, Int_t>, const AlignPlane *> byID;
   for (const AlignPlane &p : fWork->planes) byID[{p.famID, p.detID}] = &p;
   std::ostringstream out;
   std::string line;
   const double deg = 45 / std::atan(1.0);
   auto angles = [&](const KaVector &a, double &theta, double &phi) {
      // Polar angle and azimuth in degrees, the azimuth from 0 to 360: the axis (0, -1, 0) gives
      // 90 and 270. The clamp keeps acos from returning NaN when rounding takes a.z just past 1.
      theta = std::acos(std::max(-1.0, std::min(1.0, a.z))) * deg;
      phi = std::atan2(a.y, a.x) * deg;
      if (phi < 0) phi += 360;
      if (std::fabs(a.x) < 1e-15 && std::fabs(a.y) < 1e-15) phi = 0;
   };
   while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string name;
      Int_t fam, det;
      double v[9];
      words >> name >> fam >> det;
      for (double &x : v) words >> x;
      // A line counts as a plane only if a name, two integers and nine numbers can be read; other
      // lines, and planes not bound, pass through unchanged.
      const auto found = words ? byID.find({fam, det}) : byID.end();
      if (found == byID.end()) {
         out << line << "\n";
         continue;
      }
      const AlignPlane &p = *found->second;
      double thx, phx, thy, phy;
      angles(p.current.u, thx, phx);
      angles(p.current.v, thy, phy);
      char text[512];
      std::snprintf(text, sizeof text, "%s %d %d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %g %g\n", name.c_str(), fam, det,
                    p.current.centre.x, p.current.centre.y, p.current.centre.z, thx, phx, thy, phy, v[7], v[8]);
      out << text;
   }
   // Written beside the target and renamed at the end, so a failed write leaves an existing output
   // as it was.
   const std::string temp = std::string(output) + ".part";
   {
      std::ofstream file(temp, std::ios::trunc);
      file << out.str();
      // Closed before the test, since buffered data may fail to reach the disk only at this point.
      file.close();
      if (!file) {
         std::remove(temp.c_str());
         why.Form("%s: cannot be written", output);
         return kFALSE;
      }
   }
   if (std::rename(temp.c_str(), output) != 0) {
      std::remove(temp.c_str());
      why.Form("%s: cannot be written", output);
      return kFALSE;
   }
   return kTRUE;
}

void TKaAligner::Streamer(TBuffer &b)
{
   // Only the settings are stored, in the same order both ways; planes and tracks have to come
   // from Bind and AddTracks.
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fMaxIterations >> fShiftTolerance >> fRotationTolerance >> fMaxTracks >> fWindow;
   } else {
      b.WriteVersion(TKaAligner::Class());
      TObject::Streamer(b);
      b << fMaxIterations << fShiftTolerance << fRotationTolerance << fMaxTracks << fWindow;
   }
}

void TKaAligner::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaAligner::Class();
   insp.Inspect(cl, parent, "fMaxIterations", &fMaxIterations);
   insp.Inspect(cl, parent, "fShiftTolerance", &fShiftTolerance);
   insp.Inspect(cl, parent, "fRotationTolerance", &fRotationTolerance);
   insp.Inspect(cl, parent, "fMaxTracks", &fMaxTracks);
   insp.Inspect(cl, parent, "fWindow", &fWindow);
   insp.Inspect(cl, parent, "*fWork", &fWork);
   TObject::ShowMembers(insp, parent);
}
