#pragma once
// A locale the machine may not have, compiled with localedef once per test
// process into a directory of its own, for LOCPATH; the directory goes when
// the process that made it ends (not when a forked child does).

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qingwu::test {

class CompiledLocale {
 public:
  // `name` as LC_ALL will name it (zh_CN.GBK) from `source` (zh_CN) and
  // `charmap` (GBK); made when `probe`, a file of the compiled locale
  // (LC_CTYPE), is there afterwards.
  CompiledLocale(const std::string& name, const std::string& source, const std::string& charmap,
                 const std::string& probe) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qingwu-locale-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    made_ = pattern;
    // Readable by the program when it runs as another user.
    std::filesystem::permissions(made_, std::filesystem::perms(0755));
    const std::string command = "localedef -i " + source + " -f " + charmap + " '" + made_ + "/" +
                                name + "' >/dev/null 2>&1";
    const int ignored = std::system(command.c_str());
    (void)ignored;
    if (std::ifstream(made_ + "/" + name + "/" + probe)) directory_ = made_;
  }
  ~CompiledLocale() {
    std::error_code ignored;
    if (!made_.empty() && ::getpid() == maker_) std::filesystem::remove_all(made_, ignored);
  }
  CompiledLocale(const CompiledLocale&) = delete;
  CompiledLocale& operator=(const CompiledLocale&) = delete;

  // The directory for LOCPATH; empty when the locale could not be made.
  const std::string& directory() const { return directory_; }

 private:
  pid_t maker_ = ::getpid();
  std::string made_;
  std::string directory_;
};

}  // namespace qingwu::test
