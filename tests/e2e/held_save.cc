// Preloaded into the program by a test: the sync of the new roster (the
// save's temporary file ".Student.txt.XXXXXX") waits until the file that
// QINGWU_SAVE_HELD_UNTIL names exists (two minutes at most), so that the
// test's signal or kill lands while the save is under way, every time.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "e2e/shim_files.h"

namespace {

void holdTheNewRoster(int fd) {
  const char* until = std::getenv("QINGWU_SAVE_HELD_UNTIL");
  if (until == nullptr || qingwu::test::rosterFileOf(fd) != qingwu::test::RosterFileKind::kNewRoster) {
    return;
  }
  for (int waited = 0; waited < 120000 && ::access(until, F_OK) != 0; waited += 5) ::usleep(5000);
}

using SyncCall = int (*)(int);

}  // namespace

extern "C" {

int fsync(int fd) {
  holdTheNewRoster(fd);
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, "fsync"))(fd);
}

int fdatasync(int fd) {
  holdTheNewRoster(fd);
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, "fdatasync"))(fd);
}

}  // extern "C"
