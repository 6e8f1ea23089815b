#include "e2e/class_users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qingwu::test {
namespace {

constexpr const char* kGroup = "qwteachers";

std::optional<uid_t> userNamed(const std::string& name) {
  struct passwd* entry = ::getpwnam(name.c_str());
  if (entry == nullptr) return std::nullopt;
  return entry->pw_uid;
}

bool make(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

RunOptions ClassUsers::as(uid_t user) const {
  RunOptions options;
  options.user = user;
  struct passwd* entry = ::getpwuid(user);
  if (entry != nullptr) options.group = entry->pw_gid;
  return options;
}

std::optional<ClassUsers> classUsers(std::string* why) {
  if (::geteuid() != 0) {
    *why = "needs root to run the program as the people of a classroom";
    return std::nullopt;
  }
  if (::getgrnam(kGroup) == nullptr && !make(std::string("groupadd ") + kGroup)) {
    *why = "groupadd failed: cannot make the teachers' group";
    return std::nullopt;
  }
  struct {
    const char* name;
    bool teacher;
  } const people[] = {{"qwteacher1", true}, {"qwteacher2", true}, {"qwstudent", false},
                      {"qwstranger", false}};
  for (const auto& person : people) {
    if (userNamed(person.name)) continue;
    std::string command = std::string("useradd -M -s /usr/sbin/nologin ");
    command += person.teacher ? std::string("-N -g ") + kGroup + " " : std::string("-U ");
    if (!make(command + person.name)) {
      *why = std::string("useradd failed for ") + person.name;
      return std::nullopt;
    }
  }
  ClassUsers users;
  users.teacher1 = *userNamed("qwteacher1");
  users.teacher2 = *userNamed("qwteacher2");
  users.student = *userNamed("qwstudent");
  users.stranger = *userNamed("qwstranger");
  users.teachers = ::getgrnam(kGroup)->gr_gid;
  return users;
}

}  // namespace qingwu::test
