/*
 * Blocks five signals in the constructor and puts back the mask saved there in the destructor, so
 * nested guards work.
 */
#include "files/deferred_signals.h"

#include <initializer_list>

namespace qingwu {

DeferredSignals::DeferredSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

DeferredSignals::~DeferredSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace qingwu
