/*
 * Wraps a std::string in the framework's string interface, with signed lengths and tolerance of
 * null C strings. A null pointer counts as empty text in construction, assignment, appending,
 * concatenation and comparison. Append and Remove change the string in place and return it, so
 * calls can be chained, while the + operators build a new string.
 */
#ifndef ROOT_TString
#define ROOT_TString

#include "Rtypes.h"

#include <string>

class TBuffer;

// A character string, as the framework's TString.
class TString {
private:
   std::string fData;

public:
   TString() {}
   TString(const char *s) : fData(s ? s : "") {}
   // Takes exactly n characters, embedded zero bytes included, so a non-null s needs n readable
   // characters and n must not be negative.
   TString(const char *s, Ssiz_t n) : fData(s ? std::string(s, n) : std::string()) {}
   TString(const std::string &s) : fData(s) {}
   // The count is clamped before it becomes an unsigned size: -1 gives an empty string, not a huge
   // length.
   TString(char c, Ssiz_t n) : fData(n > 0 ? n : 0, c) {}

   const char *Data() const { return fData.c_str(); }
   // The pointer refers to this string's own storage and goes stale once the string is modified or
   // destroyed.
   operator const char *() const { return fData.c_str(); }
   Ssiz_t Length() const { return (Ssiz_t)fData.size(); }
   Bool_t IsNull() const { return fData.empty(); }
   Bool_t IsWhitespace() const;
   Bool_t BeginsWith(const char *s) const;
   Bool_t EndsWith(const char *s) const;
   Bool_t Contains(const char *s) const;
   Ssiz_t Index(const char *s, Ssiz_t start = 0) const;
   Ssiz_t First(char c) const;
   Ssiz_t Last(char c) const;
   TString &ToLower();
   TString &ToUpper();
   TString &Append(const char *s) { fData += (s ? s : ""); return *this; }
   TString &Append(char c, Ssiz_t rep = 1) { if (rep > 0) fData.append(rep, c); return *this; }
   // A position at or past the end changes nothing; without the test, std::string::erase would
   // throw for one beyond the end.
   TString &Remove(Ssiz_t pos) { if (pos < Length()) fData.erase(pos); return *this; }
   TString &Remove(Ssiz_t pos, Ssiz_t n) { if (pos < Length()) fData.erase(pos, n); return *this; }
   TString  operator()(Ssiz_t start, Ssiz_t len) const;
   char     operator[](Ssiz_t i) const { return fData[i]; }
   char    &operator[](Ssiz_t i) { return fData[i]; }
   void     Resize(Ssiz_t n) { fData.resize(n > 0 ? n : 0); }
   const std::string &String() const { return fData; }

   TString &operator=(const char *s) { fData = s ? s : ""; return *this; }
   TString &operator=(const std::string &s) { fData = s; return *this; }
   TString &operator+=(const char *s) { return Append(s); }
   TString &operator+=(const TString &s) { fData += s.fData; return *this; }
   TString &operator+=(char c) { fData += c; return *this; }
   TString &operator+=(Int_t i);
   TString &operator+=(Long64_t i);
   TString &operator+=(Double_t d);

   ULong_t Hash() const;
   // Counts the characters plus a length prefix of one byte, or of five from 255 characters on:
   // length 254 gives 255, length 255 gives 260.
   Int_t   Sizeof() const { return Length() < 255 ? Length() + 1 : Length() + 5; }

   // Writes or reads the string in the framework's layout.
   void Streamer(TBuffer &b);

   static TString Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
   void Form(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

   friend Bool_t operator==(const TString &a, const TString &b) { return a.fData == b.fData; }
   friend Bool_t operator==(const TString &a, const char *b) { return a.fData == (b ? b : ""); }
   friend Bool_t operator!=(const TString &a, const TString &b) { return a.fData != b.fData; }
   friend Bool_t operator!=(const TString &a, const char *b) { return !(a == b); }
   friend Bool_t operator<(const TString &a, const TString &b) { return a.fData < b.fData; }
   friend TString operator+(const TString &a, const TString &b) { return TString(a.fData + b.fData); }
   friend TString operator+(const TString &a, const char *b) { return TString(a.fData + (b ? b : "")); }
   friend TString operator+(const char *a, const TString &b) { return TString((a ? a : "") + b.fData); }
};

TBuffer &operator<<(TBuffer &buf, const TString &s);
TBuffer &operator>>(TBuffer &buf, TString &s);

// A formatted string in a rotating static buffer, as the framework's Form().
char *Form(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
