#ifndef NORRIK_RawTestSupport
#define NORRIK_RawTestSupport

// Fixtures of the raw reader tests: raw files in a scratch folder, events
// with a hand-made geometry, and the reader's two output streams.

#include "CapturedOutput.h"
#include "RawFile.h"
#include "ScratchFolder.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaTestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rawtest {

// Channel counts of the detectors of each family, detector IDs from 1.
struct Geometry {
   std::vector<int> silicon;   // family 5
   std::vector<int> telescope; // family 7
   std::vector<int> rk53;      // family 12
};

// An event holding the families that have at least one detector in `geo`.
std::unique_ptr<TKaEvent> MakeEvent(const Geometry &geo);

// Adds a detector of `nchan` pads with ID `id` to `family`.
TKaDetector *AddDetector(TKaDetFamily *family, TKaDetector *det, int id, int nchan);

// A record whose counts agree with its sections.
norrik::RawRecord Record(int adc, int tdc, int va1Chips, int rk53, int dataType = norrik::RawRecord::kSignal);

using KaTesting::Capture;
using KaTesting::Output;

// Death-test statement helper: standard output joins standard error, so
// that the matcher of EXPECT_EXIT sees both.
void MergeStdoutIntoStderr();

// A scratch folder per test, removed afterwards.
class RawFileTest : public testing::Test {
protected:
   std::string Path(const std::string &name) const;
   std::string Write(const std::string &name, const std::vector<norrik::RawRecord> &records);
   std::string WriteBytes(const std::string &name, const std::string &bytes);
   // A reader on `path`, its construction messages swallowed.
   std::unique_ptr<TKaTestData> Reader(std::string path);

   KaTesting::ScratchFolder fScratch{"raw"};
   std::string fDir = fScratch.Path();
};

} // namespace rawtest

#endif
