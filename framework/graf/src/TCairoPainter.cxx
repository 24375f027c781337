/*
 * Renders a pad into a PNG, SVG, PDF, PS or EPS file through cairo. WriteFile makes a surface and
 * a painter, publishes the painter as current while the pad paints itself, then finishes the
 * surface and checks that everything reached the file. Drawing calls map pad fractions or 3-D
 * points to pixels through fState, so the rectangle has to be entered before a view is fitted to
 * it, and the view set before 3-D drawing. Line, marker and fill settings are only stored when
 * set, and reach the cairo context when a shape is drawn.
 */
#include "TCairoPainter.h"

#include "TColor.h"
#include "TError.h"
#include "TPad.h"
#include "TString.h"
#include "TView.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

TCairoPainter *TCairoPainter::fgCurrent = nullptr;

namespace {

enum class EFormat { kUnknown, kPNG, kSVG, kPDF, kPS, kEPS };

struct FormatName {
   const char *fExtension;
   EFormat     fFormat;
   const char *fLabel; // as the framework names the format in its message
};

const FormatName kFormats[] = {
   {"png", EFormat::kPNG, "png"}, {"svg", EFormat::kSVG, "SVG"}, {"pdf", EFormat::kPDF, "pdf"},
   {"ps", EFormat::kPS, "ps"},    {"eps", EFormat::kEPS, "eps"},
};

// Looks only at what follows the last dot, in any case: "plot.v2.PNG" gives png. A dot before the
// last slash belongs to a directory, so "out.d/plot" has no format and yields null.
const FormatName *FindFormat(const char *filename)
{
   const char *dot = std::strrchr(filename, '.');
   const char *slash = std::strrchr(filename, '/');
   if (!dot || (slash && slash > dot)) return nullptr;
   TString extension(dot + 1);
   extension.ToLower();
   for (const FormatName &f : kFormats)
      if (extension == f.fExtension) return &f;
   return nullptr;
}

// cairo calls this for each piece of output. A short write becomes an error status that stays on
// the surface, where WriteFile finds it at the end.
cairo_status_t WriteToFile(void *closure, const unsigned char *data, unsigned int length)
{
   FILE *file = static_cast<FILE *>(closure);
   return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// cairo takes these sizes in points, so one pixel of the picture becomes one point. The file must
// stay open until the surface is finished, as output may still arrive then.
cairo_surface_t *CreateVectorSurface(EFormat format, FILE *file, Double_t ww, Double_t wh)
{
   switch (format) {
   case EFormat::kSVG: return cairo_svg_surface_create_for_stream(WriteToFile, file, ww, wh);
   case EFormat::kPDF: return cairo_pdf_surface_create_for_stream(WriteToFile, file, ww, wh);
   case EFormat::kPS:
   case EFormat::kEPS: {
      cairo_surface_t *surface = cairo_ps_surface_create_for_stream(WriteToFile, file, ww, wh);
      // The EPS switch has to come before anything is drawn on the page.
      if (format == EFormat::kEPS) cairo_ps_surface_set_eps(surface, 1);
      return surface;
   }
   default: return nullptr;
   }
}

// Coordinates far outside the picture are pulled in so that cairo's fixed point stays valid.
const Double_t kMaxPixel = 1e6;

// A NaN comes out as 1e6, not as NaN, because both comparisons with it are false. Points that
// cannot be placed therefore have to be sorted out before this call, as Project and PolyLine do.
Double_t ClampPixel(Double_t v)
{
   return std::max(-kMaxPixel, std::min(kMaxPixel, v));
}

// cairo and fontconfig keep the fonts they used in caches: they are given back when the process ends.
void ReleaseFontCaches()
{
   // cairo goes first, since its cached fonts still refer to fontconfig objects that FcFini takes
   // down.
   cairo_debug_reset_static_data();
   FcFini();
}

void ReleaseCairoCachesAtExit()
{
   // The static initialiser runs once per process, so writing many pictures registers the handler
   // a single time.
   static const bool registered = std::atexit(ReleaseFontCaches) == 0;
   (void)registered;
}

} // namespace

// Starts with the whole picture as the current rectangle and no view, so 3-D drawing does nothing
// until SetView is called.
TCairoPainter::TCairoPainter(cairo_t *cr, UInt_t ww, UInt_t wh)
   : fCairo(cr), fState{{0, 0, (Double_t)ww, (Double_t)wh}, nullptr, 1, 0, 0, 0, 0}, fLineColor(1), fLineStyle(1),
     fLineWidth(1), fMarkerColor(1), fMarkerStyle(1), fMarkerSize(1), fFillColor(0), fFillStyle(1001)
{
}

Bool_t TCairoPainter::WriteFile(TPad &pad, UInt_t ww, UInt_t wh, const char *filename, const char *method)
{
   const FormatName *format = FindFormat(filename);
   if (!format) {
      pad.Error(method, "unknown file format of %s (use .png, .svg, .pdf, .ps or .eps)", filename);
      return kFALSE;
   }
   FILE *file = std::fopen(filename, "wb");
   if (!file) {
      pad.Error(method, "cannot open file %s for writing: %s", filename, std::strerror(errno));
      return kFALSE;
   }
   // A zero size is raised to one pixel, so that there is a surface to paint on.
   ww = std::max(1u, ww);
   wh = std::max(1u, wh);
   cairo_surface_t *surface = format->fFormat == EFormat::kPNG
                                 ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, (int)ww, (int)wh)
                                 : CreateVectorSurface(format->fFormat, file, ww, wh);
   ReleaseCairoCachesAtExit();
   cairo_t *cr = cairo_create(surface);
   {
      TCairoPainter painter(cr, ww, wh);
      // The previous painter is put back afterwards, so a picture written while another is being
      // painted leaves the outer one current.
      TCairoPainter *previous = fgCurrent;
      fgCurrent = &painter;
      pad.Paint();
      fgCurrent = previous;
   }
   // The context's status is read before the context is destroyed. Drawing errors stick to it, so
   // one check here covers the whole painting.
   cairo_status_t status = cairo_status(cr);
   cairo_destroy(cr);
   if (status == CAIRO_STATUS_SUCCESS) {
      // A PNG is encoded only now, from the finished image, while the vector formats send their
      // output through the callback themselves.
      if (format->fFormat == EFormat::kPNG)
         status = cairo_surface_write_to_png_stream(surface, WriteToFile, file);
      // Finishing flushes what a vector surface still holds, so the surface status is final only
      // after this call, and fclose must come later still.
      cairo_surface_finish(surface);
      if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
   }
   cairo_surface_destroy(surface);
   // fclose can fail too, when buffered data does not fit on the disk, so its result counts as
   // part of the writing.
   Bool_t closed = std::fclose(file) == 0;
   if (status != CAIRO_STATUS_SUCCESS || !closed) {
      pad.Error(method, "error writing file %s: %s", filename,
                status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : std::strerror(errno));
      // A partly written picture is not left behind.
      std::remove(filename);
      return kFALSE;
   }
   ::Info(Form("%s::Print", pad.ClassName()), "%s file %s has been created", format->fLabel, filename);
   return kTRUE;
}

