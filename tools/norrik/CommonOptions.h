/*
 * Registers options through shared helpers, so that a name, help text and range are written once;
 * each helper passes on the caller's pointer, which must stay valid while the options are parsed.
 */
#ifndef NORRIK_COMMONOPTIONS_H
#define NORRIK_COMMONOPTIONS_H

#include "Options.h"

#include <string>

namespace norrik {

// Options that several commands share, with one wording.
inline void AddSetupOption(Options &options, std::string *folder)
{
   options.AddString("setup", "DIR", "folder with the six description files (default: the sample set-up)", folder);
}

inline void AddPedestalOptions(Options &options, std::string *folder, long long *run)
{
   options.AddString("pedestal-dir", "DIR", "folder of the pedestal files Ped_Det<family>_Run<run>", folder);
   // The upper bound 2147483647 is the largest 32-bit signed int, although the run is stored in a
   // long long.
   options.AddInt("pedestal-run", "run of the pedestal files (default: the only run in the folder)", 0, 2147483647,
                  run);
}

inline void AddCutOption(Options &options, double *cut)
{
   options.AddDouble("cut", "hit threshold above pedestal for every detector (default: the detectors' own, 10)",
                     cut);
}

} // namespace norrik

#endif
