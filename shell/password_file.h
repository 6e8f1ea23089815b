#pragma once
// Where the hash of the teacher's password is kept: one line in
// ${XDG_CONFIG_HOME:-$HOME/.config}/qingwu/teacher-password, in a directory
// of mode 0700, the file of mode 0600. The password itself is never stored.

#include <string>

#include "shell/teacher_password.h"

namespace qingwu {

class PasswordFile {
 public:
  // `configHome` is the user's configuration directory.
  explicit PasswordFile(std::string configHome) : configHome_(std::move(configHome)) {}

  // The configuration directory as the environment names it: XDG_CONFIG_HOME
  // when it is an absolute path, else ~/.config.
  static PasswordFile fromEnvironment();

  std::string path() const;

  // Whether the place of the hash may be trusted: the file and its
  // directory, where they exist, belong to the user and nobody else may
  // write them. Otherwise someone else could have put their own hash there.
  bool trusted() const;

  // The stored hash; the closed password when the file cannot be read,
  // holds no crypt string or is not trusted (`refused` is then set).
  TeacherPassword read(bool* refused = nullptr) const;

  // Replaces the stored hash atomically, making the directories it needs.
  bool store(const std::string& hash) const;

 private:
  std::string directory() const { return configHome_ + "/qingwu"; }

  std::string configHome_;
};

}  // namespace qingwu
