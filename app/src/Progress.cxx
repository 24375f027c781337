/*
 * Draws a progress bar on one line of standard error, redrawn in place when the percentage changes
 * and erased at the end; it stays silent without a terminal or a positive total.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace norrik {

Progress::Progress(std::string label, long long total)
   : fLabel(std::move(label)), fTotal(total), fActive(total > 0 && isatty(STDERR_FILENO))
{
}

Progress::~Progress()
{
   Done();
}

void Progress::Update(long long done)
{
   if (!fActive)
      return;
   // The total may be an estimate, so a count beyond it shows as 100 percent.
   int percent = static_cast<int>(100 * (done < fTotal ? done : fTotal) / fTotal);
   if (percent == fShown)
      return;
   fShown = percent;
   const int width = 40;
   char bar[width + 1];
   // Rounds down: 37 percent fills 14 of the 40 places.
   for (int i = 0; i < width; ++i)
      bar[i] = i < percent * width / 100 ? '#' : '.';
   bar[width] = '\0';
   std::fprintf(stderr, "\r%s [%s] %3d%% %lld/%lld", fLabel.c_str(), bar, percent, done, fTotal);
   std::fflush(stderr);
}

void Progress::Done()
{
   if (!fActive)
      return;
   std::fprintf(stderr, "\r\033[K");
   std::fflush(stderr);
   fActive = false;
}

} // namespace norrik
