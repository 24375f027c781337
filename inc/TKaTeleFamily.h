#ifndef NORRIK_TKaTeleFamily
#define NORRIK_TKaTeleFamily

#include "TKaDetFamily.h"

// The telescope of strip planes read out by VA1 chips (family 7): builds its
// detectors and strips from the telescope pad description file.
class TKaTeleFamily : public TKaDetFamily {
public:
   static const Int_t kFamID = 7;
   static const Int_t kChanVA1 = 128;

   TKaTeleFamily();
   TKaTeleFamily(const TKaTeleFamily &fam);
   TKaTeleFamily &operator=(const TKaTeleFamily &rhs) = delete;
   virtual ~TKaTeleFamily();

   virtual Bool_t ReadGeometry(Char_t *filename1 = NULL, Char_t *filename2 = NULL);

   ClassDef(TKaTeleFamily,1) //SARNEX geometry and calibration interface
};

#endif
