#ifndef ROOT_Rtypes
#define ROOT_Rtypes

#include "RtypesCore.h"

#include <cstdio>
#include <type_traits>
#include <utility>

class TClass;
class TBuffer;
class TDirectory;
class TMemberInspector;
class TObject;

typedef void (*VoidFuncPtr_t)();

// The framework's named colours; kColor+1..+4 are darker shades, kColor-1..-10 lighter ones.
enum EColor {
   kWhite = 0, kBlack = 1, kGray = 920, kRed = 632, kGreen = 416, kBlue = 600, kYellow = 400, kMagenta = 616,
   kCyan = 432, kOrange = 800, kSpring = 820, kTeal = 840, kAzure = 860, kViolet = 880, kPink = 900
};

// Marker styles by name.
enum EMarkerStyle {
   kDot = 1, kPlus, kStar, kCircle = 4, kMultiply = 5, kFullDotSmall = 6, kFullDotMedium = 7, kFullDotLarge = 8,
   kFullCircle = 20, kFullSquare = 21, kFullTriangleUp = 22, kFullTriangleDown = 23, kOpenCircle = 24,
   kOpenSquare = 25, kOpenTriangleUp = 26, kOpenDiamond = 27, kFullDiamond = 33
};

#define BIT(n) (1ULL << (n))
#define SETBIT(n, i) ((n) |= BIT(i))
#define CLRBIT(n, i) ((n) &= ~BIT(i))
#define TESTBIT(n, i) ((Bool_t)(((n) & BIT(i)) != 0))

// Creates the TClass of a class from what its class macros know.
TClass *CreateClass(const char *cname, Version_t id, const char *dfil, const char *ifil,
                    Int_t dl, Int_t il);

namespace ROOT {
namespace Internal {

typedef TObject *(*NewFunc_t)();
typedef Bool_t (*IsInstanceFunc_t)(const TObject *);
typedef void (*DirAutoAddFunc_t)(TObject *, TDirectory *);

// Reads an object reference from a buffer (TBuffer::ReadObject), for the class macros.
TObject *ReadObjectFromBuffer(TBuffer &buf, const TClass *cl);

// Hooks that let a TClass create objects of its class and recognise them.
void SetClassHooks(TClass *cl, NewFunc_t newFunc, IsInstanceFunc_t isInstance);
// What a class does with its objects read from a directory's key (histograms join the directory).
void SetDirectoryAutoAdd(TClass *cl, DirAutoAddFunc_t func);

template <class T, bool = std::is_base_of<TObject, T>::value && !std::is_abstract<T>::value &&
                           std::is_default_constructible<T>::value>
struct ClassFactory {
   static TObject *New() { return new T; }
   static NewFunc_t Get() { return &New; }
};
template <class T>
struct ClassFactory<T, false> {
   static NewFunc_t Get() { return nullptr; }
};

// An object read from a buffer as a T*; classes that are not TObjects (attribute classes) cross-cast.
template <class T>
T *ObjectCast(TObject *obj)
{
   if constexpr (std::is_base_of<TObject, T>::value)
      return static_cast<T *>(obj);
   else
      return dynamic_cast<T *>(obj);
}

// Classes with a member DirectoryAutoAdd(TDirectory *) have their read objects passed to it.
template <class T, class = void>
struct DirectoryAutoAdd {
   static DirAutoAddFunc_t Get() { return nullptr; }
};
template <class T>
struct DirectoryAutoAdd<T, std::void_t<decltype(std::declval<T &>().DirectoryAutoAdd((TDirectory *)nullptr))>> {
   static void Add(TObject *obj, TDirectory *dir) { ObjectCast<T>(obj)->DirectoryAutoAdd(dir); }
   static DirAutoAddFunc_t Get() { return &Add; }
};

template <class T>
struct ClassHooks {
   static Bool_t IsInstance(const TObject *obj) { return dynamic_cast<const T *>(obj) != nullptr; }
   static void Attach(TClass *cl)
   {
      SetClassHooks(cl, ClassFactory<T>::Get(), &IsInstance);
      if (DirAutoAddFunc_t add = DirectoryAutoAdd<T>::Get()) SetDirectoryAutoAdd(cl, add);
   }
};

// Adds a class to the class table when the library is loaded and removes it when unloaded.
class ClassRegistrar {
public:
   ClassRegistrar(const char *cname, Version_t id, VoidFuncPtr_t dict);
   ~ClassRegistrar();
private:
   const char *fName;
};

} // namespace Internal
} // namespace ROOT

#define ClassDef(name, id)                                                   \
private:                                                                     \
   static TClass *fgIsA;                                                     \
public:                                                                      \
   static TClass *Class();                                                   \
   static const char *Class_Name();                                          \
   static Version_t Class_Version() { return id; }                           \
   static void Dictionary();                                                 \
   virtual TClass *IsA() const { return name::Class(); }                     \
   virtual void ShowMembers(TMemberInspector &insp, char *parent);           \
   virtual void Streamer(TBuffer &b);                                        \
   void StreamerNVirtual(TBuffer &b) { name::Streamer(b); }                  \
   static const char *DeclFileName() { return __FILE__; }                    \
   static int DeclFileLine() { return __LINE__; }                            \
   static const char *ImplFileName();                                        \
   static int ImplFileLine();                                                \
   friend TBuffer &operator>>(TBuffer &buf, name *&obj);

#define ClassImp(name)                                                       \
   TClass *name::fgIsA = nullptr;                                            \
   TClass *name::Class() { if (!fgIsA) name::Dictionary(); return fgIsA; }   \
   const char *name::Class_Name() { return #name; }                          \
   const char *name::ImplFileName() { return __FILE__; }                     \
   int name::ImplFileLine() { return __LINE__; }                             \
   void name::Dictionary()                                                   \
   {                                                                         \
      fgIsA = ::CreateClass(#name, name::Class_Version(), name::DeclFileName(), \
                            name::ImplFileName(), name::DeclFileLine(),     \
                            name::ImplFileLine());                           \
      ROOT::Internal::ClassHooks<name>::Attach(fgIsA);                       \
   }                                                                         \
   TBuffer &operator>>(TBuffer &buf, name *&obj)                             \
   {                                                                         \
      obj = ROOT::Internal::ObjectCast<name>(ROOT::Internal::ReadObjectFromBuffer(buf, name::Class())); \
      return buf;                                                            \
   }                                                                         \
   static ROOT::Internal::ClassRegistrar R__classRegistrar_##name(          \
      #name, name::Class_Version(), &name::Dictionary);

#endif
