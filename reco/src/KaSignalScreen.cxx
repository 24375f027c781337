#include "KaSignalScreen.h"

#include "KaCompilerFeatures.h"
#include "KaFastPaths.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The vector variants: with gcc, whose flatten takes the templates below
// into each variant's kernel; clang wants the target on every function that
// passes their vectors, and takes the portable steps.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NORRIK_SIGNAL_AVX2 1
#if defined(NORRIK_AVX512_KERNEL)
#define NORRIK_SIGNAL_AVX512 1
#endif
#endif

namespace KaRecoKernels {

namespace {
const Int_t kRoom = 32; // channels a vector may read beyond the last
}

void SignalScreen::Begin(Int_t nChannels, Int_t chipSize)
{
   fN = nChannels;
   fChipSize = std::max(chipSize, 1);
   const Int_t chips = (fN + fChipSize - 1) / fChipSize;
   // The figures per chip with room for four chips at a time.
   const Int_t room = (chips + 3) / 4 * 4;
   fUse.assign(fN + kRoom, 0);
   fLowEdge.assign(fN + kRoom, -32768);
   fHighEdge.assign(fN + kRoom, 32767);
   fLastUse16.resize(size_t(chips) * 16);
   fLastUse32.resize(size_t(chips) * 32);
   fLastUseReady = false;
   fSetSize.assign(room, 0);
   fSetPedestal.assign(room, 0);
   // What Screen writes before it reads (and fNegative, 0 after each).
   fRawSums.resize(size_t(room) * 8);
   for (auto *v : {&fNegative, &fShift, &fState, &fNOutside, &fLowest, &fHighest}) v->resize(room);
   fShift16.resize(room);
   fSum.resize(room);
   fList.resize(size_t(chips) * fChipSize);
   fPending.resize(chips);
   fArrays = {fUse.data(),       fLowEdge.data(),  fHighEdge.data(), fLastUse16.data(), fLastUse32.data(),
              fSetSize.data(),   fSetPedestal.data(), fN,              fChipSize,         chips,
              fRawSums.data(),   fNegative.data(), fLowest.data(),   fHighest.data(),   fShift.data(),
              fState.data(),     fNOutside.data(), fShift16.data(),  fSum.data(),       fList.data(),
              fPending.data()};
}

void SignalScreen::SetInSet(Int_t i, double pedestal)
{
   fUse[i] = 1;
   ++fSetSize[i / fChipSize];
   fSetPedestal[i / fChipSize] += pedestal;
   fLastUseReady = false;
}

void SignalScreen::FillLastUse()
{
   // The last vector of a width ends at the chip's last channel; its lanes
   // that the whole vectors before have weigh nothing there.
   for (Int_t c = 0, first = 0; first < fN; ++c, first += fChipSize) {
      const Int_t n = std::min(fChipSize, fN - first);
      for (Int_t lanes : {16, 32}) {
         Short_t *last = (lanes == 16 ? fLastUse16 : fLastUse32).data() + size_t(c) * lanes;
         for (Int_t j = 0; j < lanes; ++j)
            last[j] = n % lanes && n >= lanes && j >= lanes - n % lanes ? fUse[first + n - lanes + j] : 0;
      }
   }
   fLastUseReady = true;
}

void SignalScreen::SetBounds(Int_t i, double lo, double hi)
{
   Short_t low;
   UShort_t width;
   ScreenRange::Of(lo, hi, low, width);
   fLowEdge[i] = low;
   fHighEdge[i] = Short_t(low + width);
}

namespace {

using Arrays = SignalScreen::Arrays;

inline Int_t ChipLength(const Arrays &a, Int_t c) { return std::min(a.chipSize, a.n - c * a.chipSize); }

// One chip's n channels, raw and the arrays from its first channel, one by one.
struct PortableChip {
   static Int_t Sum(const Short_t *raw, const Short_t *use, const Short_t *lowEdge, const Short_t *highEdge, Int_t n,
                    Int_t &negative, Int_t &lowest, Int_t &highest)
   {
      Int_t sum = 0;
      Short_t any = 0;
      lowest = 32767;
      highest = -32768;
      for (Int_t i = 0; i < n; ++i) {
         sum += Int_t(raw[i]) * Int_t(use[i]);
         any |= raw[i];
         lowest = std::min(lowest, Int_t(raw[i]) - lowEdge[i]);
         highest = std::max(highest, Int_t(raw[i]) - highEdge[i]);
      }
      negative = any < 0;
      return sum;
   }
   // The channels outside listed as first + their index; how many.
   static Int_t List(const Short_t *raw, const Short_t *lowEdge, const Short_t *highEdge, Int_t n, Int_t shift,
                     Int_t first, Int_t *list)
   {
      Int_t count = 0;
      for (Int_t i = 0; i < n; ++i) {
         const Int_t t = std::clamp(raw[i] - shift, -32768, 32767);
         list[count] = first + i;
         count += t < lowEdge[i] || t > highEdge[i];
      }
      return count;
   }
};

// The first common modes of chips [begin, nChips) from their sums.
inline void FirstCommonModes(const Arrays &a, Int_t begin, Float_t *cm)
{
   for (Int_t c = begin; c < a.nChips; ++c) {
      struct {
         double sum = 0;
         Float_t cm = 0;
         Int_t shift = 0;
      } chip;
      Int_t rawSum = 0;
      for (Int_t k = 0; k < 8; ++k) rawSum += a.rawSums[8 * c + k];
      const bool reached =
         !a.negative[c] && ScreenRange::FirstCommonMode(rawSum, a.setSize[c], a.setPedestal[c], chip);
      a.sum[c] = chip.sum;
      cm[c] = chip.cm;
      a.shift[c] = chip.shift;
      a.shift16[c] = Short_t(chip.shift);
      a.state[c] = !reached                                                  ? SignalScreen::kFull
                   : a.highest[c] > chip.shift || chip.shift > a.lowest[c] ? SignalScreen::kOutside
                                                                           : SignalScreen::kInside;
   }
}

struct Portable {
   static const Int_t kLanes = 1;
   static const bool kMasked = false;
   static void FirstCommonModes(const Arrays &a, Float_t *cm) { KaRecoKernels::FirstCommonModes(a, 0, cm); }
};

// The vector forms: V gives the steps on kLanes channels a vector; the
// ranges in the form v = shift - 1 + low - raw, which is ~(raw - shift -
// low): a value is inside exactly where v plus width, with unsigned
// saturation, is all ones. A chip's last channels are in one vector that
// ends at its last channel, with the weights of lastUse; chips of fewer
// channels than a vector go one by one. kWhole is the chip's whole vectors
// when the compiler knows them (else 0); a chip whose every channel is in
// the set is summed without reading its weights.
// (These take vectors though built without the variant's target: only the
// variants' kernels, which flatten them in, call them.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class V>
inline const Short_t *LastUse(const Arrays &a, Int_t c)
{
   return (V::kLanes == 16 ? a.lastUse16 : a.lastUse32) + V::kLanes * c;
}

// A chip's least raw - lowEdge and largest raw - highEdge, vector by vector.
template <class V>
struct Edges {
   typename V::Vec lowest = V::Fill(32767), highest = V::Fill(-32768);
   void Add(const typename V::Vec &v, const Short_t *lowEdge, const Short_t *highEdge)
   {
      lowest = V::Min(lowest, V::SubSat(v, lowEdge));
      highest = V::Max(highest, V::SubSat(v, highEdge));
   }
   void Store(const Arrays &a, Int_t c) const
   {
      a.lowest[c] = V::Least(lowest);
      a.highest[c] = V::Largest(highest);
   }
};

// Chip c of n channels from first: its set's raw sum, whether a value is
// negative, its edges.
template <class V>
inline Int_t ChipSum(const Short_t *raw, const Arrays &a, Int_t c, Int_t first, Int_t n)
{
   const Int_t whole = n / V::kLanes;
   const Short_t *r = raw + first, *use = a.use + first, *lowEdge = a.lowEdge + first, *highEdge = a.highEdge + first;
   auto sum = V::Zero(), any = sum;
   Edges<V> edges;
   for (Int_t w = 0; w < whole; ++w) {
      const auto v = V::Load(r + V::kLanes * w);
      sum = V::AddProducts(sum, v, use + V::kLanes * w);
      any = V::Or(any, v);
      edges.Add(v, lowEdge + V::kLanes * w, highEdge + V::kLanes * w);
   }
   if (n > V::kLanes * whole) {
      const Int_t last = n - V::kLanes;
      const auto v = V::Load(r + last);
      sum = V::AddProducts(sum, v, LastUse<V>(a, c));
      any = V::Or(any, v);
      edges.Add(v, lowEdge + last, highEdge + last);
   }
   a.negative[c] = V::Negative(any);
   edges.Store(a, c);
   return V::Total(sum);
}

template <class V>
inline Int_t ChipList(const Short_t *raw, const Short_t *shift, const Short_t *lowEdge, const Short_t *highEdge, Int_t n,
                      Int_t first, Int_t *list)
{
   const Int_t whole = n / V::kLanes, rest = n - V::kLanes * whole, last = n - V::kLanes;
   const auto by = V::Broadcast(shift);
   Int_t count = 0;
   // The lanes outside from base on: their V::kBits bits are set.
   auto add = [&](UInt_t bits, Int_t base) {
      while (bits) {
         list[count++] = base + Int_t(__builtin_ctz(bits)) / V::kBits;
         for (Int_t k = 0; k < V::kBits; ++k) bits &= bits - 1;
      }
   };
   for (Int_t w = 0; w < whole; ++w)
      add(V::OutsideBits(raw + V::kLanes * w, by, lowEdge + V::kLanes * w, highEdge + V::kLanes * w),
          first + V::kLanes * w);
   if (rest)
      add(V::OutsideBits(raw + last, by, lowEdge + last, highEdge + last) >> (V::kBits * (V::kLanes - rest)),
          first + V::kLanes * whole);
   return count;
}

// A chip of fewer channels than a vector (V::kMasked) in one vector of its n
// first lanes.
template <class V>
inline Int_t ShortChipSum(const Short_t *raw, const Arrays &a, Int_t c, Int_t first, Int_t n)
{
   const auto v = V::LoadFirst(raw + first, n);
   a.negative[c] = V::Negative(v);
   a.lowest[c] = V::Least(V::FirstOnly(n, V::SubSat(v, a.lowEdge + first), 32767));
   a.highest[c] = V::Largest(V::FirstOnly(n, V::SubSat(v, a.highEdge + first), -32768));
   return V::Total(V::AddProducts(V::Zero(), v, a.use + first));
}

template <class V>
inline Int_t ShortChipList(const Short_t *raw, const Short_t *shift, const Short_t *lowEdge, const Short_t *highEdge,
                           Int_t n, Int_t first, Int_t *list)
{
   Int_t count = 0;
   for (UInt_t bits = V::OutsideBitsFirst(raw, n, V::Broadcast(shift), lowEdge, highEdge); bits; bits &= bits - 1)
      list[count++] = first + __builtin_ctz(bits);
   return count;
}

// f(std::integral_constant<int, whole>), whole known to the compiler up to 8.
template <class F>
inline void WithWhole(Int_t whole, F &&f)
{
   switch (whole) {
   case 1: f(std::integral_constant<int, 1>()); break;
   case 2: f(std::integral_constant<int, 2>()); break;
   case 3: f(std::integral_constant<int, 3>()); break;
   case 4: f(std::integral_constant<int, 4>()); break;
   case 5: f(std::integral_constant<int, 5>()); break;
   case 6: f(std::integral_constant<int, 6>()); break;
   case 7: f(std::integral_constant<int, 7>()); break;
   case 8: f(std::integral_constant<int, 8>()); break;
   default: f(std::integral_constant<int, 0>());
   }
}

// Chip c by itself (a shorter last one, or one narrower than a vector): its
// raw sum as the first of its parts, whether a value is negative.
template <class V>
inline void SumOneChip(const Short_t *raw, const Arrays &a, Int_t c)
{
   const Int_t first = c * a.chipSize, n = ChipLength(a, c);
   Int_t *parts = a.rawSums + 8 * c;
   for (Int_t k = 1; k < 8; ++k) parts[k] = 0;
   if constexpr (V::kLanes > 1)
      if (n >= V::kLanes) {
         parts[0] = ChipSum<V>(raw, a, c, first, n);
         return;
      }
   if constexpr (V::kMasked) {
      parts[0] = ShortChipSum<V>(raw, a, c, first, n);
      return;
   }
   parts[0] = PortableChip::Sum(raw + first, a.use + first, a.lowEdge + first, a.highEdge + first, n, a.negative[c],
                                a.lowest[c], a.highest[c]);
}

// Lists the channels of chip c outside; whether there are.
template <class V>
inline bool ListChip(const Short_t *raw, const Arrays &a, Int_t c)
{
   const Int_t first = c * a.chipSize, n = ChipLength(a, c);
   Int_t *list = a.list + first;
   Int_t count = -1;
   if constexpr (V::kLanes > 1)
      if (n >= V::kLanes)
         count = ChipList<V>(raw + first, a.shift16 + c, a.lowEdge + first, a.highEdge + first, n, first, list);
   if constexpr (V::kMasked)
      if (count < 0)
         count = ShortChipList<V>(raw + first, a.shift16 + c, a.lowEdge + first, a.highEdge + first, n, first, list);
   if (count < 0)
      count = PortableChip::List(raw + first, a.lowEdge + first, a.highEdge + first, n, a.shift[c], first, list);
   a.nOutside[c] = count;
   a.state[c] = count ? SignalScreen::kOutside : SignalScreen::kInside;
   return count != 0;
}

// The chips [0, count) of chipSize channels, kWhole whole vectors of V (0:
// not known to the compiler): their raw sums in 8 parts and their edges;
// returns whether a value is negative.
template <class V, int kWhole>
inline bool SumChips(const Short_t *raw, const Arrays &a, Int_t count)
{
   const Int_t size = a.chipSize, whole = kWhole ? kWhole : size / V::kLanes;
   const bool rest = size > V::kLanes * whole;
   const Short_t *r = raw, *use = a.use, *lastUse = LastUse<V>(a, 0), *lowEdge = a.lowEdge, *highEdge = a.highEdge;
   auto any = V::Zero();
   for (Int_t c = 0; c < count;
        ++c, r += size, use += size, lastUse += V::kLanes, lowEdge += size, highEdge += size) {
      auto sum = V::Zero();
      Edges<V> edges;
      if (a.setSize[c] == size) {
#pragma GCC unroll 8
         for (Int_t w = 0; w < whole; ++w) {
            const auto v = V::Load(r + V::kLanes * w);
            sum = V::AddPairs(sum, v);
            any = V::Or(any, v);
            edges.Add(v, lowEdge + V::kLanes * w, highEdge + V::kLanes * w);
         }
      } else {
#pragma GCC unroll 8
         for (Int_t w = 0; w < whole; ++w) {
            const auto v = V::Load(r + V::kLanes * w);
            sum = V::AddProducts(sum, v, use + V::kLanes * w);
            any = V::Or(any, v);
            edges.Add(v, lowEdge + V::kLanes * w, highEdge + V::kLanes * w);
         }
      }
      if (rest) {
         const Int_t last = size - V::kLanes;
         const auto v = V::Load(r + last);
         sum = V::AddProducts(sum, v, lastUse);
         any = V::Or(any, v);
         edges.Add(v, lowEdge + last, highEdge + last);
      }
      V::StoreParts(a.rawSums + 8 * c, sum);
      edges.Store(a, c);
   }
   return V::Negative(any);
}

// The rounds over a plane's chips, so that no chip waits for the one before:
// the sums with the edges, the first common modes with which chips are all
// inside, the lists of the others. The chips of chipSize channels go with
// their whole vectors known to the compiler, a shorter last chip by itself.
template <class V>
inline Int_t ScreenPlane(const Short_t *raw, const Arrays &a, Float_t *cm)
{
   const Int_t lastN = ChipLength(a, a.nChips - 1);
   Int_t regular = 0;
   bool negative = false;
   if constexpr (V::kLanes > 1)
      if (a.chipSize >= V::kLanes) {
         regular = lastN == a.chipSize ? a.nChips : a.nChips - 1;
         WithWhole(a.chipSize / V::kLanes,
                   [&](auto kWhole) { negative = SumChips<V, kWhole>(raw, a, regular); });
      }
   for (Int_t c = regular; c < a.nChips; ++c) SumOneChip<V>(raw, a, c);
   // Which chips have a negative value, when any has.
   if (negative)
      for (Int_t c = 0; c < regular; ++c) {
         Short_t any = 0;
         for (Int_t i = c * a.chipSize; i < (c + 1) * a.chipSize; ++i) any |= raw[i];
         a.negative[c] = any < 0;
      }
   V::FirstCommonModes(a, cm);
   for (Int_t c = negative ? 0 : regular; c < a.nChips; ++c) a.negative[c] = 0;
   Int_t nPending = 0;
   for (Int_t c = 0; c < a.nChips; ++c)
      if (a.state[c] != SignalScreen::kInside) {
         a.pending[nPending] = c;
         nPending += a.state[c] == SignalScreen::kFull || ListChip<V>(raw, a, c);
      }
   return nPending;
}

#pragma GCC diagnostic pop

#if defined(NORRIK_SIGNAL_AVX2)
#define NORRIK_AVX2 __attribute__((target("avx2")))

// The first common modes of four chips at a time, with the same operations.
NORRIK_AVX2 void FirstCommonModes4(const Arrays &a, Float_t *cm)
{
   // The arrays have room for the chips beyond the last of a four; cm not.
   for (Int_t c = 0; c < a.nChips; c += 4) {
      // The four chips' parts added up: hadd of pairs, then the halves.
      const __m256i *parts = reinterpret_cast<const __m256i *>(a.rawSums + 8 * c);
      const __m256i pairs01 = _mm256_hadd_epi32(_mm256_load_si256(parts), _mm256_load_si256(parts + 1));
      const __m256i pairs23 = _mm256_hadd_epi32(_mm256_load_si256(parts + 2), _mm256_load_si256(parts + 3));
      const __m256i quads = _mm256_hadd_epi32(pairs01, pairs23);
      const __m128i rawSum = _mm_add_epi32(_mm256_castsi256_si128(quads), _mm256_extracti128_si256(quads, 1));
      const __m128i size = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.setSize + c));
      const __m128i negative = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.negative + c));
      const __m256d sum = _mm256_sub_pd(_mm256_cvtepi32_pd(rawSum), _mm256_loadu_pd(a.setPedestal + c));
      const __m128 mean = _mm256_cvtpd_ps(_mm256_div_pd(sum, _mm256_cvtepi32_pd(size)));
      const __m128i shift = _mm_cvttps_epi32(_mm_floor_ps(mean));
      // In reach: a set, no negative value and |mean| below kMaxShift (not NaN).
      const __m128 inReach =
         _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.f), mean), _mm_set1_ps(Float_t(ScreenRange::kMaxShift)));
      const __m128i reached =
         _mm_and_si128(_mm_castps_si128(inReach), _mm_and_si128(_mm_cmpeq_epi32(negative, _mm_setzero_si128()),
                                                                _mm_cmpgt_epi32(size, _mm_setzero_si128())));
      _mm256_storeu_pd(a.sum + c, sum);
      if (c + 4 <= a.nChips)
         _mm_storeu_ps(cm + c, mean);
      else
         _mm_maskstore_ps(cm + c, _mm_cmpgt_epi32(_mm_set1_epi32(a.nChips - c), _mm_setr_epi32(0, 1, 2, 3)), mean);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(a.shift + c), shift);
      _mm_storel_epi64(reinterpret_cast<__m128i *>(a.shift16 + c), _mm_packs_epi32(shift, shift));
      // kFull is -1, kInside 0, kOutside 1: outside the edges.
      const __m128i outside =
         _mm_or_si128(_mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a.highest + c)), shift),
                      _mm_cmpgt_epi32(shift, _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.lowest + c))));
      const __m128i state = _mm_or_si128(_mm_xor_si128(reached, _mm_set1_epi32(-1)),
                                         _mm_and_si128(outside, _mm_set1_epi32(1)));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(a.state + c), state);
   }
}

