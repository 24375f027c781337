#ifndef NORRIK_GeometryTesting
#define NORRIK_GeometryTesting

// Test helpers for the geometry readers: description files written into a
// temporary folder, mutable file names for the readers, and pad checks.

#include "KaModelTesting.h"
#include "ScratchFolder.h"

#include "TKaDetector.h"
#include "TKaPad.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace KaGeometryTesting {

using KaTesting::Capture;
using KaTesting::Output;

// A file name the readers can take (they want a non-const char*).
class CName {
public:
   explicit CName(std::string name) : fName(std::move(name)) {}
   char *Get() { return fName.data(); }

private:
   std::string fName;
};

// A fresh scratch folder per test, removed afterwards.
class TempFolder : public testing::Test {
protected:
   // Writes text into the folder's file name and returns its path.
   std::string Write(const std::string &name, const std::string &text) { return fScratch.Write(name, text); }
   std::string Path(const std::string &name) const { return fScratch.File(name); }

   KaTesting::ScratchFolder fScratch{"geometry"};
   std::filesystem::path fDir = fScratch.Path();
};

// Runs action with the folder as working directory.
template <class Action>
Output CaptureIn(const std::filesystem::path &dir, Action action)
{
   KaTesting::WorkingFolder inside(dir.string());
   return Capture(action);
}

struct Point {
   Double_t x, y, z;
};

inline Point Centre(TKaPad *p) { return {p->GetXcent(), p->GetYcent(), p->GetZcent()}; }

inline Point Corner(TKaPad *p, Int_t k)
{
   switch (k) {
   case 0: return {p->GetCornersX0(), p->GetCornersY0(), p->GetCornersZ0()};
   case 1: return {p->GetCornersX1(), p->GetCornersY1(), p->GetCornersZ1()};
   case 2: return {p->GetCornersX2(), p->GetCornersY2(), p->GetCornersZ2()};
   default: return {p->GetCornersX3(), p->GetCornersY3(), p->GetCornersZ3()};
   }
}

inline void ExpectNear(const Point &actual, const Point &expected, Double_t tolerance, const char *what)
{
   EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
   EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
   EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

} // namespace KaGeometryTesting

#endif
