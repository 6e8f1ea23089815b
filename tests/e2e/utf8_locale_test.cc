// Under a UTF-8 locale the screens come out in UTF-8 and what is typed in
// UTF-8 reaches the roster file as GBK.

#include <gtest/gtest.h>

#include "charset/charset_converter.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

std::string utf8(const std::string& gbk) {
  CharsetConverter toUtf8("UTF-8", "GBK");
  return toUtf8.convertAll(gbk);
}

RunOptions utf8Locale() {
  RunOptions options;
  options.locale = "C.UTF-8";
  return options;
}

TEST(Utf8Locale, BannerIsConvertedAndTheRosterStaysGbk) {
  WorkDir dir;
  // 王五 typed in UTF-8 through menu 7, then shown back by the table.
  const std::string typed = "1\n123456\n7\n0\n\xE7\x8E\x8B\xE4\xBA\x94 5 \xE5\xA5\xB3 1 2\n1\n1\n\n0\n0\n";
  RunResult result = runProgram(dir, typed, utf8Locale());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), "王五\t5\t女\t1\t2\n\n");
  EXPECT_EQ(result.out.rfind(utf8(loginScreen()), 0), 0u) << "starts with the banner in UTF-8";
  const std::string row = numberedRow(1, recordRow("王五", 5, "女", 1, 2));
  EXPECT_NE(result.out.find(utf8(tableHeader() + row)), std::string::npos);
  EXPECT_EQ(result.out, utf8(teacherLogin() +
                             "是否清空原来数据 0.是的\t1.否，增加信息\t\t3.返回 " "1\n" +
                             entryPrompts() + "请问是要继续么？（0.是\t\t1.否） \n" +
                             kHyphens64 + menuPass() + tableHeader() + row + menuPass() +
                             quitByZero()));
}

TEST(Utf8Locale, CharacterWithoutAGbkFormArrivesAsAQuestionMark) {
  WorkDir dir;
  RunResult result =
      runProgram(dir, "1\n123456\n7\n0\na\xF0\x9F\x98\x80 5 x 1 2\n1\n0\n0\n", utf8Locale());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), "a?\t5\tx\t1\t2\n\n");
}

// A character that reaches the program in two writes, its first bytes
// read before the rest is written, is one character in the roster.
TEST(Utf8Locale, CharacterSplitAcrossTwoWritesArrivesWhole) {
  WorkDir dir;
  StepRun run(dir, utf8Locale());
  run.type("1\n123456\n7\n0\n");
  ASSERT_TRUE(run.waitFor(utf8("请输入姓名：")));
  const std::string wang = "\xE7\x8E\x8B";  // 王 in UTF-8
  run.type(wang.substr(0, 2));
  ASSERT_TRUE(run.waitUntilRead());
  run.type(wang.substr(2) + " 5 x 1 2\n1\n0\n0\n");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(dir.roster(), "王\t5\tx\t1\t2\n\n");
}

}  // namespace
}  // namespace qingwu::test
