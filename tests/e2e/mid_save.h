#pragma once
// Catches a save in the middle: starts the program on `keys` and returns as
// soon as the save's temporary file (".Student.txt.XXXXXX") appears, with
// the program still running.

#include <sys/types.h>

#include <string>

#include "e2e/program_run.h"

namespace qingwu::test {

struct MidSave {
  pid_t program = -1;
  std::string temporary;  // the temporary file's name in the directory
};

MidSave startUntilASaveBegins(const WorkDir& dir, const std::string& keys,
                              const RunOptions& options = {});

}  // namespace qingwu::test
