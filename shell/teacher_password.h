#pragma once
// The teacher's password setting. Without one the teacher login is closed.

#include <string>
#include <string_view>

namespace qingwu {

inline constexpr const char* kPasswordVariable = "QINGWU_TEACHER_PASSWORD";

class TeacherPassword {
 public:
  // `secret` holds GBK bytes; an empty one closes the teacher login.
  explicit TeacherPassword(std::string secret);
  ~TeacherPassword();  // wipes the secret
  TeacherPassword(const TeacherPassword&) = delete;
  TeacherPassword& operator=(const TeacherPassword&) = delete;

  bool configured() const { return !secret_.empty(); }

  // Byte for byte, in a time that depends on the typed length only.
  bool matches(std::string_view typed) const;

 private:
  std::string secret_;
};

}  // namespace qingwu
