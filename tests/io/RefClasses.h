#ifndef NORRIK_TESTS_RefClasses
#define NORRIK_TESTS_RefClasses

// Small classes with pointer members, streamed the way the framework streams
// classes of its own: byte count, version, TObject, members.

#include "TObject.h"

class X : public TObject {
public:
   Int_t fA = 0;
   X    *fP = nullptr; // not owned

   X() {}
   X(Int_t a, X *p) : fA(a), fP(p) {}

   ClassDef(X, 1) // object with one reference
};

class Y : public X {
public:
   Double_t fE = 0;

   ClassDef(Y, 2) // derived object with one reference
};

#endif