struct Avx2 {
   using Vec = __m256i;
   static const Int_t kLanes = 16;
   static const bool kMasked = false;
   NORRIK_AVX2 static Vec Zero() { return _mm256_setzero_si256(); }
   NORRIK_AVX2 static Vec Load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
   NORRIK_AVX2 static Vec Or(Vec x, Vec y) { return _mm256_or_si256(x, y); }
   NORRIK_AVX2 static Vec AddProducts(Vec sum, Vec v, const Short_t *w)
   {
      return _mm256_add_epi32(sum, _mm256_madd_epi16(v, Load(w)));
   }
   NORRIK_AVX2 static Vec AddPairs(Vec sum, Vec v)
   {
      return _mm256_add_epi32(sum, _mm256_madd_epi16(v, _mm256_set1_epi16(1)));
   }
   // A negative value sets the sign bit of its 16-bit lane.
   NORRIK_AVX2 static Int_t Negative(Vec any) { return (_mm256_movemask_epi8(any) & 0xaaaaaaaa) != 0; }
   NORRIK_AVX2 static Int_t Total(Vec sum)
   {
      __m128i t = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
      return _mm_cvtsi128_si32(t);
   }
   NORRIK_AVX2 static void StoreParts(Int_t *parts, Vec sum)
   {
      _mm256_store_si256(reinterpret_cast<__m256i *>(parts), sum);
   }
   NORRIK_AVX2 static Vec Broadcast(const Short_t *value) { return _mm256_set1_epi16(*value); }
   NORRIK_AVX2 static Vec Fill(Short_t value) { return _mm256_set1_epi16(value); }
   NORRIK_AVX2 static Vec SubSat(Vec v, const Short_t *p) { return _mm256_subs_epi16(v, Load(p)); }
   NORRIK_AVX2 static Vec Min(Vec x, Vec y) { return _mm256_min_epi16(x, y); }
   NORRIK_AVX2 static Vec Max(Vec x, Vec y) { return _mm256_max_epi16(x, y); }
   // The least lane as an unsigned minimum of the lanes with their sign bit flipped.
   NORRIK_AVX2 static Int_t Least(Vec v)
   {
      const __m128i half = _mm_min_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
      return Short_t(_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(half, _mm_set1_epi16(-32768)))) ^ 0x8000);
   }
   NORRIK_AVX2 static Int_t Largest(Vec v)
   {
      const __m128i half = _mm_max_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
      return Short_t(_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(half, _mm_set1_epi16(0x7fff)))) ^ 0x7fff);
   }
   // Two bits per lane outside its edges, raw - shift with saturation.
   static const Int_t kBits = 2;
   NORRIK_AVX2 static UInt_t OutsideBits(const Short_t *raw, Vec shift, const Short_t *lowEdge, const Short_t *highEdge)
   {
      const Vec t = _mm256_subs_epi16(Load(raw), shift);
      return UInt_t(_mm256_movemask_epi8(
         _mm256_or_si256(_mm256_cmpgt_epi16(Load(lowEdge), t), _mm256_cmpgt_epi16(t, Load(highEdge)))));
   }
   static void FirstCommonModes(const Arrays &a, Float_t *cm) { FirstCommonModes4(a, cm); }
};