// The fractions are cut to 0..1, so a sub-pad never reaches beyond its parent. If kFALSE is
// returned, fState is unchanged. On success the change is lasting: a caller that wants the parent
// rectangle back takes GetState before and hands it to SetState afterwards.
Bool_t TCairoPainter::EnterSubPad(Double_t xlow, Double_t ylow, Double_t xup, Double_t yup)
{
   const Double_t corners[] = {xlow, ylow, xup, yup};
   for (Double_t c : corners)
      if (!std::isfinite(c)) return kFALSE;
   xlow = std::max(0.0, std::min(xlow, 1.0));
   xup = std::max(0.0, std::min(xup, 1.0));
   ylow = std::max(0.0, std::min(ylow, 1.0));
   yup = std::max(0.0, std::min(yup, 1.0));
   if (!(xup > xlow) || !(yup > ylow)) return kFALSE;
   Rect &r = fState.fRect;
   // The right side is worked out in full from the old rectangle before r is overwritten. The y
   // axis flips: in an 800 x 600 rectangle at the origin, (0.5, 0.5)-(1, 1) becomes x 400, y 0,
   // width 400, height 300.
   r = {r.fX + xlow * r.fW, r.fY + (1 - yup) * r.fH, (xup - xlow) * r.fW, (yup - ylow) * r.fH};
   // The old view was fitted to the parent's rectangle, so it must be set anew for this one.
   fState.fView = nullptr;
   return kTRUE;
}

void TCairoPainter::ApplyColor(Color_t color)
{
   Float_t r = 0, g = 0, b = 0;
   TColor::GetRGBOfIndex(color, r, g, b);
   cairo_set_source_rgb(fCairo, r, g, b);
}

