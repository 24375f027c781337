#ifndef NORRIK_TESTS_PULLMOMENTS
#define NORRIK_TESTS_PULLMOMENTS

// Mean, width and the share within one of a set of pulls.

#include <algorithm>
#include <cmath>

namespace KaTesting {

struct PullMoments {
   double n = 0, sum = 0, sum2 = 0, within = 0;
   void Add(double pull)
   {
      n += 1, sum += pull, sum2 += pull * pull;
      within += std::fabs(pull) < 1;
   }
   double Mean() const { return n ? sum / n : 0; }
   double Width() const { return n > 1 ? std::sqrt(std::max(0.0, sum2 / n - Mean() * Mean())) : 0; }
   double Within() const { return n ? within / n : 0; }
};

} // namespace KaTesting

#endif
