#ifndef NORRIK_SETUPPICTURE_H
#define NORRIK_SETUPPICTURE_H

#include <memory>
#include <string>
#include <vector>

class TKaEvent;
class TObject;
class TVirtualPad;

namespace norrik {

// The set-up seen from a named side (beam, side, top) as a figure: every pad's outline in the
// colour of its family, strip planes whose strips would merge at this size as their outline and
// a few representative strips, axes in mm with round ticks in place of the view's triad, a
// legend naming the families and a title fitted to the width.
class SetupPicture {
public:
   explicit SetupPicture(std::string title) : fTitle(std::move(title)) {}
   // Redraws the library's drawing of the event (the current canvas, of the given size).
   void Draw(TKaEvent &event, TVirtualPad &canvas, unsigned size);
   // The legend's name of a family of the given detector type.
   static std::string FamilyName(int detTypeId, const char *name);

private:
   std::string fTitle;
   std::vector<std::unique_ptr<TObject>> fKeep;
};

} // namespace norrik

#endif
