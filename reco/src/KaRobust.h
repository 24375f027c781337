#ifndef NORRIK_KaRobust
#define NORRIK_KaRobust

// Robust location and spread for the calibration.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace KaRobust {

// The k-th smallest (k < n) of the n values at v, by quickselect in two
// buffers of n values each: a partition writes each value to both ends of
// the other buffer and moves only its own end on, so that no branch depends
// on the values. False (nothing found) where a partition cannot go on, as
// with NaN.
inline bool SelectKth(const float *v, size_t n, size_t k, float *first, float *second, float &kth)
{
   const float *in = v;
   float *out = first, *spare = second;
   while (n > 16) {
      float a = in[0], b = in[n / 2];
      const float c = in[n - 1];
      if (a > b) std::swap(a, b);
      const float pivot = std::max(a, std::min(b, c)); // the median of the three
      // Those below the pivot to the front, the others to the back; with
      // none below, those equal to it to the front.
      size_t front = 0, back = 0;
      for (size_t i = 0; i < n; ++i) {
         const float x = in[i];
         const bool below = x < pivot;
         out[front] = x;
         out[n - 1 - back] = x;
         front += below;
         back += !below;
      }
      if (front == 0) {
         back = 0;
         for (size_t i = 0; i < n; ++i) {
            const float x = in[i];
            const bool equal = x == pivot;
            out[front] = x;
            out[n - 1 - back] = x;
            front += equal;
            back += !equal;
         }
         if (front == 0) return false;
         if (k < front) {
            kth = pivot;
            return true;
         }
      }
      in = out;
      if (k < front) {
         n = front;
      } else {
         in += front;
         n -= front;
         k -= front;
      }
      std::swap(out, spare);
   }
   float last[16];
   std::copy(in, in + n, last);
   std::nth_element(last, last + k, last + n);
   kth = last[k];
   return true;
}

// Median of values (possibly reordered); 0 for none.
inline double Median(std::vector<float> &values)
{
   if (values.empty()) return 0;
   const size_t n = values.size(), mid = n / 2;
   // Up to a few hundred values without branches on them.
   const size_t kSelected = 512;
   float buffers[2 * kSelected];
   float at;
   if (n <= kSelected && SelectKth(values.data(), n, mid, buffers, buffers + kSelected, at)) {
      double m = at;
      if (n % 2 == 0) {
         // The value below it in order: itself again, else the largest below.
         size_t under = 0;
         float below = -std::numeric_limits<float>::infinity();
         for (float x : values) {
            under += x < at;
            below = x < at ? std::max(below, x) : below;
         }
         m = (m + (under < mid ? at : below)) / 2;
      }
      return m;
   }
   std::nth_element(values.begin(), values.begin() + mid, values.end());
   double m = values[mid];
   if (n % 2 == 0) m = (m + *std::max_element(values.begin(), values.begin() + mid)) / 2;
   return m;
}

// The median of raw - ped over the channels of [begin, end) in the set (use
// above 0) with a value (raw not -1); scratch holds the values.
inline double MedianDeviation(const short *raw, const float *ped, const float *use, int begin, int end,
                              std::vector<float> &scratch)
{
   scratch.clear();
   for (int i = begin; i < end; ++i)
      if (use[i] > 0 && raw[i] != -1) scratch.push_back(float(raw[i]) - ped[i]);
   return Median(scratch);
}

// Whether the mean of all of a chip's set is no start for clipping it: fewer
// than half of the set (kept of count) lie within their windows around it, as
// when a large charge on one channel has moved it. The clipping then starts
// from the set's median.
inline bool DraggedMean(int kept, int count) { return 2 * kept < count; }

// Mean and spread of values by sigma clipping: start from the median and the
// median absolute deviation, then keep the values within cut spreads of the
// mean and recompute, twice. The spread never falls below floor.
struct Estimate {
   double mean = 0;
   double sigma = 0;
   size_t n = 0;
};

// The estimate after a pass that took n values within the limit, sum and
// sum2 the sums of their deviations from e.mean; false (e unchanged) for
// fewer than two, which ends the clipping.
inline bool NextPass(Estimate &e, double sum, double sum2, size_t n, double floor)
{
   if (n < 2) return false;
   const double shift = sum / n;
   e.mean += shift;
   e.sigma = std::max(std::sqrt(std::max(sum2 / n - shift * shift, 0.0) * n / (n - 1)), floor);
   e.n = n;
   return true;
}

// The same from a known start (mean, sigma) instead of the median.
inline Estimate ClippedFrom(const std::vector<float> &values, double mean, double sigma, double cut, double floor)
{
   Estimate e;
   e.mean = mean;
   e.sigma = std::max(sigma, floor);
   for (int pass = 0; pass < 2; ++pass) {
      // Four sums side by side, so that no addition waits for the one before.
      double s0 = 0, s1 = 0, s2 = 0, s3 = 0, q0 = 0, q1 = 0, q2 = 0, q3 = 0;
      size_t n0 = 0, n1 = 0, n2 = 0, n3 = 0;
      const double limit = cut * e.sigma;
      auto take = [&](size_t i, double &sum, double &sum2, size_t &count) {
         const double d = values[i] - e.mean;
         const bool in = std::fabs(d) <= limit;
         sum += in ? d : 0.0;
         sum2 += in ? d * d : 0.0;
         count += in;
      };
      size_t i = 0;
      for (; i + 4 <= values.size(); i += 4) {
         take(i, s0, q0, n0);
         take(i + 1, s1, q1, n1);
         take(i + 2, s2, q2, n2);
         take(i + 3, s3, q3, n3);
      }
      for (; i < values.size(); ++i) take(i, s0, q0, n0);
      if (!NextPass(e, (s0 + s1) + (s2 + s3), (q0 + q1) + (q2 + q3), n0 + n1 + n2 + n3, floor)) break;
   }
   return e;
}

