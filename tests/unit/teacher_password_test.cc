#include "shell/teacher_password.h"

#include <gtest/gtest.h>

namespace qingwu {
namespace {

TEST(TeacherPassword, MatchesOnlyTheSameBytes) {
  TeacherPassword password("123456");
  EXPECT_TRUE(password.configured());
  EXPECT_TRUE(password.matches("123456"));
  for (const char* typed : {"", "12345", "1234567", "123457", "023456", "123456 "}) {
    EXPECT_FALSE(password.matches(typed)) << typed;
  }
}

TEST(TeacherPassword, EmptySettingMatchesNothing) {
  TeacherPassword closed("");
  EXPECT_FALSE(closed.configured());
  EXPECT_FALSE(closed.matches(""));
  EXPECT_FALSE(closed.matches("123456"));
}

}  // namespace
}  // namespace qingwu
