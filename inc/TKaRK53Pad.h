#ifndef NORRIK_TKaRK53Pad
#define NORRIK_TKaRK53Pad

#include "TKaPad.h"

// One annular sector pad of the ring pad detector, with its ring, sector and
// readout channel.
class TKaRK53Pad : public TKaPad {
protected:
   Int_t    fPreampChip;     //Preamp Chip number
   Int_t    fChipChannel;    //Channel number on Chip
   Int_t    fPadPhi;         //Pad Phi position
   Int_t    fPadRadius;      //Pad Radius position
   Double_t fCenterRadius;   //Radius of Center of Pad 
   Double_t fCenterPhi;      //Phi of Center of Pad
   Double_t fPseudorapidity; //Pseudorapidity = -log(tan(theta/2) 

public:
   TKaRK53Pad();
   TKaRK53Pad(const TKaRK53Pad &pad);
   TKaRK53Pad &operator=(const TKaRK53Pad &rhs);
   virtual ~TKaRK53Pad();

   Int_t GetPreampChip() { return fPreampChip; }
   Int_t GetChipChannel() { return fChipChannel; }
   Int_t GetPadPhi() { return fPadPhi; }
   Int_t GetPadRadius() { return fPadRadius; }
   Double_t GetCenterRadius() { return fCenterRadius; }
   Double_t GetCenterPhi() { return fCenterPhi; }
   Double_t GetPseudorapidity() { return fPseudorapidity; }
   void SetPreampChip(Int_t x) { fPreampChip = x; }
   void SetChipChannel(Int_t x) { fChipChannel = x; }
   void SetPadPhi(Int_t x) { fPadPhi = x; }
   void SetPadRadius(Int_t x) { fPadRadius = x; }
   void SetCenterRadius(Double_t x) { fCenterRadius = x; }
   void SetCenterPhi(Double_t x) { fCenterPhi = x; }
   void SetPseudorapidity(Double_t x) { fPseudorapidity = x; }
   virtual void Draw(Int_t color = -1);
   virtual void DrawPoint(Int_t color = -1);

   ClassDef(TKaRK53Pad,1) //Individual pad geometry for RK53 detector
};

#endif
