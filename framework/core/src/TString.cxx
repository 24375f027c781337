/*
 * String searching, case conversion, formatting and streaming on top of the std::string in fData.
 * Positions are Ssiz_t with -1 for "not found", and the search methods take a null pointer as a
 * string of length zero. Both formatting members go through FormatV, while the free function Form
 * writes to buffers of its own.
 */
#include "TString.h"

#include "TBuffer.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

static std::string FormatV(const char *fmt, va_list ap)
{
   // The first pass uses up its argument list, so it measures on a copy and leaves ap for the
   // second pass. Printing 3 and 14 with "%d-%d" gives n = 4, and five bytes are offered to make
   // room for the terminator.
   va_list copy;
   va_copy(copy, ap);
   int n = std::vsnprintf(nullptr, 0, fmt, copy);
   va_end(copy);
   if (n <= 0) return std::string();
   std::string s((size_t)n, '\0');
   std::vsnprintf(&s[0], (size_t)n + 1, fmt, ap);
   return s;
}

Bool_t TString::IsWhitespace() const
{
   // An empty string counts as whitespace.
   return std::all_of(fData.begin(), fData.end(), [](char c) { return std::isspace((unsigned char)c); });
}

Bool_t TString::BeginsWith(const char *s) const
{
   size_t n = s ? std::strlen(s) : 0;
   return fData.compare(0, n, s ? s : "") == 0 && fData.size() >= n;
}

Bool_t TString::EndsWith(const char *s) const
{
   size_t n = s ? std::strlen(s) : 0;
   // The length is tested first because size() - n is unsigned and would wrap round for a longer
   // s.
   return fData.size() >= n && fData.compare(fData.size() - n, n, s ? s : "") == 0;
}

Bool_t TString::Contains(const char *s) const
{
   return Index(s) != -1;
}

Ssiz_t TString::Index(const char *s, Ssiz_t start) const
{
   if (start < 0) start = 0;
   size_t pos = fData.find(s ? s : "", (size_t)start);
   return pos == std::string::npos ? -1 : (Ssiz_t)pos;
}

Ssiz_t TString::First(char c) const
{
   size_t pos = fData.find(c);
   return pos == std::string::npos ? -1 : (Ssiz_t)pos;
}

Ssiz_t TString::Last(char c) const
{
   size_t pos = fData.rfind(c);
   return pos == std::string::npos ? -1 : (Ssiz_t)pos;
}

TString &TString::ToLower()
{
   // The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
   // char can hold.
   for (char &c : fData) c = (char)std::tolower((unsigned char)c);
   return *this;
}

TString &TString::ToUpper()
{
   for (char &c : fData) c = (char)std::toupper((unsigned char)c);
   return *this;
}

TString TString::operator()(Ssiz_t start, Ssiz_t len) const
{
   // A length that runs past the end is cut short: start 2 and len 10 on "abcdef" give "cdef".
   if (start < 0 || start >= Length() || len <= 0) return TString();
   return TString(fData.substr((size_t)start, (size_t)len));
}

TString &TString::operator+=(Int_t i)
{
   fData += std::to_string(i);
   return *this;
}

TString &TString::operator+=(Long64_t i)
{
   fData += std::to_string(i);
   return *this;
}

TString &TString::operator+=(Double_t d)
{
   char buf[32];
   // "%g" keeps six significant digits, so 3.14159265 is appended as 3.14159.
   std::snprintf(buf, sizeof buf, "%g", d);
   fData += buf;
   return *this;
}

ULong_t TString::Hash() const
{
   return (ULong_t)std::hash<std::string>()(fData);
}

TString TString::Format(const char *fmt, ...)
{
   va_list ap;
   va_start(ap, fmt);
   TString s(FormatV(fmt, ap));
   va_end(ap);
   return s;
}

void TString::Form(const char *fmt, ...)
{
   va_list ap;
   va_start(ap, fmt);
   // The text is complete before fData is replaced, so arguments may point into this very string.
   fData = FormatV(fmt, ap);
   va_end(ap);
}

void TString::Streamer(TBuffer &b)
{
   if (b.IsReading())
      b.ReadTString(*this);
   else
      b.WriteTString(*this);
}

TBuffer &operator<<(TBuffer &buf, const TString &s)
{
   buf.WriteTString(s);
   return buf;
}

TBuffer &operator>>(TBuffer &buf, TString &s)
{
   buf.ReadTString(s);
   return buf;
}

char *Form(const char *fmt, ...)
{
   // The result lives in one of eight slots used in turn, so it is overwritten by the eighth call
   // after it. Text beyond 4095 characters is cut off. The caller must not free the pointer.
   static char slots[8][4096];
   static int next = 0;
   char *slot = slots[next];
   next = (next + 1) % 8;
   va_list ap;
   va_start(ap, fmt);
   std::vsnprintf(slot, sizeof slots[0], fmt, ap);
   va_end(ap);
   return slot;
}
