#ifndef NORRIK_CRASHGUARD_H
#define NORRIK_CRASHGUARD_H

#include <functional>
#include <string>

namespace norrik {

// Runs interpreted code so that a fatal signal in it (segmentation violation,
// bus error, floating point exception, illegal instruction, abort) or Ctrl-C
// returns control to the prompt instead of ending the session.
class CrashGuard {
public:
   // True if work ran to its end; otherwise Signal() names what stopped it.
   // Ctrl-C stops only interruptible work (code of the session, not the compiler's).
   bool Run(const std::function<void()> &work, bool interruptible = true);
   const std::string &Signal() const { return fSignal; }

private:
   std::string fSignal;
};

} // namespace norrik

#endif
