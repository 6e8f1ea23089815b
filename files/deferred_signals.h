#pragma once
// Holds back the signals a user sends to stop or end the program (interrupt,
// termination, hang-up, quit, terminal stop) while the guard lives; one that
// arrives meanwhile takes effect as soon as the guard is gone. A save keeps
// one for its writes, sync and rename, so that only SIGKILL or a crash can
// cut it short.

#include <signal.h>

namespace qingwu {

class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace qingwu
