#ifndef NORRIK_TKaTestData
#define NORRIK_TKaTestData

#include "TObject.h"

#include <fstream>
#include <memory>

class TKaEvent;
class TKaDetFamily;

// Reader of the raw event file of the 1997 test-beam data acquisition:
// big-endian records, each opened by an 80-byte header, decoded into the
// raw channel arrays of the event's detector families.
//
// File positions are kept in 64 bits, so files beyond 2 GiB are read
// correctly; the object stream keeps them as 4-byte positions.
class TKaTestData : public TObject {
private:
   Int_t         fSoftware;      //Software version number
   Int_t         fRunNumber;     //Run number 
   Int_t         fEventNumber;   //event number
   Int_t         fDate;          //date (YYYYMMDD)
   Int_t         fTime;          //time (HHMMSS)
   Int_t         fDataType;      //data type (signal = 1, pedestal = 2, calibration = 3, error = 4)
   Int_t         fNumberBytes;   //event size in bytes (includes header)
   Int_t         fNumberVA1;     //number of VA1 (128 channels 1 byte each)
   Int_t         fVA1gain;       //gain of ADC for VA1
   Int_t         fBytesADC;      //number of ADC bytes (2 bytes per chan)
   Int_t         fNumberADC;     //number of ADC channels (12 chan per module)
   Int_t         fBytesTDC;      //number of TCD bytes (2 bytes per chan)
   Int_t         fNumberTDC;     //number of TDC channels (12 chan per module)
   Int_t         fBytesRK53;     //number of RK53 bytes (1 byte per chan)
   Int_t         fNumberFADC;    //number of FADC samples (4 bytes per sample)
   Int_t         fRK53MAR;       //MAR for RK53
   Int_t         fRK53CSR;       //CSR for RK53
   Int_t         fNumberMIP;     //Number of MIP's
   Char_t        fFileName[256]; //File name for Test file containing raw hits
   std::ifstream fFile;          //Input file
   Long64_t      fEndofFile;     //Size of file
   Long64_t      fBeginEvent;    //Location of begining of event
   Long64_t      fNextEvent;     //Location of next event
   Bool_t        fEOF;           //End of File Reached

   static const Int_t kKEY = 1997;   //1997 Test key
   static const Int_t kHEADSIZE = 80; //Size of header

   class Input;
   std::unique_ptr<Input> fInput; //! buffered view of fFile with the stream's positions and states

   Bool_t ReadHeader(Int_t show = -1);
   Bool_t ReadTelescope(TKaEvent *event);
   Bool_t ReadSarnex(TKaEvent *event);
   Bool_t ReadRK53(TKaEvent *event);
   Int_t  GetInt(Int_t size = 4);

   void   Init();
   void   HeaderFields(Int_t *fields[]);
   void   PrintPositions(Long64_t position);
   void   PrintHeaderDump(Long64_t position, Int_t firstKey, Int_t secondKey);
   Bool_t RecordHoldsSections() const;
   struct Section;
   Bool_t ReadSection(TKaEvent *event, const Section &section, Long64_t length);
   Bool_t DecodeSection(TKaEvent *event, TKaDetFamily *family, const Section &section, Long64_t length,
                        Int_t lastDetID);

public:
   TKaTestData();
   TKaTestData(char *filename);
   TKaTestData(const TKaTestData &) = delete;
   TKaTestData &operator=(const TKaTestData &) = delete;
   virtual ~TKaTestData();

   virtual Bool_t Open(char *fname);
   virtual Bool_t Close();
   virtual Bool_t GetNextEvent(TKaEvent *event);
   virtual void   ShowHeader();
   virtual Bool_t IsEOF() { return fEOF; }
   virtual Bool_t IsOpen();

   ClassDef(TKaTestData,1) //Interface to Testbeam 1997 DAQ
};

#endif