// Besides filling the background, this leaves the clip set to the current rectangle, so what is
// drawn next cannot spill out of the pad. The old clip is dropped first because cairo can only
// narrow a clip, and a neighbouring pad would otherwise be cut away.
void TCairoPainter::FillPad(Color_t color)
{
   const Rect &r = fState.fRect;
   cairo_reset_clip(fCairo);
   cairo_rectangle(fCairo, r.fX, r.fY, r.fW, r.fH);
   cairo_clip_preserve(fCairo);
   ApplyColor(color);
   cairo_fill(fCairo);
}

// Projects the eight corners of the drawn range and scales their bounding rectangle into the
// current one, centred and with equal scale on both axes. The view is kept by pointer, so it must
// outlive its use here.
void TCairoPainter::SetView(const TView *view)
{
   fState.fView = view;
   if (!view) return;
   Double_t rmin[3], rmax[3];
   view->GetDrawnRange(rmin, rmax);
   Double_t umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
   for (Int_t corner = 0; corner < 8; corner++) {
      Double_t w[3], n[3];
      // Each bit of corner picks the upper limit on one axis: corner 5, binary 101, takes the
      // maxima of x and z and the minimum of y.
      for (Int_t axis = 0; axis < 3; axis++) w[axis] = (corner >> axis) & 1 ? rmax[axis] : rmin[axis];
      view->WCtoNDC(w, n);
      if (!std::isfinite(n[0]) || !std::isfinite(n[1])) continue;
      umin = std::min(umin, n[0]);
      umax = std::max(umax, n[0]);
      vmin = std::min(vmin, n[1]);
      vmax = std::max(vmax, n[1]);
   }
   // If no corner could be projected the limits are still crossed, and a range of -1 to 1 stands
   // in.
   if (umax < umin) umin = vmin = -1, umax = vmax = 1;
   const Rect &r = fState.fRect;
   const Double_t usable = 0.8; // leaves room for the axis labels
   // The lower bound keeps a flat projection, such as a box seen edge-on, from dividing by zero.
   Double_t du = std::max(umax - umin, 1e-9), dv = std::max(vmax - vmin, 1e-9);
   // The tighter direction decides: with du = dv = 2 in 800 x 600 pixels the scale is 0.8 *
   // min(400, 300) = 240 pixels per unit.
   fState.fScale = usable * std::min(r.fW / du, r.fH / dv);
   fState.fCentreX = r.fX + 0.5 * r.fW;
   fState.fCentreY = r.fY + 0.5 * r.fH;
   fState.fCentreU = 0.5 * (umin + umax);
   fState.fCentreV = 0.5 * (vmin + vmax);
}

// Takes a world point to pixels with the scale and centres from SetView. The v term is subtracted
// because pixel rows grow downwards. On kFALSE x and y are left as they were.
Bool_t TCairoPainter::Project(const Double_t *world, Double_t &x, Double_t &y) const
{
   if (!fState.fView) return kFALSE;
   Double_t n[3];
   fState.fView->WCtoNDC(world, n);
   if (!std::isfinite(n[0]) || !std::isfinite(n[1])) return kFALSE;
   x = ClampPixel(fState.fCentreX + fState.fScale * (n[0] - fState.fCentreU));
   y = ClampPixel(fState.fCentreY - fState.fScale * (n[1] - fState.fCentreV));
   return kTRUE;
}

void TCairoPainter::SetLine(Color_t color, Style_t style, Width_t width)
{
   fLineColor = color;
   fLineStyle = style;
   fLineWidth = width;
}

void TCairoPainter::SetMarker(Color_t color, Style_t style, Size_t size)
{
   fMarkerColor = color;
   fMarkerStyle = style;
   fMarkerSize = size;
}

void TCairoPainter::SetFill(Color_t color, Style_t style)
{
   fFillColor = color;
   fFillStyle = style;
}

// Puts the stored line settings into the context just before a stroke. A width of zero or less is
// drawn as 1, so callers for which it means no line, such as PolyLine and Box, test it themselves.
void TCairoPainter::ApplyLine()
{
   ApplyColor(fLineColor);
   Double_t width = fLineWidth > 0 ? fLineWidth : 1;
   cairo_set_line_width(fCairo, std::min(width, 100.0));
   cairo_set_line_join(fCairo, CAIRO_LINE_JOIN_ROUND);
   static const double kDashed[] = {12, 12};
   static const double kDotted[] = {2, 6};
   static const double kDashDotted[] = {12, 8, 2, 8};
   switch (fLineStyle) {
   case 2: cairo_set_dash(fCairo, kDashed, 2, 0); break;
   case 3: cairo_set_dash(fCairo, kDotted, 2, 0); break;
   case 4: cairo_set_dash(fCairo, kDashDotted, 4, 0); break;
   // The dash pattern stays in the context, so a solid line has to clear the one left by an
   // earlier line.
   default: cairo_set_dash(fCairo, nullptr, 0, 0); break;
   }
}

