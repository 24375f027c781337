/*
 * Describes one member function: its return type, property bits and a list of arguments, from
 * which the readable signature and prototype are built. AddArg rebuilds fSignature each time, and
 * GetPrototype puts the other parts around it. The arguments are deleted together with the method.
 */
#include "TMethod.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TList.h"
#include "TMemberInspector.h"
#include "TMethodArg.h"

ClassImp(TMethod)

TMethod::TMethod(const char *name, const char *returnType, const char *comment, Long_t property, TClass *cl)
   : TDictionary(name, comment), fClass(cl), fReturnTypeName(returnType), fSignature("()"), fProperty(property),
     fMethodArgs(new TList)
{
}

TMethod::~TMethod()
{
   // The arguments are deleted explicitly, since a list that is not an owner would only drop its
   // pointers.
   if (fMethodArgs) fMethodArgs->Delete();
   delete fMethodArgs;
}

void TMethod::AddArg(TMethodArg *arg)
{
   fMethodArgs->Add(arg);
   // The text is made anew from the whole list, so a later change to an argument does not show
   // until the next AddArg. Two arguments give, for example, (Int_t n, Bool_t all = 0).
   fSignature = "(";
   for (Int_t i = 0; i < fMethodArgs->GetSize(); i++) {
      const auto *a = static_cast<const TMethodArg *>(fMethodArgs->At(i));
      if (i) fSignature += ", ";
      fSignature += a->GetFullTypeName();
      if (*a->GetName()) {
         fSignature += " ";
         fSignature += a->GetName();
      }
      if (a->GetDefault()) {
         fSignature += " = ";
         fSignature += a->GetDefault();
      }
   }
   fSignature += ")";
}

TString TMethod::GetPrototype() const
{
   TString proto;
   if (fProperty & kIsStatic) proto += "static ";
   if (fProperty & kIsVirtual) proto += "virtual ";
   if (fReturnTypeName.Length()) {
      proto += fReturnTypeName;
      proto += " ";
   }
   if (fClass) {
      proto += fClass->GetName();
      proto += "::";
   }
   proto += GetName();
   proto += fSignature;
   if (fProperty & kIsMethConst) proto += " const";
   if (fProperty & kIsPureVirtual) proto += " = 0";
   return proto;
}

Int_t TMethod::GetNargs() const
{
   return fMethodArgs ? fMethodArgs->GetSize() : 0;
}

Int_t TMethod::GetNargsOpt() const
{
   Int_t n = 0;
   for (Int_t i = 0; i < GetNargs(); i++)
      if (static_cast<const TMethodArg *>(fMethodArgs->At(i))->GetDefault()) n++;
   return n;
}

void TMethod::Streamer(TBuffer &b)
{
   // Just the TDictionary part is streamed; the class, signature and arguments stay out.
   TDictionary::Streamer(b);
}

void TMethod::ShowMembers(TMemberInspector &insp, char *parent)
{
   // The leading star tells TDumpMembers::Inspect that the member is a pointer.
   insp.Inspect(Class(), parent, "*fClass", &fClass);
   insp.Inspect(Class(), parent, "fReturnTypeName", &fReturnTypeName);
   insp.Inspect(Class(), parent, "fSignature", &fSignature);
   insp.Inspect(Class(), parent, "fProperty", &fProperty);
   insp.Inspect(Class(), parent, "*fMethodArgs", &fMethodArgs);
   TDictionary::ShowMembers(insp, parent);
}
