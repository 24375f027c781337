/*
 * Books histograms into one list and writes them together; both Book forms go through Add.
 */
#include "HistogramList.h"

#include "TH1F.h"
#include "TH2F.h"

namespace norrik {

HistogramList::HistogramList() = default;
HistogramList::~HistogramList() = default;

TH1F *HistogramList::Book(const std::string &name, const std::string &title, int n, double low, double high)
{
   auto *h = new TH1F(name.c_str(), title.c_str(), n, low, high);
   Add(h);
   return h;
}

TH2F *HistogramList::Book(const std::string &name, const std::string &title, int nx, double xLow, double xHigh,
                          int ny, double yLow, double yHigh)
{
   auto *h = new TH2F(name.c_str(), title.c_str(), nx, xLow, xHigh, ny, yLow, yHigh);
   Add(h);
   return h;
}

void HistogramList::Add(TH1 *h)
{
   // Otherwise the ROOT file or directory current at booking would delete the histogram when it
   // closes.
   h->SetDirectory(nullptr);
   fHistograms.emplace_back(h);
}

bool HistogramList::Write() const
{
   bool ok = true;
   // Write comes before ok, so one failure does not keep later histograms from being written.
   for (const auto &h : fHistograms) ok = h->Write() > 0 && ok;
   return ok;
}

} // namespace norrik
