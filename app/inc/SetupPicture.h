#ifndef NORRIK_SETUPPICTURE_H
#define NORRIK_SETUPPICTURE_H

#include <memory>
#include <string>
#include <vector>

class TKaEvent;
class TObject;
class TVirtualPad;

namespace norrik {

class PadProjection;

// The set-up as a figure, from a named side (beam, side, top) or at any angles: every pad's
// outline in the colour of its family, strip planes whose strips would merge at this size as
// their outline and a few representative strips, axes in mm with round ticks in place of the
// view's triad (two axes along the drawing's edges for a side view; for angled views three along
// edges of the range's box, drawn in light grey, with labels outside the box that do not run into
// each other), a legend naming the families and a title fitted to the width (on two lines at most).
// A drawing of the pads' centres (DrawPoint) keeps them, in the families' colours.
class SetupPicture {
public:
   explicit SetupPicture(std::string title) : fTitle(std::move(title)) {}
   // Paler family colours, for a drawing that carries hits on top.
   void SetUnderHits(bool under) { fUnderHits = under; }
   // Redraws the library's drawing of the event (the current canvas, of the given height).
   void Draw(TKaEvent &event, TVirtualPad &canvas, unsigned size);
   // The legend's name of a family of the given detector type.
   static std::string FamilyName(int detTypeId, const char *name);

private:
   void DrawPlaneAxes(const PadProjection &projection, const double lo[3], const double hi[3]);
   void DrawBoxAxes(const PadProjection &projection, const double lo[3], const double hi[3]);
   // The title's lines from the top, then the legend below them.
   void DrawTitleAndLegend(const std::vector<std::pair<std::string, short>> &legend, double aspect);
   template <class T> T *Keep(T *object);

   std::string fTitle;
   bool fUnderHits = false;
   std::vector<std::unique_ptr<TObject>> fKeep;
};

} // namespace norrik

#endif
