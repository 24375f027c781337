#ifndef ROOT_TObject
#define ROOT_TObject

#include "Rtypes.h"

class TObject {
private:
   UInt_t fUniqueID; // object unique identifier
   UInt_t fBits;     // bit field status word

public:
   enum EStatusBits {
      kCanDelete    = BIT(0),
      kMustCleanup  = BIT(3),
      kIsReferenced = BIT(4),
      kHasUUID      = BIT(5),
      kCannotPick   = BIT(6),
      kNoContextMenu = BIT(8),
      kInvalidObject = BIT(13)
   };
   // Options of Write.
   enum {
      kSingleKey   = BIT(0), // a collection in one key rather than one key per element
      kOverwrite   = BIT(1), // replaces the newest cycle of the name
      kWriteDelete = BIT(2)  // writes, then deletes the cycle that was the newest
   };
   enum {
      kIsOnHeap   = 0x01000000,
      kNotDeleted = 0x02000000,
      kZombie     = 0x04000000,
      kBitMask    = 0x00ffffff
   };

   TObject();
   TObject(const TObject &object);
   TObject &operator=(const TObject &rhs);
   virtual ~TObject();

   // Appends the object to the current pad's primitives (a default canvas is made if none).
   void                AppendPad(Option_t *option = "");

   virtual const char *ClassName() const;
   virtual TObject    *Clone(const char *newname = "") const;
   virtual Int_t       Compare(const TObject *obj) const;
   virtual void        Copy(TObject &object) const;
   virtual void        Delete(Option_t *option = "");
   virtual void        Draw(Option_t *option = "");
   virtual void        Dump() const;
   virtual TObject    *FindObject(const char *name) const;
   virtual const char *GetName() const;
   virtual const char *GetTitle() const;
   virtual UInt_t      GetUniqueID() const;
   virtual ULong_t     Hash() const;
   virtual Bool_t      InheritsFrom(const char *classname) const;
   virtual Bool_t      InheritsFrom(const TClass *cl) const;
   virtual Bool_t      IsEqual(const TObject *obj) const;
   virtual Bool_t      IsSortable() const { return kFALSE; }
   virtual void        ls(Option_t *option = "") const;
   virtual void        Paint(Option_t *option = "");
   virtual void        Print(Option_t *option = "") const;
   virtual void        SetUniqueID(UInt_t uid);
   virtual Int_t       Write(const char *name = nullptr, Int_t option = 0, Int_t bufsize = 0);

   virtual void Info(const char *method, const char *msgfmt, ...) const __attribute__((format(printf, 3, 4)));
   virtual void Warning(const char *method, const char *msgfmt, ...) const __attribute__((format(printf, 3, 4)));
   virtual void Error(const char *method, const char *msgfmt, ...) const __attribute__((format(printf, 3, 4)));
   virtual void SysError(const char *method, const char *msgfmt, ...) const __attribute__((format(printf, 3, 4)));
   virtual void Fatal(const char *method, const char *msgfmt, ...) const __attribute__((format(printf, 3, 4)));

   Bool_t IsOnHeap() const { return TestBit(kIsOnHeap); }
   Bool_t IsZombie() const { return TestBit(kZombie); }
   void   MakeZombie() { fBits |= kZombie; }

   void   SetBit(UInt_t f, Bool_t set);
   void   SetBit(UInt_t f) { fBits |= f & kBitMask; }
   void   ResetBit(UInt_t f) { fBits &= ~(f & kBitMask); }
   Bool_t TestBit(UInt_t f) const { return (Bool_t)((fBits & f) != 0); }
   Int_t  TestBits(UInt_t f) const { return (Int_t)(fBits & f); }
   void   InvertBit(UInt_t f) { fBits ^= f & kBitMask; }
   UInt_t GetBits() const { return fBits; }

   // Lets the object streamers restore the status word as it was written.
   void   SetBitsFromStream(UInt_t bits) { fBits = bits; }

   ClassDef(TObject, 1) // Basic ROOT object
};

#endif
