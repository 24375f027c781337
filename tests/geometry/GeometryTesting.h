#ifndef NORRIK_GeometryTesting
#define NORRIK_GeometryTesting

// Test helpers for the geometry readers: description files written into a
// temporary folder, mutable file names for the readers, and pad checks.

#include "KaModelTesting.h"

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

// A fresh temporary folder per test, removed afterwards.
class TempFolder : public testing::Test {
protected:
   void SetUp() override
   {
      std::string pattern = (std::filesystem::temp_directory_path() / "norrik-geometry-XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      fDir = pattern;
   }
   void TearDown() override { std::filesystem::remove_all(fDir); }

   // Writes text into the folder's file name and returns its path.
   std::string Write(const std::string &name, const std::string &text)
   {
      const std::string path = Path(name);
      std::ofstream(path) << text;
      return path;
   }
   std::string Path(const std::string &name) const { return (fDir / name).string(); }

   std::filesystem::path fDir;
};

// Runs action with the folder as working directory.
template <class Action>
Output CaptureIn(const std::filesystem::path &dir, Action action)
{
   const std::filesystem::path previous = std::filesystem::current_path();
   std::filesystem::current_path(dir);
   Output out = Capture(action);
   std::filesystem::current_path(previous);
   return out;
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
