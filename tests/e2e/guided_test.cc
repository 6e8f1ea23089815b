// Guided mode (--guided, QINGWU_GUIDED=1) through a pipe: every pause and
// every yes/no question says its keys, and without it every byte stays.

#include <gtest/gtest.h>

#include "e2e/screens.h"
#include "e2e/session_case.h"

namespace qingwu::test {
namespace {

const std::string kZhang = "张三\t12\t男\t3\t-5\n\n";
const std::string kZhangRow = recordRow("张三", 12, "男", 3, -5);
const std::string kPauseHint = "（按 Enter 继续）";

RunOptions guided(RunOptions options = {}) {
  options.args.push_back("--guided");
  return options;
}

class GuidedSession : public testing::TestWithParam<SessionCase> {};

TEST_P(GuidedSession, ByOption) { expectSession(GetParam(), guided()); }

TEST_P(GuidedSession, ByEnvironment) {
  RunOptions options;
  options.environment.push_back({"QINGWU_GUIDED", "1"});
  expectSession(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, GuidedSession,
    testing::Values(
        SessionCase{"TableSaysItWaitsForEnter", kZhang, "1\n123456\n1\n\n0\n0\n",
                    teacherLogin() + tableHeader() + numberedRow(1, kZhangRow) + kPauseHint +
                        menuPass() + quitByZero(),
                    kZhang, 0},
        SessionCase{"DeleteAndSearchAgainSayTheirKeys", kZhang, "1\n123456\n4\n1\n张三\n1\n1\n0\n0\n",
                    teacherLogin() + "选择查找方式：\t1.姓名\t 2.学号\t  0.返回" +
                        "请输入要查找的姓名：" + searchHeader() + numberedRow(0, kZhangRow) +
                        "是否删除这条数据 0.是 1.否（按 0 删除，按其他键保留）" + kSeparator55 +
                        "是否继续查找 0.继续 1.放弃  （按 0 继续查找，按其他键结束）" +
                        menuPass() + quitByZero(),
                    kZhang, 0},
        SessionCase{"InsertSaysItsThreeAnswers", kZhang, "1\n123456\n7\n3\n0\n0\n",
                    teacherLogin() + "是否清空原来数据 0.是的\t1.否，增加信息\t\t3.返回 " +
                        "（按 0 清空后输入新记录，按 1 在原有记录前增加，按其他键返回）" +
                        menuPass() + quitByZero(),
                    kZhang, 0},
        SessionCase{"StudentNotFoundSaysItWaitsForEnter", kZhang, "2\n13\n张三\n\n0\n",
                    loginScreen() + "\n\n请输入学号：请输入名字：查无此人，本系统不认识你！" +
                        kPauseHint + quitByZero(),
                    kZhang, 0}),
    caseName);

TEST(Guided, LoginWithoutAPasswordSaysHowToSetOne) {
  WorkDir dir;
  RunOptions options = guided();
  options.password = std::nullopt;
  const std::string hint =
      "还没有设置教师密码：退出后在终端里运行 qingwu --set-password 设置，再选 1 登录\n";
  const std::string screen = kClear + loginScreen().substr(kClear.size(), loginScreen().size() -
                                                                          kClear.size() - 7) +
                             hint + "请选择:";
  RunResult result = runProgram(dir, "1\n\n0\n", options);
  EXPECT_EQ(result.out, screen + "教师登录尚未开放：请先运行 qingwu --set-password 设置教师密码\n" +
                            kPauseHint + screen + "请按任意键退出");
  EXPECT_EQ(result.status, 0);
}

TEST(Guided, AnyOtherSettingOfTheVariableLeavesTheScreensAsTheyAre) {
  for (const char* setting : {"0", "", "yes", "2"}) {
    WorkDir dir;
    dir.writeRoster(kZhang);
    RunOptions options;
    options.environment.push_back({"QINGWU_GUIDED", setting});
    RunResult result = runProgram(dir, "1\n123456\n1\n\n0\n0\n", options);
    EXPECT_EQ(result.out, teacherLogin() + tableHeader() + numberedRow(1, kZhangRow) +
                              menuPass() + quitByZero())
        << setting;
  }
}

TEST(Guided, IsAnOptionOfTheLoginScreensAlone) {
  for (const char* task : {"--export", "--set-password"}) {
    WorkDir dir;
    RunOptions options = guided();
    options.args.push_back(task);
    RunResult result = runProgram(dir, "", options);
    EXPECT_EQ(result.err, "qingwu: 未知选项 --guided\n请用 qingwu --help 查看用法\n") << task;
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(dir.roster());
  }
}

}  // namespace
}  // namespace qingwu::test