// p holds n points as consecutive x, y, z triples. The whole path is stroked once at the end, so
// the pieces between breaks share one colour and dash setting.
void TCairoPainter::PolyLine3D(Int_t n, const Float_t *p)
{
   if (!p || n < 2 || !fState.fView) return;
   ApplyLine();
   Bool_t open = kFALSE;
   for (Int_t i = 0; i < n; i++) {
      const Double_t world[3] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
      Double_t x = 0, y = 0;
      if (!Project(world, x, y)) {
         open = kFALSE; // a point that cannot be placed breaks the line
         continue;
      }
      if (open)
         cairo_line_to(fCairo, x, y);
      else
         cairo_move_to(fCairo, x, y);
      open = kTRUE;
   }
   cairo_stroke(fCairo);
}

// xy holds n corners as x, y pairs in pixels, with n at least 1. Colour and line width are those
// already in the context.
void TCairoPainter::Polygon(const Double_t *xy, Int_t n, Bool_t fill)
{
   cairo_move_to(fCairo, xy[0], xy[1]);
   for (Int_t i = 1; i < n; i++) cairo_line_to(fCairo, xy[2 * i], xy[2 * i + 1]);
   cairo_close_path(fCairo);
   if (fill)
      cairo_fill(fCairo);
   else
      cairo_stroke(fCairo);
}

// Draws one marker at a pixel position with the colour, line width and dash its callers have set.
// Styles 1, 6 and 7 are small squares of fixed size; the other shapes reach r = 4 * size pixels
// from the centre, at most 200 as size is cut at 50.
void TCairoPainter::Marker(Double_t x, Double_t y)
{
   const Double_t size = fMarkerSize > 0 && std::isfinite(fMarkerSize) ? std::min<Double_t>(fMarkerSize, 50) : 1;
   const Double_t r = 4 * size;
   switch (fMarkerStyle) {
   case 1: cairo_rectangle(fCairo, std::floor(x), std::floor(y), 1, 1); cairo_fill(fCairo); return;
   case 6: cairo_rectangle(fCairo, x - 1, y - 1, 2, 2); cairo_fill(fCairo); return;
   case 7: cairo_rectangle(fCairo, x - 1.5, y - 1.5, 3, 3); cairo_fill(fCairo); return;
   case 2:
   case 3:
   case 5: {
      // Style 2 draws only the upright cross, 5 only the diagonal one and 3 both.
      if (fMarkerStyle != 5) {
         cairo_move_to(fCairo, x - r, y); cairo_line_to(fCairo, x + r, y);
         cairo_move_to(fCairo, x, y - r); cairo_line_to(fCairo, x, y + r);
      }
      if (fMarkerStyle != 2) {
         // For the star the diagonals go 0.7 * r along each axis, about 0.99 * r in length, so all
         // its arms look equally long.
         const Double_t d = fMarkerStyle == 5 ? r : 0.7 * r;
         cairo_move_to(fCairo, x - d, y - d); cairo_line_to(fCairo, x + d, y + d);
         cairo_move_to(fCairo, x - d, y + d); cairo_line_to(fCairo, x + d, y - d);
      }
      cairo_stroke(fCairo);
      return;
   }
   case 4:
   case 24:
   case 20:
      // Without a new sub-path, cairo would join the arc to the current point by a straight line.
      cairo_new_sub_path(fCairo);
      cairo_arc(fCairo, x, y, r, 0, 2 * M_PI);
      if (fMarkerStyle == 20) cairo_fill(fCairo); else cairo_stroke(fCairo);
      return;
   case 21:
   case 25: {
      const Double_t square[] = {x - r, y - r, x + r, y - r, x + r, y + r, x - r, y + r};
      Polygon(square, 4, fMarkerStyle == 21);
      return;
   }
   case 22:
   case 26: {
      const Double_t triangle[] = {x, y - r, x + r, y + r, x - r, y + r};
      Polygon(triangle, 3, fMarkerStyle == 22);
      return;
   }
   case 23:
   case 32: {
      // Pixel y grows downwards, so y + r puts the tip at the bottom.
      const Double_t triangle[] = {x, y + r, x + r, y - r, x - r, y - r};
      Polygon(triangle, 3, fMarkerStyle == 23);
      return;
   }
   case 27:
   case 33: {
      const Double_t diamond[] = {x, y - r, x + 0.6 * r, y, x, y + r, x - 0.6 * r, y};
      Polygon(diamond, 4, fMarkerStyle == 33);
      return;
   }
   default:
      // styles without a shape of their own are drawn as a full circle
      cairo_new_sub_path(fCairo);
      cairo_arc(fCairo, x, y, r, 0, 2 * M_PI);
      cairo_fill(fCairo);
      return;
   }
}

