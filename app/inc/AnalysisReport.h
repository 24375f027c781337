#ifndef NORRIK_ANALYSISREPORT_H
#define NORRIK_ANALYSISREPORT_H

#include <string>
#include <vector>

namespace norrik {

class DeviceUnderTest;
struct PlaneHistograms;
struct TrackHistograms;

// The picture of the figures a physicist checks first: track chi-square and
// slope, the first strip plane's residual and charge, the devices' efficiency
// maps. Saved as path (and beside it as PDF) by the rule of every output.
bool WriteAnalysisReport(const TrackHistograms &tracks, const std::vector<PlaneHistograms> &planes,
                         const std::vector<DeviceUnderTest> &devices, const std::string &path, bool pdf,
                         const std::vector<std::string> &inputs, std::string &error);

} // namespace norrik

#endif
