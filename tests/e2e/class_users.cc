/*
 * Turns the fixed accounts of the classroom tests into ids, and an id into the options for running
 * the program as that user. classUsers() gives either the full set or nothing, with the reason in
 * `why`.
 */
#include "e2e/class_users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace qingwu::test {
namespace {

std::optional<uid_t> userNamed(const char* name) {
  // The entry lies in storage that the next lookup may overwrite, so only the id is kept.
  struct passwd* entry = ::getpwnam(name);
  if (entry == nullptr) return std::nullopt;
  return entry->pw_uid;
}

}  // namespace

RunOptions ClassUsers::as(uid_t user) const {
  RunOptions options;
  options.user = user;
  struct passwd* entry = ::getpwuid(user);
  // For an id with no account, the group stays as RunOptions sets it.
  if (entry != nullptr) options.group = entry->pw_gid;
  return options;
}

std::optional<ClassUsers> classUsers(std::string* why) {
  if (::geteuid() != 0) {
    *why = "needs root to run the program as the people of a classroom";
    return std::nullopt;
  }
  // Made by the fixture, never here: tests running in parallel would race
  // on the user database.
  struct group* teachers = ::getgrnam("qwteachers");
  ClassUsers users;
  struct {
    const char* name;
    uid_t* uid;
  } const people[] = {{"qwteacher1", &users.teacher1}, {"qwteacher2", &users.teacher2},
                      {"qwreader", &users.reader},     {"qwstudent", &users.student},
                      {"qwstranger", &users.stranger}};
  for (const auto& person : people) {
    const std::optional<uid_t> uid = userNamed(person.name);
    // Testing the group here as well means `teachers` is not null once the loop has ended.
    if (!uid || teachers == nullptr) {
      *why = std::string("the classroom user ") + person.name +
             " is missing: tests/class_users.sh makes them (ctest runs it first)";
      return std::nullopt;
    }
    *person.uid = *uid;
  }
  users.teachers = teachers->gr_gid;
  return users;
}

}  // namespace qingwu::test