void TCairoPainter::PolyMarker3D(Int_t n, const Float_t *p)
{
   if (!p || n < 1 || !fState.fView) return;
   ApplyColor(fMarkerColor);
   // Marker outlines are thin and solid, whatever width or dash the last line left in the context.
   cairo_set_line_width(fCairo, 1);
   cairo_set_dash(fCairo, nullptr, 0, 0);
   for (Int_t i = 0; i < n; i++) {
      const Double_t world[3] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
      Double_t x = 0, y = 0;
      if (Project(world, x, y)) Marker(x, y);
   }
}

// Nothing is drawn unless both ends can be projected. Each segment is stroked on its own, so the
// colour may change between calls.
void TCairoPainter::Segment3D(const Double_t *from, const Double_t *to)
{
   Double_t x0, y0, x1, y1;
   if (!Project(from, x0, y0) || !Project(to, x1, y1)) return;
   cairo_move_to(fCairo, x0, y0);
   cairo_line_to(fCairo, x1, y1);
   cairo_stroke(fCairo);
}

void TCairoPainter::Label(Double_t x, Double_t y, const char *text, Double_t alignX)
{
   cairo_text_extents_t extents;
   cairo_text_extents(fCairo, text, &extents);
   cairo_move_to(fCairo, x - alignX * extents.x_advance, y + 0.5 * extents.height);
   cairo_show_text(fCairo, text);
}

void TCairoPainter::PaintFrame3D()
{
   const TView *view = fState.fView;
   if (!view) return;
   Double_t lo[3], hi[3];
   view->GetDrawnRange(lo, hi);
   cairo_set_dash(fCairo, nullptr, 0, 0);
   cairo_set_line_width(fCairo, 1);
   // the twelve edges of the range box in light grey
   cairo_set_source_rgb(fCairo, 0.8, 0.8, 0.8);
   for (Int_t corner = 0; corner < 8; corner++) {
      for (Int_t axis = 0; axis < 3; axis++) {
         // An edge is drawn only from its lower end, which leaves 12 of the 24 pairs of corner and
         // axis, each edge once.
         if ((corner >> axis) & 1) continue;
         Double_t from[3], to[3];
         for (Int_t k = 0; k < 3; k++) from[k] = to[k] = (corner >> k) & 1 ? hi[k] : lo[k];
         to[axis] = hi[axis];
         Segment3D(from, to);
      }
   }
   // the three axes from the lowest corner, with their names and limits
   static const char *const kAxisNames[] = {"x", "y", "z"};
   static const Double_t kAxisColors[][3] = {{0.75, 0.1, 0.1}, {0.1, 0.55, 0.1}, {0.1, 0.2, 0.8}};
   // In a 900 x 900 rectangle this gives 20 pixels; below 405 pixels on the shorter side it stays
   // at 9 to remain readable.
   const Double_t fontSize = std::max(9.0, std::min(fState.fRect.fW, fState.fRect.fH) / 45);
   cairo_select_font_face(fCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
   cairo_set_font_size(fCairo, fontSize);
   for (Int_t axis = 0; axis < 3; axis++) {
      Double_t to[3] = {lo[0], lo[1], lo[2]};
      to[axis] = hi[axis];
      cairo_set_source_rgb(fCairo, kAxisColors[axis][0], kAxisColors[axis][1], kAxisColors[axis][2]);
      cairo_set_line_width(fCairo, 1.5);
      Segment3D(lo, to);
      Double_t x0, y0, x1, y1;
      if (!Project(lo, x0, y0) || !Project(to, x1, y1)) continue;
      Double_t dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
      // The unit vector along the axis on screen. An axis seen end-on has no usable direction, so
      // its label goes straight up instead.
      Double_t ux = len > 1 ? dx / len : 0, uy = len > 1 ? dy / len : -1;
      const Double_t gap = 1.2 * fontSize;
      Label(x1 + ux * gap, y1 + uy * gap, Form("%s %g", kAxisNames[axis], hi[axis]), 0.5);
      // The lower limit is left out on a short axis, where it would run into the label at the
      // other end.
      if (len > 3 * fontSize) {
         // the lower limit at the axis' start, beside it on the side away from the picture's centre
         Double_t nx = -uy, ny = ux;
         Double_t cx, cy;
         const Double_t centre[3] = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])};
         // A positive dot product means the normal points towards the centre of the box, so it is
         // turned round.
         if (Project(centre, cx, cy) && nx * (cx - x0) + ny * (cy - y0) > 0) {
            nx = -nx;
            ny = -ny;
         }
         // The alignment follows the side: with nx = -1 the text ends at the point, with nx = 1 it
         // starts there, so it grows away from the axis.
         Label(x0 + ux * fontSize + nx * gap, y0 + uy * fontSize + ny * gap, Form("%g", lo[axis]), 0.5 * (1 - nx));
      }
   }
}