// The median of values counted per whole number: counts[k] of them are
// lowest + k (n in all, k below bins), as Median takes it.
inline double MedianOfCounts(const int *counts, size_t bins, double lowest, size_t n)
{
   const size_t mid = n / 2;
   double below = 0, at = 0;
   size_t seen = 0;
   for (size_t k = 0; k < bins; ++k) {
      if (!counts[k]) continue;
      if (seen <= mid - 1 && mid - 1 < seen + counts[k]) below = lowest + double(k);
      if (seen <= mid && mid < seen + counts[k]) {
         at = lowest + double(k);
         break;
      }
      seen += counts[k];
   }
   return n % 2 == 0 ? (at + below) / 2 : at;
}

// ClippedFrom on values counted per whole number (counts[k] of them are
// lowest + k): a pass takes the whole numbers within the limit, a run of
// them found from its ends, and sums their counts in integers.
inline Estimate ClippedFromCounts(const int *counts, size_t bins, double lowest, double mean, double sigma,
                                  double cut, double floor)
{
   Estimate e;
   e.mean = mean;
   e.sigma = std::max(sigma, floor);
   for (int pass = 0; pass < 2; ++pass) {
      const double limit = cut * e.sigma;
      auto in = [&](long k) { return std::fabs(lowest + double(k) - e.mean) <= limit; };
      // The run [first, last) of the bins within the limit, from guesses
      // (the ends truncated) moved until the test itself agrees.
      const long end = long(bins);
      const auto bin = [&](double at) { return long(std::min(std::max(at, 0.0), double(end))); };
      long first = bin(e.mean - limit - lowest);
      while (first > 0 && in(first - 1)) --first;
      while (first < end && !in(first)) ++first;
      long last = std::max(bin(e.mean + limit - lowest + 1), first);
      while (last < end && in(last)) ++last;
      while (last > first && !in(last - 1)) --last;
      long long n = 0, s1 = 0, s2 = 0;
      for (long k = first; k < last; ++k) {
         const long long c = counts[k], x = k - first;
         n += c;
         s1 += c * x;
         s2 += c * x * x;
      }
      // The deviations' sums from those of x = k - first: d = x - offset.
      const double offset = e.mean - lowest - double(first);
      const double sum = double(s1) - double(n) * offset;
      const double sum2 = double(s2) - 2 * offset * double(s1) + double(n) * offset * offset;
      if (!NextPass(e, sum, sum2, size_t(n), floor)) break;
   }
   return e;
}

// The median of |v - median| over the n values counted per whole number
// (counts[k] of them are lowest + k), as Median takes it: the deviations,
// in half counts, met in increasing order on both sides of the median.
inline double MedianDeviationOfCounts(const int *counts, size_t bins, double lowest, size_t n, double median)
{
   const long centre = std::lround(2 * (median - lowest)); // twice the median's bin
   const long last = 2 * (long(bins) - 1);
   const long reach = std::max(centre, last - centre);
   const size_t mid = n / 2;
   double below = 0, at = 0;
   size_t seen = 0;
   for (long t = centre % 2; t <= reach; t += 2) {
      const long left = centre - t, right = centre + t;
      size_t count = left >= 0 ? size_t(counts[left / 2]) : 0;
      if (t > 0 && right <= last) count += size_t(counts[right / 2]);
      if (!count) continue;
      if (seen <= mid - 1 && mid - 1 < seen + count) below = double(t);
      if (seen <= mid && mid < seen + count) {
         at = double(t);
         break;
      }
      seen += count;
   }
   return (n % 2 == 0 ? (at + below) / 2 : at) / 2;
}

// Clipped on n values counted per whole number (counts[k] of them are
// lowest + k).
inline Estimate ClippedOfCounts(const int *counts, size_t bins, double lowest, size_t n, double cut, double floor)
{
   if (!n) return Estimate();
   const double median = MedianOfCounts(counts, bins, lowest, n);
   const double deviation = MedianDeviationOfCounts(counts, bins, lowest, n, median);
   return ClippedFromCounts(counts, bins, lowest, median, 1.4826 * deviation, cut, floor);
}

// Whether values spread over [lowest, highest] are counted per whole number
// (when they are whole numbers).
inline bool CountedRange(double lowest, double highest)
{
   return highest - lowest < 4096 && lowest > -1e6 && highest < 1e6;
}

inline Estimate Clipped(std::vector<float> &values, double cut, double floor)
{
   if (values.empty()) return Estimate();
   // Whole numbers in a narrow range (raw values): both medians from counts.
   const auto range = std::minmax_element(values.begin(), values.end());
   const float lowest = *range.first, highest = *range.second;
   bool whole = CountedRange(lowest, highest);
   for (size_t i = 0; whole && i < values.size(); ++i) whole = values[i] == float(int(values[i]));
   if (whole) {
      std::vector<int> counts(size_t(highest - lowest) + 1, 0);
      for (float v : values) ++counts[size_t(v - lowest)];
      return ClippedOfCounts(counts.data(), counts.size(), lowest, values.size(), cut, floor);
   }
   const double median = Median(values);
   std::vector<float> deviations(values.size());
   for (size_t i = 0; i < values.size(); ++i) deviations[i] = std::fabs(values[i] - float(median));
   return ClippedFrom(values, median, 1.4826 * Median(deviations), cut, floor);
}

} // namespace KaRobust

#endif
