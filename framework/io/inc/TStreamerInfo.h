#ifndef ROOT_TStreamerInfo
#define ROOT_TStreamerInfo

#include "TNamed.h"

class TObjArray;
class TStreamerElement;

// Describes the stream of one class version element by element, so that a reader without
// the class can decode its objects; the files carry one per class written.
class TStreamerInfo : public TNamed {
protected:
   UInt_t     fCheckSum;     // checksum of the class description
   Int_t      fClassVersion; // class version
   TObjArray *fElements;     // the elements, owned

public:
   // Element type codes.
   enum EReadWrite {
      kBase = 0, kChar = 1, kShort = 2, kInt = 3, kLong = 4, kFloat = 5, kCounter = 6, kCharStar = 7,
      kDouble = 8, kDouble32 = 9, kLegacyChar = 10, kUChar = 11, kUShort = 12, kUInt = 13, kULong = 14,
      kBits = 15, kLong64 = 16, kULong64 = 17, kBool = 18, kFloat16 = 19,
      kOffsetL = 20, kOffsetP = 40,
      kObject = 61, kAny = 62, kObjectp = 63, kObjectP = 64, kTString = 65, kTObject = 66, kTNamed = 67
   };

   TStreamerInfo();
   TStreamerInfo(const char *className, Int_t classVersion);
   virtual ~TStreamerInfo();

   // Takes the element over; the checksum follows the elements.
   void          AddElement(TStreamerElement *element);
   UInt_t        GetCheckSum() const { return fCheckSum; }
   Int_t         GetClassVersion() const { return fClassVersion; }
   TObjArray    *GetElements() const { return fElements; }
   Int_t         GetNelements() const;
   TStreamerElement *GetElement(Int_t i) const;
   // The checksum computed from the elements, as readers compare it.
   UInt_t        ComputeCheckSum() const;
   virtual void  ls(Option_t *option = "") const;

   // The description of cl's stream, or null for a class whose stream is not element by element
   // (containers and polylines, which readers know by themselves) or that has no description.
   static TStreamerInfo *Build(const TClass *cl);
   // The checksum of the StreamerInfo that Build makes for the named class (0 if none).
   static UInt_t         GetCheckSum(const char *className);
   // Lets a module describe the stream of one of its classes element by element, as other
   // readers know it; Build uses it before anything else.
   typedef TStreamerInfo *(*LayoutMaker_t)();
   static void           AddLayout(const char *className, LayoutMaker_t maker);

   ClassDef(TStreamerInfo, 9) // Streamer information for one class version
};

#endif
