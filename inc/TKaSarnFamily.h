#ifndef NORRIK_TKaSarnFamily
#define NORRIK_TKaSarnFamily

#include "TKaDetFamily.h"

// The silicon pad detectors (family 5): builds its detectors and pads from
// the pad description file and the channel mapping file.
class TKaSarnFamily : public TKaDetFamily {
public:
   static const Int_t kFamID = 5;

   TKaSarnFamily();
   TKaSarnFamily(const TKaSarnFamily &fam);
   TKaSarnFamily &operator=(const TKaSarnFamily &rhs) = delete;
   virtual ~TKaSarnFamily();

   virtual Bool_t ReadGeometry(char *filename1 = NULL, char *filename2 = NULL);

   ClassDef(TKaSarnFamily,1) //SARNEX geometry and calibration interface
};

#endif
