#pragma once
// The people of a classroom as real Unix users, made once before any test
// runs (tests/class_users.sh, the ClassUsers fixture of ctest) when the tests
// run as root: two teachers of one group, a colleague and a student who may
// only read the roster, and a stranger with an account of their own.

#include <sys/types.h>

#include <optional>
#include <string>

#include "e2e/program_run.h"

namespace qingwu::test {

struct ClassUsers {
  uid_t teacher1 = 0;
  uid_t teacher2 = 0;
  uid_t reader = 0;  // a colleague outside the teachers' group
  uid_t student = 0;
  uid_t stranger = 0;
  gid_t teachers = 0;  // the teachers' group

  // The program run as one of them, with the teachers' group for a teacher.
  RunOptions as(uid_t user) const;
};

// The users; nothing when the tests do not run as root or the users are
// missing: `why` then says so.
std::optional<ClassUsers> classUsers(std::string* why);

}  // namespace qingwu::test
