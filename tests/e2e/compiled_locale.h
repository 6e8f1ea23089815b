#pragma once
// A locale the machine may not have, compiled with localedef once per test
// process into a directory of its own, for LOCPATH; the directory goes when
// the process that made it ends (not when a forked child does).

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/temporary_directory.h"

namespace qingwu::test {

class CompiledLocale {
 public:
  // `name` as LC_ALL will name it (zh_CN.GBK) from `source` (zh_CN) and
  // `charmap` (GBK); made when `probe`, a file of the compiled locale
  // (LC_CTYPE), is there afterwards.
  CompiledLocale(const std::string& name, const std::string& source, const std::string& charmap,
                 const std::string& probe) {
    // Readable by the program when it runs as another user.
    ::chmod(made_.path().c_str(), 0755);
    const std::string command = "localedef -i " + source + " -f " + charmap + " '" + made_.path() +
                                "/" + name + "' >/dev/null 2>&1";
    const int ignored = std::system(command.c_str());
    (void)ignored;
    if (std::ifstream(made_.path() + "/" + name + "/" + probe)) directory_ = made_.path();
  }

  // The directory for LOCPATH; empty when the locale could not be made.
  const std::string& directory() const { return directory_; }

 private:
  TemporaryDirectory made_{"qingwu-locale"};
  std::string directory_;
};

}  // namespace qingwu::test
