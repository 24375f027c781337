#ifndef NORRIK_HISTOGRAMLIST_H
#define NORRIK_HISTOGRAMLIST_H

#include <memory>
#include <string>
#include <vector>

class TH1;
class TH1F;
class TH2F;

namespace norrik {

// Histograms kept out of any directory and written in the order they were
// added.
class HistogramList {
public:
   HistogramList();
   ~HistogramList();
   HistogramList(const HistogramList &) = delete;
   HistogramList &operator=(const HistogramList &) = delete;

   TH1F *Book(const std::string &name, const std::string &title, int n, double low, double high);
   TH2F *Book(const std::string &name, const std::string &title, int nx, double xLow, double xHigh, int ny,
              double yLow, double yHigh);
   // Takes h, out of its directory.
   void Add(TH1 *h);
   // Writes every histogram into the current directory; false when one failed.
   bool Write() const;

private:
   std::vector<std::unique_ptr<TH1>> fHistograms;
};

} // namespace norrik

#endif
