#ifndef NORRIK_DisplayTesting
#define NORRIK_DisplayTesting

// Helpers for the display tests: a fixture that leaves no canvas behind, a scratch folder
// for pictures, and a PNG read back into pixels.

#include "ScratchFolder.h"
#include "TCanvas.h"
#include "TObjArray.h"
#include "TROOT.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DisplayTesting {

inline void DeleteAllCanvases()
{
   TObjArray *canvases = gROOT->GetListOfCanvases();
   while (TObject *c = canvases->Last()) delete c;
   gPad = nullptr;
}

// Every test starts without canvases and current pad, and deletes the ones it made.
class CanvasTest : public testing::Test {
protected:
   void SetUp() override { DeleteAllCanvases(); }
   void TearDown() override { DeleteAllCanvases(); }

   // A fresh folder for this test's files.
   std::string ScratchDir() const { return fScratch.Path(); }
   std::string Scratch(const std::string &name) const { return fScratch.File(name); }

private:
   KaTesting::ScratchFolder fScratch{"display"};
};

inline std::string ReadFile(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Rgb {
   int r, g, b;
};

// A PNG file read back with cairo; empty when it cannot be read.
class Picture {
public:
   explicit Picture(const std::string &path)
   {
      cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
         cairo_surface_flush(s);
         fWidth = cairo_image_surface_get_width(s);
         fHeight = cairo_image_surface_get_height(s);
         const int stride = cairo_image_surface_get_stride(s);
         const unsigned char *data = cairo_image_surface_get_data(s);
         for (int y = 0; y < fHeight; y++)
            for (int x = 0; x < fWidth; x++) {
               uint32_t v = *reinterpret_cast<const uint32_t *>(data + y * stride + 4 * x);
               fPixels.push_back({int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)});
            }
      }
      cairo_surface_destroy(s);
   }
   int Width() const { return fWidth; }
   int Height() const { return fHeight; }
   Rgb At(int x, int y) const { return fPixels[y * fWidth + x]; }
   // Pixels within tolerance of the colour.
   long Count(Rgb c, int tolerance = 40) const
   {
      long n = 0;
      for (const Rgb &p : fPixels)
         if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance)
            n++;
      return n;
   }
   // Width and height of the box around the pixels of that colour (0 when there are none).
   void Extent(Rgb c, int &w, int &h, int tolerance = 40) const
   {
      int x0 = fWidth, x1 = -1, y0 = fHeight, y1 = -1;
      for (int y = 0; y < fHeight; y++)
         for (int x = 0; x < fWidth; x++) {
            Rgb p = At(x, y);
            if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                std::abs(p.b - c.b) <= tolerance) {
               x0 = std::min(x0, x);
               x1 = std::max(x1, x);
               y0 = std::min(y0, y);
               y1 = std::max(y1, y);
            }
         }
      w = x1 < 0 ? 0 : x1 - x0 + 1;
      h = y1 < 0 ? 0 : y1 - y0 + 1;
   }

private:
   int fWidth = 0, fHeight = 0;
   std::vector<Rgb> fPixels;
};

} // namespace DisplayTesting

#endif
