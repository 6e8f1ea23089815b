#pragma once
// The teacher's password as the login checks it: a crypt(3) hash stored by
// `qingwu --set-password`, or, for scripts and tests, the plain setting of
// QINGWU_TEACHER_PASSWORD. Without either the teacher login is closed.

#include <string>
#include <string_view>

namespace qingwu {

inline constexpr const char* kPasswordVariable = "QINGWU_TEACHER_PASSWORD";

class TeacherPassword {
 public:
  // The login is closed.
  TeacherPassword() = default;
  // A setting of GBK bytes, compared byte for byte. One that is empty or
  // holds a blank (it could never be typed as one word) closes the login.
  static TeacherPassword fromSetting(std::string secret);
  // A crypt(3) string such as "$y$j9T$...". One that is no crypt string
  // (a damaged file) closes the login.
  static TeacherPassword fromHash(std::string hash);

  ~TeacherPassword();  // wipes the secret
  TeacherPassword(TeacherPassword&& other) noexcept;
  TeacherPassword& operator=(TeacherPassword&& other) noexcept;
  TeacherPassword(const TeacherPassword&) = delete;
  TeacherPassword& operator=(const TeacherPassword&) = delete;

  bool configured() const { return kind_ != Kind::kClosed; }

  // Whether `typed` is the password, in a time that does not depend on how
  // much of it is right.
  bool matches(std::string_view typed) const;

 private:
  enum class Kind { kClosed, kSetting, kHash };
  TeacherPassword(Kind kind, std::string secret);

  Kind kind_ = Kind::kClosed;
  std::string secret_;  // the setting, or the hash
};

// Whether `text` may be a password: not empty, no blank, no line end.
bool usablePassword(std::string_view text);

// A new yescrypt hash of `password` with a fresh salt at the library's
// default cost; empty when the library cannot make one.
std::string hashPassword(const std::string& password);

}  // namespace qingwu