namespace {

// The symbols of the text markup, as UTF-8.
const struct Symbol {
   const char *fName;
   const char *fUtf8;
} kSymbols[] = {
   {"alpha", "\u03b1"}, {"beta", "\u03b2"},  {"gamma", "\u03b3"}, {"delta", "\u03b4"}, {"epsilon", "\u03b5"},
   {"zeta", "\u03b6"},  {"eta", "\u03b7"},   {"theta", "\u03b8"}, {"kappa", "\u03ba"}, {"lambda", "\u03bb"},
   {"mu", "\u03bc"},    {"nu", "\u03bd"},    {"xi", "\u03be"},    {"pi", "\u03c0"},    {"rho", "\u03c1"},
   {"sigma", "\u03c3"}, {"tau", "\u03c4"},   {"phi", "\u03c6"},   {"chi", "\u03c7"},   {"psi", "\u03c8"},
   {"omega", "\u03c9"}, {"Gamma", "\u0393"}, {"Delta", "\u0394"}, {"Theta", "\u0398"}, {"Lambda", "\u039b"},
   {"Sigma", "\u03a3"}, {"Phi", "\u03a6"},   {"Psi", "\u03a8"},   {"Omega", "\u03a9"}, {"pm", "\u00b1"},
   {"times", "\u00d7"}, {"circ", "\u00b0"},  {"infty", "\u221e"}, {"sqrt", "\u221a"}, {"leq", "\u2264"},
   {"geq", "\u2265"},   {"approx", "\u2248"}, {"AA", "\u00c5"},
};

// The symbol named at text (after '#'), with the number of name characters; null if none.
const Symbol *FindSymbol(const char *text, size_t &length)
{
   const Symbol *best = nullptr;
   length = 0;
   for (const Symbol &symbol : kSymbols) {
      size_t n = std::strlen(symbol.fName);
      if (n > length && std::strncmp(text, symbol.fName, n) == 0) {
         best = &symbol;
         length = n;
      }
   }
   return best;
}

} // namespace

// Splits the text into runs of one level and handles each with flush, so measuring and drawing add
// up the same advances. Drawing needs a current point on the base line. The font size is set back
// to pixels at the end, as flush changes it.
Double_t TCairoPainter::MarkedUpText(const char *text, Double_t pixels, Bool_t draw)
{
   // Runs of plain text at level 0, raised (^{}) or lowered (_{}) runs at a smaller size.
   Double_t advance = 0;
   std::string run;
   Double_t level = 0;
   std::vector<Double_t> levels;
   auto flush = [&]() {
      if (run.empty()) return;
      // Each level away from the base line shrinks the text: at 20 pixels, the 2 in "x^{2}" is
      // drawn at 14 pixels and raised by 9.
      Double_t size = pixels * std::pow(0.7, std::fabs(level));
      cairo_set_font_size(fCairo, size);
      cairo_text_extents_t extents;
      cairo_text_extents(fCairo, run.c_str(), &extents);
      if (draw) {
         double x, y;
         cairo_get_current_point(fCairo, &x, &y);
         cairo_move_to(fCairo, x, y - level * 0.45 * pixels);
         cairo_show_text(fCairo, run.c_str());
         // Returns to the base line but keeps the x reached by the run, where the next one starts.
         cairo_rel_move_to(fCairo, 0, level * 0.45 * pixels);
      }
      advance += extents.x_advance;
      run.clear();
   };
   for (const char *c = text; *c; c++) {
      // The text collected so far belongs to the old level, so it is flushed before the level
      // changes. The stack lets groups nest: a subscript inside a superscript comes back to level
      // 0.
      if ((*c == '^' || *c == '_') && c[1] == '{') {
         flush();
         levels.push_back(level);
         level += *c == '^' ? 1 : -1;
         c++;
      } else if (*c == '}' && !levels.empty()) {
         flush();
         level = levels.back();
         levels.pop_back();
      } else if (*c == '#') {
         size_t length = 0;
         if (const Symbol *symbol = FindSymbol(c + 1, length)) {
            run += symbol->fUtf8;
            // Skips the name only; the loop's own step moves past the '#'.
            c += length;
         } else if (c[1] == '#' || c[1] == '{' || c[1] == '}' || c[1] == '^' || c[1] == '_') {
            run += *++c;
         } else {
            run += *c;
         }
      } else {
         run += *c;
      }
   }
   flush();
   cairo_set_font_size(fCairo, pixels);
   return advance;
}

