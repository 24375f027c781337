#ifndef NORRIK_FUZZ_FuzzClasses
#define NORRIK_FUZZ_FuzzClasses

// The classes the fuzz target reads; the first input byte chooses one, and
// whether the object is read as a reference or as a keyed object.

namespace FuzzClasses {

const char *const kNames[] = {"TKaEvent",      "TKaDetFamily",    "TKaDetector",   "TKaPad",
                              "TKaDetHit",     "TKaPed",          "TKaSarnFamily", "TKaSarnDetector",
                              "TKaTeleFamily", "TKaTeleDetector", "TKaRK53Family", "TKaRK53Pad",
                              "TKaSetup",      "TKaTestData",     "TKaDetCalib",   "TKaCalibration",
                              "TKaCalibrator", "TKaSignalProcessor"};
const unsigned kCount = sizeof(kNames) / sizeof(kNames[0]);
const unsigned char kKeyed = 0x80;

} // namespace FuzzClasses

#endif
