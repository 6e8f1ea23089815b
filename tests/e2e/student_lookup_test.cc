// The student's own-record lookup (login choice 2), through the real program.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/screens.h"
#include "e2e/session_case.h"

namespace qingwu::test {
namespace {

// The two prompts follow each other directly, since the output holds nothing of what is typed.
const std::string kAsk = loginScreen() + "\n\n请输入学号：请输入名字：";
const std::string kNotFound = kAsk + "查无此人，本系统不认识你！";
const std::string kZhang = "张三\t12\t男\t3\t-5\n\n";

// Begins with the login screen and prompts that lead to the card, so two lookups in one session
// are expected as one card after another.
std::string card(const std::string& line) {
  return kAsk + kClear + "\n\n" + line + "\n" + std::string(73, '-') + "\n";
}

// Has to stand below kAsk: card() reads it, and these constants are initialized from top to
// bottom.
const std::string kZhangCard = card("姓名：张三 学号：12 性别：男 宿舍号：3 生日：-5");

class StudentLookup : public testing::TestWithParam<SessionCase> {};

TEST_P(StudentLookup, Session) { expectSession(GetParam()); }

// In the first case 2 picks the lookup, 12 and 张三 answer the prompts, the blank line answers the
// pause and 0 quits at the login. The roster is given again as the expected file, spacing
// included, so a lookup that rewrote it would fail. In the last case the input ends after the
// number: the empty name matches nobody, and the session ends on a login screen with status 0.
INSTANTIATE_TEST_SUITE_P(
    Lookup, StudentLookup,
    testing::Values(
        SessionCase{"FoundRecordIsShownAloneOnACard", kZhang, "2\n12\n张三\n\n0\n",
                    kZhangCard + quitByZero(), kZhang, 0},
        SessionCase{"MissingRosterIsCreatedAndNobodyIsKnown", std::nullopt, "2\n12\n张三\n\n0\n",
                    kNotFound + quitByZero(), "", 0},
        SessionCase{"LeadingZerosAndTrailingLettersStillMatch", "甲 7 男 1 1 乙 12 女 2 2",
                    "2\n007\n甲\n\n2\n12ab\n乙\n\n0\n",
                    card("姓名：甲 学号：7 性别：男 宿舍号：1 生日：1") +
                        card("姓名：乙 学号：12 性别：女 宿舍号：2 生日：2") + quitByZero(),
                    "甲 7 男 1 1 乙 12 女 2 2", 0},
        SessionCase{"NegativeNumberIsTypedWithItsSign", "甲 -4 男 1 1", "2\n-4\n甲\n\n0\n",
                    card("姓名：甲 学号：-4 性别：男 宿舍号：1 生日：1") + quitByZero(),
                    "甲 -4 男 1 1", 0},
        SessionCase{"RightNameWrongNumber", kZhang, "2\n13\n张三\n\n0\n",
                    kNotFound + quitByZero(), kZhang, 0},
        SessionCase{"WrongNameRightNumber", kZhang, "2\n12\n张四\n\n0\n",
                    kNotFound + quitByZero(), kZhang, 0},
        SessionCase{"LatinCaseAndFullWidthFormsDiffer", "Tom 1 男 1 1", "2\n1\ntom\n\n2\n1\nＴｏｍ\n\n0\n",
                    kNotFound + kNotFound + quitByZero(), "Tom 1 男 1 1", 0},
        SessionCase{"FirstOfTwoSameRecordsIsShown", "张三 12 男 3 -5 张三 12 女 9 9",
                    "2\n12\n张三\n\n0\n", kZhangCard + quitByZero(),
                    "张三 12 男 3 -5 张三 12 女 9 9", 0},
        SessionCase{"NumberAndNameOnOneLine", kZhang, "2\n12 张三\n\n0\n",
                    kZhangCard + quitByZero(), kZhang, 0},
        // The pause takes the blank and the x; the 0 then quits at the login.
        SessionCase{"WordAfterTheNameAnswersThePause", kZhang, "2\n12 张三 x0\n",
                    kZhangCard + quitByZero(), kZhang, 0},
        SessionCase{"EndOfInputBeforeTheNameMatchesNobody", kZhang, "2\n12\n",
                    kNotFound + loginScreen(), kZhang, 0}),
    caseName);

// A directory at the roster's path is there but can't be read as a file. Both prompts are expected
// before the error, so the failure shows only once the name is in.
TEST(StudentLookup, UnreadableRosterEndsAfterTheName) {
  WorkDir dir;
  std::filesystem::create_directory(dir.rosterPath());
  RunResult result = runProgram(dir, "2\n12\n张三\n");
  EXPECT_EQ(result.out, kAsk + "文件打开失败\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace qingwu::test
