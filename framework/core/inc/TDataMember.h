#ifndef ROOT_TDataMember
#define ROOT_TDataMember

#include "TDictionary.h"

#include <vector>

// A data member of a class: its type, array dimensions, access and the comment of its declaration.
class TDataMember : public TDictionary {
private:
   TClass            *fClass;       // class that declares the member
   TString            fFullTypeName; // type as declared ("TKaPad*", "Double_t")
   TString            fTypeName;     // the same without pointer and const
   Long_t             fProperty;     // EProperty bits
   std::vector<Int_t> fMaxIndex;     //! size of each array dimension

public:
   TDataMember() : fClass(nullptr), fProperty(0) {}
   TDataMember(const char *name, const char *fullType, const char *comment, Long_t property,
               const std::vector<Int_t> &maxIndex, TClass *cl);
   virtual ~TDataMember() {}

   TClass     *GetClass() const { return fClass; }
   const char *GetFullTypeName() const { return fFullTypeName.Data(); }
   const char *GetTypeName() const { return fTypeName.Data(); }
   Int_t       GetArrayDim() const { return (Int_t)fMaxIndex.size(); }
   Int_t       GetMaxIndex(Int_t dim) const;
   Bool_t      IsaPointer() const { return (fProperty & kIsPointer) != 0; }
   Bool_t      IsBasic() const { return (fProperty & kIsFundamental) != 0; }
   Bool_t      IsEnum() const { return (fProperty & kIsEnum) != 0; }
   Bool_t      IsPersistent() const { return fTitle.Data()[0] != '!'; }
   virtual Long_t Property() const { return fProperty; }

   ClassDef(TDataMember, 0) // Dictionary for a class data member
};

#endif
