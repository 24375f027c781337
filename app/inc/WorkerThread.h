#ifndef NORRIK_WORKERTHREAD_H
#define NORRIK_WORKERTHREAD_H

#include <functional>
#include <thread>

namespace norrik {

// Starts a helper thread named `name`. Signals from outside go to the
// thread that started it; the helper takes only those its own calls raise
// (a closed pipe, a full disk, a fault).
std::thread StartWorkerThread(const char *name, std::function<void()> work);

} // namespace norrik

#endif
