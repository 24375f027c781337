// The classes of the dictionary NorrikRecoCint, in the order they register at load.
#ifdef __CINT__

#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

#pragma link C++ class TKaDetCalib;
#pragma link C++ class TKaCalibration;
#pragma link C++ class TKaCalibrator;
#pragma link C++ class TKaSignalProcessor;

#endif