__attribute__((target("avx2"), flatten)) Int_t ScreenAvx2(const Short_t *raw, const Arrays &a, Float_t *cm)
{
   return ScreenPlane<Avx2>(raw, a, cm);
}

__attribute__((target("avx2"), flatten)) bool ListAvx2(const Short_t *raw, const Arrays &a, Int_t c)
{
   return ListChip<Avx2>(raw, a, c);
}
#endif

#if defined(NORRIK_SIGNAL_AVX512)
struct Avx512 {
   using Vec = __m512i;
   static const Int_t kLanes = 32;
   // Chips narrower than a vector in one, with masked loads of raw (the
   // arrays have room beyond the last channel).
   static const bool kMasked = true;
   NORRIK_AVX512_KERNEL static __mmask32 First(Int_t n) { return _cvtu32_mask32((1u << n) - 1); }
   NORRIK_AVX512_KERNEL static Vec LoadFirst(const Short_t *raw, Int_t n) { return _mm512_maskz_loadu_epi16(First(n), raw); }
   // Outside in the first n lanes.
   NORRIK_AVX512_KERNEL static UInt_t OutsideBitsFirst(const Short_t *raw, Int_t n, Vec shift, const Short_t *lowEdge,
                                                       const Short_t *highEdge)
   {
      const Vec t = _mm512_subs_epi16(LoadFirst(raw, n), shift);
      return _cvtmask32_u32(_mm512_mask_cmpgt_epi16_mask(First(n), Load(lowEdge), t) |
                            _mm512_mask_cmpgt_epi16_mask(First(n), t, Load(highEdge)));
   }
   NORRIK_AVX512_KERNEL static Vec Zero() { return _mm512_setzero_si512(); }
   NORRIK_AVX512_KERNEL static Vec Load(const void *p) { return _mm512_loadu_si512(p); }
   NORRIK_AVX512_KERNEL static Vec Or(Vec x, Vec y) { return _mm512_or_si512(x, y); }
   NORRIK_AVX512_KERNEL static Vec AddProducts(Vec sum, Vec v, const Short_t *w)
   {
      return _mm512_add_epi32(sum, _mm512_madd_epi16(v, Load(w)));
   }
   NORRIK_AVX512_KERNEL static Vec AddPairs(Vec sum, Vec v)
   {
      return _mm512_add_epi32(sum, _mm512_madd_epi16(v, _mm512_set1_epi16(1)));
   }
   NORRIK_AVX512_KERNEL static Int_t Negative(Vec any) { return _cvtmask32_u32(_mm512_movepi16_mask(any)) != 0; }
   NORRIK_AVX512_KERNEL static Int_t Total(Vec sum)
   {
      // (The zeroing forms: gcc 12's plain ones warn of an undefined input.)
      const __m256i half = _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xf, sum, 0),
                                            _mm512_maskz_extracti64x4_epi64(0xf, sum, 1));
      __m128i t = _mm_add_epi32(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
      return _mm_cvtsi128_si32(t);
   }
   NORRIK_AVX512_KERNEL static void StoreParts(Int_t *parts, Vec sum)
   {
      _mm256_store_si256(reinterpret_cast<__m256i *>(parts),
                         _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xf, sum, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xf, sum, 1)));
   }
   NORRIK_AVX512_KERNEL static Vec Broadcast(const Short_t *value) { return _mm512_set1_epi16(*value); }
   NORRIK_AVX512_KERNEL static Vec Fill(Short_t value) { return _mm512_set1_epi16(value); }
   NORRIK_AVX512_KERNEL static Vec SubSat(Vec v, const Short_t *p) { return _mm512_subs_epi16(v, Load(p)); }
   NORRIK_AVX512_KERNEL static Vec Min(Vec x, Vec y) { return _mm512_min_epi16(x, y); }
   NORRIK_AVX512_KERNEL static Vec Max(Vec x, Vec y) { return _mm512_max_epi16(x, y); }
   NORRIK_AVX512_KERNEL static __m256i Lower(Vec v) { return _mm512_maskz_extracti64x4_epi64(0xf, v, 0); }
   NORRIK_AVX512_KERNEL static __m256i Upper(Vec v) { return _mm512_maskz_extracti64x4_epi64(0xf, v, 1); }
   NORRIK_AVX512_KERNEL static Int_t Least(Vec v)
   {
      const __m256i q = _mm256_min_epi16(Lower(v), Upper(v));
      const __m128i half = _mm_min_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
      return Short_t(_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(half, _mm_set1_epi16(-32768)))) ^ 0x8000);
   }
   NORRIK_AVX512_KERNEL static Int_t Largest(Vec v)
   {
      const __m256i q = _mm256_max_epi16(Lower(v), Upper(v));
      const __m128i half = _mm_max_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
      return Short_t(_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(half, _mm_set1_epi16(0x7fff)))) ^ 0x7fff);
   }
   // v in the first n lanes, value in the others.
   NORRIK_AVX512_KERNEL static Vec FirstOnly(Int_t n, Vec v, Short_t value)
   {
      return _mm512_mask_blend_epi16(First(n), Fill(value), v);
   }
   static const Int_t kBits = 1;
   NORRIK_AVX512_KERNEL static UInt_t OutsideBits(const Short_t *raw, Vec shift, const Short_t *lowEdge,
                                                  const Short_t *highEdge)
   {
      const Vec t = _mm512_subs_epi16(Load(raw), shift);
      return _cvtmask32_u32(_mm512_cmpgt_epi16_mask(Load(lowEdge), t) | _mm512_cmpgt_epi16_mask(t, Load(highEdge)));
   }
   static void FirstCommonModes(const Arrays &a, Float_t *cm) { FirstCommonModes4(a, cm); }
};

