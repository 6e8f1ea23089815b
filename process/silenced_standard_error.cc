/*
 * Swaps standard error for /dev/null and back; if a step of the swap fails, saved_ is -1 and the
 * destructor does nothing.
 */
#include "process/silenced_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qingwu {

SilencedStandardError::SilencedStandardError() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    saved_ = -1;
  }
  if (null >= 0) ::close(null);
}

SilencedStandardError::~SilencedStandardError() {
  if (saved_ < 0) return;
  // Text still buffered must drain into /dev/null before the descriptor is restored.
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace qingwu
