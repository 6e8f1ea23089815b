// Guided mode at a real terminal (tmux, 80 x 32), in UTF-8 and in GBK: the
// hints at the pauses, the paged table, the first-run hints.

#include <clocale>
#include <cwchar>

#include "terminal/guided_terminal.h"

namespace qingwu::test {
namespace {

TEST_P(GuidedTerminal, FortyOneRowsComeInTwoPagesUnderTheirHeader) {
  dir_.writeRoster(numberedRoster(41));
  startGuided();
  loginAsTeacher();
  answer("1", "第1/2页：Enter 下一页，b 上一页，q 结束");
  std::vector<std::string> page = rows();
  ASSERT_EQ(page.size(), 32u) << tmux_->screen();
  EXPECT_EQ(page[0].rfind("·序号·", 0), 0u) << page[0];
  EXPECT_NE(page[1].find("学生1 "), std::string::npos) << page[1];
  EXPECT_NE(page[30].find("学生30"), std::string::npos) << page[30];
  expectNoRowWider();

  answer("", "第2/2页");
  page = rows();
  EXPECT_EQ(page[0].rfind("·序号·", 0), 0u) << page[0];
  EXPECT_EQ(page[1].rfind("   31     学生31", 0), 0u) << page[1];
  EXPECT_NE(page[11].find("学生41"), std::string::npos) << page[11];
  EXPECT_EQ(page.size(), 13u) << tmux_->screen();

  answer("b", "第1/2页");
  EXPECT_NE(lineWith(tmux_->screen(), "学生1 ").rfind("   1      学生1", 0), std::string::npos);
  answer("q", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), numberedRoster(41));
}

TEST_P(GuidedTerminal, EnterOnTheLastPageEndsTheTable) {
  dir_.writeRoster(numberedRoster(31));
  startGuided();
  loginAsTeacher();
  answer("1", "第1/2页");
  answer("", "第2/2页");
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_P(GuidedTerminal, ATableThatFitsSaysItWaitsForEnter) {
  startGuided();
  loginAsTeacher();
  answer("1", "（按 Enter 继续）");
  EXPECT_EQ(tmux_->screen().find("页："), std::string::npos);
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_P(GuidedTerminal, YesNoQuestionsSayTheirKeys) {
  startGuided();
  loginAsTeacher();
  answer("4", "0.返回");
  answer("1", "请输入要查找的姓名：");
  answer("张三", "是否删除这条数据 0.是 1.否（按 0 删除，按其他键保留）");
  answer("1", "是否继续查找 0.继续 1.放弃  （按 0 继续查找，按其他键结束）");
  expectNoRowWider();
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
}

TEST_P(GuidedTerminal, TheStudentsCardSaysItWaitsForEnter) {
  startGuided();
  answer("2", "请输入学号：");
  answer("1001", "请输入名字：");
  answer("张三", "（按 Enter 继续）");
  EXPECT_NE(tmux_->screen().find("姓名：张三 学号：1001"), std::string::npos);
  answer("", "请选择:");
  answer("0", "status=0");
}

TEST_P(GuidedTerminal, WithoutAPasswordTheLoginSaysHowToSetOne) {
  startGuided("");
  EXPECT_NE(tmux_->screen().find("qingwu --set-password"), std::string::npos) << tmux_->screen();
  expectNoRowWider();
  answer("0", "status=0");
}

TEST_P(GuidedTerminal, PartOfANameFindsEveryHolderAndNoMatchSaysWhatWasLookedFor) {
  dir_.writeRoster(kRoster + gbk("张小明\t4004\t男\t1\t20060606\n\n"));
  startGuided();
  loginAsTeacher();
  answer("3", "0.返回");
  answer("1", "请输入要查找的姓名：");
  answer("张", "（按 0 继续查找，按其他键结束）");
  EXPECT_EQ(lineWith(tmux_->screen(), "张三").rfind("   1      张三", 0), 0u) << tmux_->screen();
  EXPECT_EQ(lineWith(tmux_->screen(), "张小明").rfind("   4      张小明", 0), 0u);
  answer("0", "0.返回");
  answer("2", "请输入要查找的学号：");
  answer("99", "没有学号含「99」的学生");
  answer("0", "0.返回");
  answer("1", "请输入要查找的姓名：");
  answer("王", "没有姓名含「王」的学生");
  expectNoRowWider();
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_P(GuidedTerminal, AnswersAreCheckedWhereTheyAreTyped) {
  startGuided();
  loginAsTeacher();
  answer("2", "请输入姓名：");
  answer("王 五", "姓名「王 五」含有空白，请重新输入");
  answer("王五", "请输入学号：");
  answer("12a", "学号「12a」不是整数，请重新输入");
  answer("5005", "请输入性别：");
  answer("女", "请输入宿舍号：");
  answer("4", "请输入出生日期：");
  answer("2008-02-30", "出生日期「2008-02-30」不是日期，请重新输入");
  answer("2008年11月3日", "这条记录将保存为：姓名：王五 学号：5005 性别：女 宿舍号：4 出生日期：20081103");
  answer("0", "（按 Enter 继续）");
  answer("", "请选择插入位置：（输入 1 到 4 的行号）");
  answer("12", "名册只有3条记录，第12行在最后之后：这条记录放在最后（第4行）");
  EXPECT_NE(lineWith(tmux_->screen(), "   4      王五").find("20081103"), std::string::npos)
      << tmux_->screen();
  expectNoRowWider();
  answer("", "请问是要继续么？");
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster + gbk("王五\t5005\t女\t4\t20081103\n\n"));
}

INSTANTIATE_TEST_SUITE_P(Charsets, GuidedTerminal,
                         testing::Values(TerminalCharset::kUtf8, TerminalCharset::kGbk),
                         charsetName);

}  // namespace
}  // namespace qingwu::test
