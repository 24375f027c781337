// The classes of the dictionary NorrikCint, in the order they register at load.
#ifdef __CINT__

#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

#pragma link C++ class TKaDetHit;
#pragma link C++ class TKaPed;
#pragma link C++ class TKaSarnDetector;
#pragma link C++ class TKaSarnFamily;
#pragma link C++ class TKaSetup;
#pragma link C++ class TKaTeleDetector;
#pragma link C++ class TKaTeleFamily;
#pragma link C++ class TKaTestData;
#pragma link C++ class TKaDetector;
#pragma link C++ class TKaDetFamily;
#pragma link C++ class TKaEvent;
#pragma link C++ class TKaPad;
#pragma link C++ class TKaRK53Family;
#pragma link C++ class TKaRK53Pad;

#endif
