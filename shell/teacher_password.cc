/*
 * Keeps the secret that typed passwords are compared with and zeroes it on destruction.
 */
#include "shell/teacher_password.h"

#include <cstring>

namespace qingwu {

TeacherPassword::TeacherPassword(std::string secret)
    : secret_(std::move(secret)) {}

TeacherPassword::~TeacherPassword() {
  ::explicit_bzero(secret_.data(), secret_.size());
}

bool TeacherPassword::matches(std::string_view typed) const {
  if (secret_.empty()) return false;
  // The index below wraps, so "abab" matches "ab" byte for byte; only this length bit refuses it.
  unsigned difference = typed.size() == secret_.size() ? 0 : 1;
  for (size_t i = 0; i < typed.size(); ++i) {
    difference |= static_cast<unsigned char>(typed[i]) ^
                  static_cast<unsigned char>(secret_[i % secret_.size()]);
  }
  return difference == 0;
}

}  // namespace qingwu
