// Preloaded into the program by a test: fsync and fdatasync of the new
// roster (a temporary file ".Student.txt.XXXXXX" beside the roster) fail
// with EIO, as a disk that cannot keep the data makes them fail; with
// QINGWU_FAILING_SYNC_OF=roster, those of Student.txt itself fail instead
// (its rewrite in place). Every other descriptor is synced as usual.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "e2e/shim_files.h"

namespace {

using qingwu::test::RosterFileKind;

bool failsToSync(int fd) {
  const char* of = std::getenv("QINGWU_FAILING_SYNC_OF");
  const RosterFileKind failing =
      of != nullptr && std::strcmp(of, "roster") == 0 ? RosterFileKind::kRoster : RosterFileKind::kNewRoster;
  return qingwu::test::rosterFileOf(fd) == failing;
}

using SyncCall = int (*)(int);

}  // namespace

extern "C" {

int fsync(int fd) {
  if (failsToSync(fd)) {
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, "fsync"))(fd);
}

int fdatasync(int fd) {
  if (failsToSync(fd)) {
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, "fdatasync"))(fd);
}

}  // extern "C"
