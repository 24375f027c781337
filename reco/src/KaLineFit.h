#ifndef NORRIK_KaLineFit
#define NORRIK_KaLineFit

// Least squares of a straight line x = x0 + tx z, y = y0 + ty z from
// measurements m = h . (x0, tx, y0, ty), each with its weight.

#include <algorithm>
#include <cmath>

class KaLineFit {
public:
   void Add(const double h[4], double m, double weight)
   {
      for (int i = 0; i < 4; ++i) {
         fB[i] += weight * h[i] * m;
         for (int j = 0; j < 4; ++j) fA[i][j] += weight * h[i] * h[j];
      }
      ++fN;
   }
   int N() const { return fN; }
   // The parameters and their covariance (full 4x4); false when the
   // measurements do not fix them.
   bool Solve(double par[4], double cov[4][4]) const
   {
      double a[4][4], inv[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
      std::copy(&fA[0][0], &fA[0][0] + 16, &a[0][0]);
      double scale = 0;
      for (int i = 0; i < 4; ++i) scale = std::max(scale, std::fabs(a[i][i]));
      if (fN < 4 || !(scale > 0)) return false;
      for (int c = 0; c < 4; ++c) {
         int pivot = c;
         for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
         if (std::fabs(a[pivot][c]) < 1e-12 * scale) return false;
         std::swap(a[c], a[pivot]);
         std::swap(inv[c], inv[pivot]);
         const double d = a[c][c];
         for (int k = 0; k < 4; ++k) a[c][k] /= d, inv[c][k] /= d;
         for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 4; ++k) a[r][k] -= f * a[c][k], inv[r][k] -= f * inv[c][k];
         }
      }
      for (int i = 0; i < 4; ++i) {
         par[i] = 0;
         for (int j = 0; j < 4; ++j) par[i] += inv[i][j] * fB[j], cov[i][j] = inv[i][j];
      }
      return true;
   }

private:
   double fA[4][4] = {}, fB[4] = {};
   int fN = 0;
};

#endif
