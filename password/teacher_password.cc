/*
 * Holds the teacher's password as a plain setting or a crypt hash and checks typed words against
 * it. The factories validate their input first and give a closed object for what they reject, so
 * matches() only meets secrets that passed. Hash checking, hash validation and the making of new
 * hashes all go through cryptWith, which turns a library failure into an empty string.
 */
#include "password/teacher_password.h"

#include <crypt.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace qingwu {
namespace {

// Equal in a time that depends on the lengths only.
bool sameBytes(std::string_view a, std::string_view b) {
  unsigned difference = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size() && !b.empty(); ++i) {
    // The index into b wraps, so the loop runs over the whole of a even when b is shorter; the
    // test for an empty b keeps the modulo from dividing by zero.
    difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i % b.size()]);
  }
  return difference == 0 && !b.empty();
}

struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};

// crypt_ra's answer for `phrase` under `setting`, or empty. The library
// answers a setting it cannot use with a string that starts with '*'.
std::string cryptWith(const std::string& phrase, const std::string& setting) {
  void* data = nullptr;
  int size = 0;
  const char* hash = ::crypt_ra(phrase.c_str(), setting.c_str(), &data, &size);
  std::unique_ptr<void, FreeDeleter> owned(data);
  // The hash points into data, so it is copied before the wipe below and the release at scope end.
  std::string result = hash != nullptr && hash[0] == '$' ? hash : "";
  if (data != nullptr) ::explicit_bzero(data, static_cast<size_t>(size));
  return result;
}

// A crypt string: a setting the library takes, whose hash of anything has
// the same method, cost and salt and the same length.
bool isCryptString(const std::string& hash) {
  if (hash.empty() || hash[0] != '$' || ::crypt_checksalt(hash.c_str()) == CRYPT_SALT_INVALID) {
    return false;
  }
  const std::string again = cryptWith("", hash);
  // For "$y$j9T$salt$hash" the comparison covers "$y$j9T$salt"; the hash part differs by phrase,
  // so only its length is checked.
  const size_t salt = hash.rfind('$');
  return again.size() == hash.size() && again.compare(0, salt, hash, 0, salt) == 0;
}

}  // namespace

bool usablePassword(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TeacherPassword::TeacherPassword(Kind kind, std::string secret)
    : kind_(kind), secret_(std::move(secret)) {}

TeacherPassword TeacherPassword::fromSetting(std::string secret) {
  if (!usablePassword(secret)) return TeacherPassword();
  return TeacherPassword(Kind::kSetting, std::move(secret));
}

TeacherPassword TeacherPassword::fromHash(std::string hash) {
  if (!isCryptString(hash)) return TeacherPassword();
  return TeacherPassword(Kind::kHash, std::move(hash));
}

TeacherPassword::~TeacherPassword() { ::explicit_bzero(secret_.data(), secret_.size()); }

TeacherPassword::TeacherPassword(TeacherPassword&& other) noexcept
    : kind_(other.kind_), secret_(std::move(other.secret_)) {
  // The source becomes closed, so it matches nothing once its secret is gone.
  other.kind_ = Kind::kClosed;
}

TeacherPassword& TeacherPassword::operator=(TeacherPassword&& other) noexcept {
  ::explicit_bzero(secret_.data(), secret_.size());
  kind_ = std::exchange(other.kind_, Kind::kClosed);
  secret_ = std::move(other.secret_);
  return *this;
}

bool TeacherPassword::matches(std::string_view typed) const {
  switch (kind_) {
    case Kind::kClosed:
      return false;
    case Kind::kSetting:
      return sameBytes(typed, secret_);
    case Kind::kHash: {
      std::string phrase(typed);
      // The stored hash serves as the setting, since it carries method, cost and salt: the right
      // phrase yields the same string again. A failure yields an empty string, which never equals
      // the stored one.
      const std::string hash = cryptWith(phrase, secret_);
      ::explicit_bzero(phrase.data(), phrase.size());
      return sameBytes(hash, secret_);
    }
  }
  return false;
}

std::string hashPassword(const std::string& password) {
  std::unique_ptr<char, FreeDeleter> setting(::crypt_gensalt_ra("$y$", 0, nullptr, 0));
  if (setting == nullptr) return "";
  return cryptWith(password, setting.get());
}

}  // namespace qingwu
