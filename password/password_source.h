#pragma once
// Where the login finds the teacher's password each time it is asked for:
// QINGWU_TEACHER_PASSWORD when it holds a usable setting, else the stored
// hash, which `qingwu --set-password` may have changed meanwhile.

#include <functional>
#include <optional>
#include <string>

#include "password/password_file.h"
#include "password/teacher_password.h"

namespace qingwu {

class PasswordSource {
 public:
  // `setting` is the variable's value as GBK bytes, or nothing when it is
  // unset or has no exact GBK form; `file` is where the hash is kept, or
  // nothing.
  // `refused` is told, once, when the hash file is not used because it is
  // not the user's own or someone else may write it (PasswordFile::trusted).
  PasswordSource(std::optional<std::string> setting, std::optional<PasswordFile> file,
                 std::function<void(const std::string& path)> refused = {});

  TeacherPassword current() const;

 private:
  std::optional<std::string> setting_;
  std::optional<PasswordFile> file_;
  std::function<void(const std::string&)> refused_;
  mutable bool saidRefused_ = false;
};

}  // namespace qingwu
