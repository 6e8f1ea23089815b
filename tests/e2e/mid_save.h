#pragma once
// Catches a save in the middle: starts the program on `keys` and returns as
// soon as the save's temporary file (".Student.txt.XXXXXX") appears, with
// the program still running; or, when no save begins, says why (how the
// program ended and what it said, or that it took too long).
//
// A test that needs the save to be still under way afterwards holds it:
// holdSave() preloads a shim (held_save.cc) that keeps the new file's sync
// waiting until the test releases it, so a signal or a kill lands in the
// save every time.

#include <sys/types.h>

#include <string>

#include "e2e/program_run.h"

namespace qingwu::test {

struct MidSave {
  pid_t program = -1;
  std::string temporary;  // the temporary file's name in the directory
  std::string failure;    // why no save began
  explicit operator bool() const { return !temporary.empty(); }
};

MidSave startUntilASaveBegins(const WorkDir& dir, const std::string& keys,
                              const RunOptions& options = {});

// `options` with the save held at the sync of its new file until
// releaseSave(dir) is called.
RunOptions holdSave(const WorkDir& dir, RunOptions options);
void releaseSave(const WorkDir& dir);

}  // namespace qingwu::test
