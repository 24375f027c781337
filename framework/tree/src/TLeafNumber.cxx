/*
 * Supplies the shared code of the numeric leaf classes: type codes and names, text for one value,
 * streaming and member inspection. The template TLeafNumber<T> does the work, NumberTraits<T>
 * gives it the constants of each type, and the macro at the end ties the concrete classes to it.
 * The concrete class hands its own TClass to the template, so version numbers and inspection refer
 * to that class.
 */
#include "TLeafB.h"
#include "TLeafD.h"
#include "TLeafF.h"
#include "TLeafI.h"
#include "TLeafL.h"
#include "TLeafO.h"
#include "TLeafS.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

namespace {

// The primary template has no body, so a type without a specialization fails to compile instead of
// getting a wrong code.
template <typename T> struct NumberTraits;
template <> struct NumberTraits<Bool_t> { static constexpr Char_t kCode = 'O'; static constexpr const char *kName = "Bool_t"; };
template <> struct NumberTraits<Char_t> { static constexpr Char_t kCode = 'B'; static constexpr const char *kName = "Char_t"; };
template <> struct NumberTraits<Short_t> { static constexpr Char_t kCode = 'S'; static constexpr const char *kName = "Short_t"; };
template <> struct NumberTraits<Int_t> { static constexpr Char_t kCode = 'I'; static constexpr const char *kName = "Int_t"; };
template <> struct NumberTraits<Long64_t> { static constexpr Char_t kCode = 'L'; static constexpr const char *kName = "Long64_t"; };
template <> struct NumberTraits<Float_t> { static constexpr Char_t kCode = 'F'; static constexpr const char *kName = "Float_t"; };
template <> struct NumberTraits<Double_t> { static constexpr Char_t kCode = 'D'; static constexpr const char *kName = "Double_t"; };

} // namespace

template <typename T>
Char_t TLeafNumber<T>::GetTypeCode() const
{
   Char_t code = NumberTraits<T>::kCode;
   // Unsigned leaves use the lower case letter: 'I' becomes 'i'. 'O' is excluded, so a boolean
   // keeps its code whatever fIsUnsigned says.
   return fIsUnsigned && code != 'O' ? (Char_t)(code - 'A' + 'a') : code;
}

template <typename T>
const char *TLeafNumber<T>::GetTypeName() const
{
   if (!fIsUnsigned) return NumberTraits<T>::kName;
   switch (NumberTraits<T>::kCode) {
   case 'B': return "UChar_t";
   case 'S': return "UShort_t";
   case 'I': return "UInt_t";
   case 'L': return "ULong64_t";
   default: return NumberTraits<T>::kName;
   }
}

template <typename T>
TString TLeafNumber<T>::FormatValue(Int_t i) const
{
   if (std::is_floating_point<T>::value) return TString::Format("%.7g", GetValue(i));
   // Reading through the unsigned type keeps the top bit as value: the byte 0xC8 prints as 200,
   // not -56.
   if (fIsUnsigned) return TString::Format("%llu", (unsigned long long)ValueAt<Unsigned_t>(i));
   return TString::Format("%lld", (long long)GetValueLong64(i));
}

template <typename T>
void TLeafNumber<T>::StreamNumber(TBuffer &b, const TClass *cl)
{
   // Both directions must keep the same order: the TLeaf part, then minimum, then maximum.
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, cl);
      StreamLeaf(b);
      b >> fMinimum >> fMaximum;
      b.CheckByteCount(start, count, cl);
   } else {
      UInt_t cntpos = b.WriteVersion(cl, kTRUE);
      StreamLeaf(b);
      b << fMinimum << fMaximum;
      b.SetByteCount(cntpos, kTRUE);
   }
}

template <typename T>
void TLeafNumber<T>::InspectNumber(TMemberInspector &insp, char *parent, const TClass *cl)
{
   insp.Inspect(const_cast<TClass *>(cl), parent, "fMinimum", &fMinimum);
   insp.Inspect(const_cast<TClass *>(cl), parent, "fMaximum", &fMaximum);
   TLeaf::ShowMembers(insp, parent);
}

// The member bodies are visible only here, so other sources link against these instantiations. A
// further type needs a line here and a NumberTraits specialization.
template class TLeafNumber<Bool_t>;
template class TLeafNumber<Char_t>;
template class TLeafNumber<Short_t>;
template class TLeafNumber<Int_t>;
template class TLeafNumber<Long64_t>;
template class TLeafNumber<Float_t>;
template class TLeafNumber<Double_t>;

#define NORRIK_LEAF_CLASS(name)                                                                                    \
   ClassImp(name)                                                                                                  \
   void name::Streamer(TBuffer &b) { StreamNumber(b, name::Class()); }                                            \
   void name::ShowMembers(TMemberInspector &insp, char *parent) { InspectNumber(insp, parent, name::Class()); }

NORRIK_LEAF_CLASS(TLeafO)
NORRIK_LEAF_CLASS(TLeafB)
NORRIK_LEAF_CLASS(TLeafS)
NORRIK_LEAF_CLASS(TLeafI)
NORRIK_LEAF_CLASS(TLeafL)
NORRIK_LEAF_CLASS(TLeafF)
NORRIK_LEAF_CLASS(TLeafD)
