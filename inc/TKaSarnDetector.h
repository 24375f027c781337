#ifndef NORRIK_TKaSarnDetector
#define NORRIK_TKaSarnDetector

#include "TKaDetector.h"

class TKaSarnFamily;

// A silicon pad plane: pads on a grid of rows and columns, each channel
// mapped to one grid cell by the row and column arrays.
class TKaSarnDetector : public TKaDetector {
protected:
   Int_t     fNRows;     //Number of rows
   Int_t     fNCols;     //Number of columns
   Int_t    *fRow;       //Row position of readout
   Int_t    *fCol;       //Col position of readout
   Double_t  fPadWidth;  //Width of channels
   Double_t  fPadHeight; //Height of channels

public:
   TKaSarnDetector();
   TKaSarnDetector(const TKaSarnDetector &det);
   TKaSarnDetector &operator=(const TKaSarnDetector &rhs) = delete;
   virtual ~TKaSarnDetector();

   Int_t GetNRows() { return fNRows; }
   Int_t GetNCols() { return fNCols; }
   Double_t GetPadWidth() { return fPadWidth; }
   Double_t GetPadHeight() { return fPadHeight; }
   Int_t *GetRowData() { return fRow; }
   Int_t *GetColData() { return fCol; }
   Int_t GetRow(Int_t ID);
   Int_t GetCol(Int_t ID);
   void SetNRows(Int_t x) { fNRows = x; }
   void SetNCols(Int_t x) { fNCols = x; }
   void SetRow(Int_t ID, Int_t x);
   void SetCol(Int_t ID, Int_t x);
   void SetPadWidth(Double_t padWidth) { fPadWidth = padWidth; }
   void SetPadHeight(Double_t padheight) { fPadHeight = padheight; }
   void SetupRowCol(Int_t nchan);
   void SetRowData(Int_t *x);
   void SetColData(Int_t *x);
   void FillGeometry(TKaSarnFamily *fam);
   void CalcXYZ(TKaSarnFamily *fam, Int_t id = -1);
   virtual Bool_t Draw(Int_t color = -1);

   ClassDef(TKaSarnDetector,1) //SARNEX geometry and calibration interface
};

#endif