// Measures the text first and then draws it, since the alignment needs its full width. Position
// and rotation are set up around the anchor, so the text turns about (x, y).
void TCairoPainter::Text(Double_t x, Double_t y, const char *text, Float_t size, Short_t align, Color_t color,
                         Float_t angle)
{
   const Rect &r = fState.fRect;
   if (!text || !*text || !std::isfinite(x) || !std::isfinite(y)) return;
   // The size is held between 6 and 500 pixels. TextWidth uses the same rule and must keep it for
   // its widths to match what is drawn.
   const Double_t pixels = std::isfinite(size) ? std::max(6.0, std::min<Double_t>(size * r.fH, 500)) : 12;
   const Double_t px = ClampPixel(r.fX + x * r.fW), py = ClampPixel(r.fY + (1 - y) * r.fH);
   // The tens digit of align is horizontal (1 left, 2 centre, 3 right), the units digit vertical
   // (1 bottom, 2 centre, 3 top); others are cut to 1..3.
   const Int_t horizontal = std::max(1, std::min(3, align / 10)), vertical = std::max(1, std::min(3, align % 10));
   cairo_select_font_face(fCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
   cairo_set_font_size(fCairo, pixels);
   const Double_t width = MarkedUpText(text, pixels, kFALSE);
   ApplyColor(color);
   cairo_save(fCairo);
   cairo_translate(fCairo, px, py);
   // cairo turns clockwise for positive angles as y points down; the minus sign makes them
   // anticlockwise.
   if (std::isfinite(angle)) cairo_rotate(fCairo, -angle * M_PI / 180);
   const Double_t height = 0.72 * pixels; // height of capitals above the base line
   // For align 33 at 20 pixels the text starts one full width to the left and its base line lies
   // 14.4 pixels below the anchor.
   cairo_move_to(fCairo, -0.5 * (horizontal - 1) * width, 0.5 * (vertical - 1) * height);
   MarkedUpText(text, pixels, kTRUE);
   cairo_restore(fCairo);
}

// size is a fraction of the rectangle's height while the result is a fraction of its width, so the
// answer depends on the rectangle's shape.
Double_t TCairoPainter::TextWidth(const char *text, Float_t size)
{
   const Rect &r = fState.fRect;
   if (!text || !*text || r.fW <= 0) return 0;
   const Double_t pixels = std::isfinite(size) ? std::max(6.0, std::min<Double_t>(size * r.fH, 500)) : 12;
   cairo_select_font_face(fCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
   return MarkedUpText(text, pixels, kFALSE) / r.fW;
}

Double_t TCairoPainter::PixelX(Double_t x) const
{
   return ClampPixel(fState.fRect.fX + x * fState.fRect.fW);
}

Double_t TCairoPainter::PixelY(Double_t y) const
{
   return ClampPixel(fState.fRect.fY + (1 - y) * fState.fRect.fH);
}

void TCairoPainter::Line(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
   const Double_t x[] = {x1, x2}, y[] = {y1, y2};
   PolyLine(2, x, y);
}

// Unlike PolyLine3D, a width of zero or less draws nothing. A point that is not finite breaks the
// line, and the next good one starts a new piece.
void TCairoPainter::PolyLine(Int_t n, const Double_t *x, const Double_t *y)
{
   if (n < 2 || !x || !y || fLineWidth <= 0) return;
   ApplyLine();
   // Lines of odd width run through pixel centres, so that straight ones stay sharp.
   const Double_t offset = (std::max<Int_t>(1, fLineWidth) % 2) ? 0.5 : 0;
   // For width 1, a position of 10.3 becomes 10.5, the centre of pixel column 10, so the line
   // covers that column alone.
   auto snap = [offset](Double_t v) { return std::floor(v) + offset; };
   Bool_t open = kFALSE;
   for (Int_t i = 0; i < n; i++) {
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
         open = kFALSE;
         continue;
      }
      if (open)
         cairo_line_to(fCairo, snap(PixelX(x[i])), snap(PixelY(y[i])));
      else
         cairo_move_to(fCairo, snap(PixelX(x[i])), snap(PixelY(y[i])));
      open = kTRUE;
   }
   cairo_stroke(fCairo);
}

// Points that are not finite are left out and their neighbours joined directly, so the area stays
// closed. Style 0 draws nothing; other styles fill with the plain colour.
void TCairoPainter::FillArea(Int_t n, const Double_t *x, const Double_t *y)
{
   if (n < 3 || !x || !y || fFillStyle == 0) return;
   Int_t points = 0;
   for (Int_t i = 0; i < n; i++) {
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
      if (points++)
         cairo_line_to(fCairo, PixelX(x[i]), PixelY(y[i]));
      else
         cairo_move_to(fCairo, PixelX(x[i]), PixelY(y[i]));
   }
   cairo_close_path(fCairo);
   ApplyColor(fFillColor);
   cairo_fill(fCairo);
}

void TCairoPainter::FillRectRGB(Double_t x1, Double_t y1, Double_t x2, Double_t y2, Float_t r, Float_t g, Float_t b)
{
   if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
   // Cells meet on whole pixels, so that neighbours leave no seams between them.
   const Double_t px1 = std::round(PixelX(x1)), px2 = std::round(PixelX(x2));
   const Double_t py1 = std::round(PixelY(y1)), py2 = std::round(PixelY(y2));
   cairo_rectangle(fCairo, std::min(px1, px2), std::min(py1, py2), std::fabs(px2 - px1), std::fabs(py2 - py1));
   cairo_set_source_rgb(fCairo, r, g, b);
   cairo_fill(fCairo);
}

void TCairoPainter::Marker2D(Double_t x, Double_t y)
{
   if (!std::isfinite(x) || !std::isfinite(y)) return;
   ApplyColor(fMarkerColor);
   cairo_set_line_width(fCairo, 1);
   cairo_set_dash(fCairo, nullptr, 0, 0);
   Marker(PixelX(x), PixelY(y));
}

// Each call must be paired with ResetClip, as it saves the whole cairo state. Colour, line width
// and dash set in between are undone along with the clip.
void TCairoPainter::Clip(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
   cairo_save(fCairo);
   // cairo_clip takes the whole current path, so leftovers from earlier drawing are dropped first.
   cairo_new_path(fCairo);
   // The larger y is the upper edge, which has the smaller pixel row.
   cairo_rectangle(fCairo, PixelX(std::min(x1, x2)), PixelY(std::max(y1, y2)), std::fabs(PixelX(x2) - PixelX(x1)),
                   std::fabs(PixelY(y2) - PixelY(y1)));
   cairo_clip(fCairo);
}

void TCairoPainter::ResetClip()
{
   cairo_restore(fCairo);
}

void TCairoPainter::Box(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
   const Rect &r = fState.fRect;
   if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
   const Double_t px1 = ClampPixel(r.fX + x1 * r.fW), px2 = ClampPixel(r.fX + x2 * r.fW);
   const Double_t py1 = ClampPixel(r.fY + (1 - y1) * r.fH), py2 = ClampPixel(r.fY + (1 - y2) * r.fH);
   cairo_rectangle(fCairo, std::min(px1, px2), std::min(py1, py2), std::fabs(px2 - px1), std::fabs(py2 - py1));
   // Only style 1001 is filled here. The path is preserved so that the outline can follow on top
   // of the fill.
   if (fFillStyle == 1001) {
      ApplyColor(fFillColor);
      cairo_fill_preserve(fCairo);
   }
   if (fLineWidth > 0) {
      ApplyLine();
      cairo_stroke_preserve(fCairo);
   }
   // Neither step uses up the path, so it is dropped here; otherwise the next shape would draw
   // this rectangle again.
   cairo_new_path(fCairo);
}