NORRIK_AVX512_KERNEL __attribute__((flatten)) Int_t ScreenAvx512(const Short_t *raw, const Arrays &a, Float_t *cm)
{
   return ScreenPlane<Avx512>(raw, a, cm);
}

NORRIK_AVX512_KERNEL __attribute__((flatten)) bool ListAvx512(const Short_t *raw, const Arrays &a, Int_t c)
{
   return ListChip<Avx512>(raw, a, c);
}
#endif

} // namespace

Int_t SignalScreen::Screen(const Short_t *raw, Float_t *cm)
{
   if (!fLastUseReady) FillLastUse();
   switch (KaFastPaths::Current().fVariant) {
#if defined(NORRIK_SIGNAL_AVX512)
   case KaFastPaths::kAvx512: return ScreenAvx512(raw, fArrays, cm);
#endif
#if defined(NORRIK_SIGNAL_AVX2)
   case KaFastPaths::kAvx2: return ScreenAvx2(raw, fArrays, cm);
#endif
   default: return ScreenPlane<Portable>(raw, fArrays, cm);
   }
}

bool SignalScreen::Rescreen(Int_t c, const Short_t *raw, double cm)
{
   if (!(std::fabs(cm) < ScreenRange::kMaxShift)) return false;
   fShift[c] = Int_t(std::floor(cm));
   fShift16[c] = Short_t(fShift[c]);
   switch (KaFastPaths::Current().fVariant) {
#if defined(NORRIK_SIGNAL_AVX512)
   case KaFastPaths::kAvx512: ListAvx512(raw, fArrays, c); break;
#endif
#if defined(NORRIK_SIGNAL_AVX2)
   case KaFastPaths::kAvx2: ListAvx2(raw, fArrays, c); break;
#endif
   default: ListChip<Portable>(raw, fArrays, c);
   }
   return true;
}

} // namespace KaRecoKernels
