#ifndef NORRIK_TKaRK53Fam
#define NORRIK_TKaRK53Fam

#include "TKaDetFamily.h"

// The ring pad detectors (family 12): pads are 2-degree sectors of 22
// concentric rings, built from the pad description file and the radius file.
class TKaRK53Family : public TKaDetFamily {
public:
   static const Int_t kFamID = 12;
   static const Int_t kDataSize = 4096;
   static const Int_t kNumRadius = 22;

protected:
   Double_t *PadRadiiLow;
   Double_t *PadRadiiHigh;

public:
   TKaRK53Family();
   TKaRK53Family(const TKaRK53Family &fam);
   TKaRK53Family &operator=(const TKaRK53Family &rhs) = delete;
   virtual ~TKaRK53Family();

   virtual Bool_t ReadGeometry(Char_t * = NULL, Char_t * = NULL);

   ClassDef(TKaRK53Family,1) //SARNEX geometry and calibration interface
};

#endif
