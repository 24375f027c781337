/*
 * Keeps a marker's colour and style as short integers and its size as a float, behind virtual
 * getters and setters that a derived class can override. The inline setters store their argument
 * without a range check.
 */
#ifndef ROOT_TAttMarker
#define ROOT_TAttMarker

#include "Rtypes.h"

// Marker attributes: colour index, style and size.
class TAttMarker {
protected:
   Color_t fMarkerColor; // marker color
   Style_t fMarkerStyle; // marker style
   Size_t  fMarkerSize;  // marker size

public:
   TAttMarker();
   TAttMarker(Color_t color, Style_t style, Size_t msize);
   virtual ~TAttMarker();

   void            Copy(TAttMarker &attmarker) const;
   virtual Color_t GetMarkerColor() const { return fMarkerColor; }
   virtual Style_t GetMarkerStyle() const { return fMarkerStyle; }
   virtual Size_t  GetMarkerSize() const { return fMarkerSize; }
   virtual void    Modify();
   virtual void    ResetAttMarker(Option_t *toption = "");
   // Called without an argument, each of these three setters stores 1.
   virtual void    SetMarkerColor(Color_t mcolor = 1) { fMarkerColor = mcolor; }
   virtual void    SetMarkerStyle(Style_t mstyle = 1) { fMarkerStyle = mstyle; }
   virtual void    SetMarkerSize(Size_t msize = 1) { fMarkerSize = msize; }

   ClassDef(TAttMarker, 2) // Marker attributes
};

#endif
