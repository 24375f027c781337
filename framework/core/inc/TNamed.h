/*
 * Gives an object a name and a title, kept as two strings, and answers TObject's naming, hashing
 * and sorting queries from them.
 */
#ifndef ROOT_TNamed
#define ROOT_TNamed

#include "TObject.h"
#include "TString.h"

class TNamed : public TObject {
protected:
   TString fName;  // object identifier
   TString fTitle; // object title

public:
   TNamed() {}
   // A null name or title ends up as an empty string, because TString's constructor maps null to
   // "".
   TNamed(const char *name, const char *title) : fName(name), fTitle(title) {}
   TNamed(const TString &name, const TString &title) : fName(name), fTitle(title) {}
   TNamed(const TNamed &named);
   TNamed &operator=(const TNamed &rhs);
   virtual ~TNamed();

   virtual TObject    *Clone(const char *newname = "") const;
   virtual Int_t       Compare(const TObject *obj) const;
   virtual void        Copy(TObject &named) const;
   virtual const char *GetName() const { return fName.Data(); }
   virtual const char *GetTitle() const { return fTitle.Data(); }
   // Hashes the name alone: two objects with equal names but different titles get the same value,
   // and renaming an object can change it.
   virtual ULong_t     Hash() const { return fName.Hash(); }
   virtual Bool_t      IsSortable() const { return kTRUE; }
   virtual void        SetName(const char *name);
   virtual void        SetNameTitle(const char *name, const char *title);
   virtual void        SetTitle(const char *title = "");
   virtual void        ls(Option_t *option = "") const;
   virtual void        Print(Option_t *option = "") const;
   virtual Int_t       Sizeof() const;

   ClassDef(TNamed, 1) // The basis for a named object (name, title)
};

#endif
