#pragma once
// The people of a classroom as real Unix users, made once by the test set-up
// when the tests run as root: two teachers of one group, a student who may
// only read the roster, and a stranger.

#include <sys/types.h>

#include <optional>
#include <string>

#include "e2e/program_run.h"

namespace qingwu::test {

struct ClassUsers {
  uid_t teacher1 = 0;
  uid_t teacher2 = 0;
  uid_t student = 0;
  uid_t stranger = 0;
  gid_t teachers = 0;  // the teachers' group

  // The program run as one of them, with the teachers' group for a teacher.
  RunOptions as(uid_t user) const;
};

// The users, made where missing; nothing when the tests cannot make them
// (not root, or no useradd): `why` then says so.
std::optional<ClassUsers> classUsers(std::string* why);

}  // namespace qingwu::test
