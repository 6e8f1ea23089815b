#pragma once
// The class directory as root prepares it for the people of a classroom
// (class_users.h): the first teacher's, its group the teachers' with the
// set-group-ID bit, and the roster of two (class_roster.h) the first
// teacher's, writable by the group, readable by all. A test skips, saying
// why, where the users cannot be had.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "e2e/class_roster.h"
#include "e2e/class_users.h"
#include "e2e/program_run.h"

namespace qingwu::test {

class ClassDirectory : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    std::optional<ClassUsers> made = classUsers(&why);
    if (!made) GTEST_SKIP() << why;
    users = *made;
    ::chown(dir.path().c_str(), users.teacher1, users.teachers);
    ::chmod(dir.path().c_str(), 02775);
    writeRoster(kR1 + kR2, 0664);
  }

  // The roster with `bytes`, the first teacher's and the group's, of `mode`.
  void writeRoster(const std::string& bytes, mode_t mode) {
    dir.writeRoster(bytes);
    ::chown(dir.rosterPath().c_str(), users.teacher1, users.teachers);
    ::chmod(dir.rosterPath().c_str(), mode);
  }

  RunResult run(uid_t user, const std::string& keys) {
    return runProgram(dir, keys, users.as(user));
  }

  WorkDir dir;
  ClassUsers users;
};

}  // namespace qingwu::test
