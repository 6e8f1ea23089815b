// Guided mode at a real terminal (tmux, 80 x 32), in UTF-8 and in GBK: the
// hints at the pauses, the paged table, the first-run hints.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <thread>

#include "terminal/guided_terminal.h"

namespace qingwu::test {
namespace {

// A full page fills the 32 rows: the header in row 0, 30 records in rows 1 to 30 and the prompt in
// row 31. So 41 records make a page of 30 and a page of 11, and a change to the terminal's height
// or the page's frame moves every index below.
TEST_P(GuidedTerminal, FortyOneRowsComeInTwoPagesUnderTheirHeader) {
  dir_.writeRoster(numberedRoster(41));
  startGuided();
  loginAsTeacher();
  answer("1", "第1/2页：Enter 下一页，b 上一页，q 结束");
  std::vector<std::string> page = rows();
  ASSERT_EQ(page.size(), 32u) << tmux_->screen();
  EXPECT_EQ(page[0].rfind("·序号·", 0), 0u) << page[0];
  // The space after the name keeps 学生1 from matching 学生10 to 学生19, which are on the same page.
  EXPECT_NE(page[1].find("学生1 "), std::string::npos) << page[1];
  EXPECT_NE(page[30].find("学生30"), std::string::npos) << page[30];
  expectNoRowWider();

  // b on the first page shows the first page again: Enter then goes on to
  // the second.
  answer("b", "第1/2页");
  // Searching backwards from position 0 can match only at the start of the line, so anything but
  // npos means that the line begins with row number 1.
  EXPECT_NE(lineWith(tmux_->screen(), "学生1 ").rfind("   1      学生1", 0), std::string::npos);
  answer("", "第2/2页");
  page = rows();
  EXPECT_EQ(page[0].rfind("·序号·", 0), 0u) << page[0];
  EXPECT_EQ(page[1].rfind("   31     学生31", 0), 0u) << page[1];
  EXPECT_NE(page[11].find("学生41"), std::string::npos) << page[11];
  // The last page is not padded: the header, 11 records and the prompt make 13 rows.
  EXPECT_EQ(page.size(), 13u) << tmux_->screen();

  // Here b really goes back, from page 2 to page 1, and q then leaves from a page that is not the
  // last.
  answer("b", "第1/2页");
  EXPECT_NE(lineWith(tmux_->screen(), "学生1 ").rfind("   1      学生1", 0), std::string::npos);
  answer("q", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  // Paging only reads, so the GBK file must come back byte for byte.
  EXPECT_EQ(readFile(dir_.rosterPath()), numberedRoster(41));
}

// 31 records are the fewest that need a second page, as one page takes 30. Enter there has no next
// page to show and returns to the menu.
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
  // The word that page prompts carry must be missing: a table of one page offers no paging keys,
  // only Enter.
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
  // Any key but 0 keeps the record, so 1 deletes nothing, and the comparison with kRoster at the
  // end proves it.
  answer("1", "是否继续查找 0.继续 1.放弃  （按 0 继续查找，按其他键结束）");
  expectNoRowWider();
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
}

TEST_P(GuidedTerminal, InsertSaysItsAnswersWithinEightyColumns) {
  startGuided();
  loginAsTeacher();
  answer("7", "3.返回");
  const std::string screen = tmux_->screen();
  // The question and its last choice must stand on the same screen line, which a wrapped question
  // would break.
  EXPECT_NE(lineWith(screen, "是否清空原来数据").find("3.返回"), std::string::npos) << screen;
  EXPECT_NE(screen.find("（按 0 清空后输入新记录，按 1 在原有记录前增加，按其他键返回）"), std::string::npos)
      << screen;
  expectNoRowWider();
  // 3 is one of the "other keys" of the hint: it leaves without clearing or adding, so the roster
  // stays as it was.
  answer("3", "0.退出登陆");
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
  // Empty settings put no password into the script. The hint must be there before any key is
  // typed, as startGuided has already waited for the first menu.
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
  // The number shown is the record's place in the roster, not among the matches: 张小明 is the second
  // match but the fourth record.
  EXPECT_EQ(lineWith(tmux_->screen(), "张小明").rfind("   4      张小明", 0), 0u);
  answer("0", "0.返回");
  answer("2", "请输入要查找的学号：");
  // None of the four numbers contains 99. The message repeats what was typed, and 0 then goes back
  // to the choice of search, so the next search can be by name.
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
  // A refused answer asks for the same field again and keeps the earlier ones, so the next line
  // answers the name once more, not the number.
  answer("王 五", "姓名「王 五」含有空白，请重新输入");
  answer("王五", "请输入学号：");
  answer("12a", "学号「12a」不是整数，请重新输入");
  answer("5005", "请输入性别：");
  answer("女", "请输入宿舍号：");
  answer("4", "请输入出生日期：");
  answer("2008-02-30", "出生日期「2008-02-30」不是日期，请重新输入");
  // Dates are brought to eight digits with the day padded: 2008年11月3日 becomes 20081103, in the
  // summary and later in the file.
  answer("2008年11月3日", "这条记录将保存为：姓名：王五 学号：5005 性别：女 宿舍号：4 出生日期：20081103");
  answer("0", "（按 Enter 继续）");
  answer("", "请选择插入位置：（输入 1 到 4 的行号）");
  // With three records the valid rows are 1 to 4, where 4 means after the last. 12 is beyond that
  // and is brought down to 4 instead of being refused.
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

TEST_P(GuidedTerminal, ManyMatchesComeInPagesUnderTheSearchHeader) {
  dir_.writeRoster(numberedRoster(41));
  startGuided();
  loginAsTeacher();
  answer("3", "0.返回");
  answer("1", "请输入要查找的姓名：");
  answer("学生", "第1/2页：Enter 下一页，b 上一页，q 结束");
  std::vector<std::string> page = rows();
  ASSERT_EQ(page.size(), 32u) << tmux_->screen();
  EXPECT_EQ(page[0].rfind("·序号· ·姓名· ·学号·      ·性别·", 0), 0u) << page[0];
  EXPECT_EQ(page[30].rfind("   30     学生30", 0), 0u) << page[30];
  answer("", "第2/2页");
  EXPECT_EQ(rows()[1].rfind("   31     学生31", 0), 0u) << tmux_->screen();
  // Unlike the table of menu 1, Enter on the last page leads to the question whether to search on,
  // and the last matches stay on the screen above it.
  answer("", "（按 0 继续查找，按其他键结束）");
  EXPECT_NE(tmux_->screen().find("学生41"), std::string::npos) << tmux_->screen();
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

// A file name as the locale writes it: UTF-8, or GBK in the GBK locale.
std::string fileName(TerminalCharset charset, const std::string& utf8) {
  // A file name is plain bytes to the system, so in the GBK locale it must be stored as GBK for
  // the program to read and complete it as the same characters.
  return charset == TerminalCharset::kUtf8 ? utf8 : gbk(utf8);
}

TEST_P(GuidedTerminal, EightImportsAClassListWhoseNameTabCompletes) {
  dir_.writeRoster("");
  // Only the name follows the locale. The contents are UTF-8 in both runs, so the GBK run also
  // covers a list whose encoding differs from the terminal's.
  std::ofstream(dir_.path() + "/" + fileName(GetParam(), "新生名单.csv"))
      << "姓名,学号,性别,宿舍号,出生日期\n王五,5005,女,4,2008-11-03\n赵六,6006,男,5,2008/1/2\n";
  startGuided();
  answer("1", "请输入密码：");
  // The login is typed out here because the hint for an empty roster is what has to be waited for.
  answer("123456", "名册里还没有记录：按 8 导入班级名单");
  EXPECT_NE(tmux_->screen().find("8.导入名单"), std::string::npos);
  EXPECT_NE(tmux_->screen().find("9.导出名单"), std::string::npos);
  expectNoRowWider();
  answer("8", "（按 Tab 补全，直接按 Enter 返回）：");
  tmux_->type("新");
  tmux_->press("Tab");
  // Waiting for the prompt together with the whole name shows that Tab filled in the input line.
  // The empty answer after it only presses Enter on that name.
  ASSERT_TRUE(tmux_->waitFor("返回）：新生名单.csv")) << tmux_->screen();
  answer("", "可以导入2条记录");
  // The dry run has counted the records but must not have written: the file stays empty until 0 is
  // answered.
  EXPECT_EQ(readFile(dir_.rosterPath()), "");
  answer("0", "已导入2条记录");
  answer("", "0.退出登陆");
  EXPECT_EQ(tmux_->screen().find("名册里还没有记录"), std::string::npos);
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()),
            gbk("王五\t5005\t女\t4\t20081103\n\n赵六\t6006\t男\t5\t20080102\n\n"));
}

TEST_P(GuidedTerminal, NineExportsAfterAskingItsKindAndWhetherToWrite) {
  const std::string name = dir_.path() + "/" + fileName(GetParam(), "三班.csv");
  // The old file gives Tab something to complete and makes the program ask before it overwrites.
  std::ofstream(name) << "old";
  startGuided();
  loginAsTeacher();
  answer("9", "（按 0 或 1，按其他键返回）");
  answer("1", "直接按 Enter 用「名册.csv」）：");
  tmux_->type("三");
  tmux_->press("Tab");
  ASSERT_TRUE(tmux_->waitFor("）：三班.csv")) << tmux_->screen();
  answer("", "「三班.csv」已经存在，要覆盖它吗？0.覆盖 1.不覆盖（按 0 覆盖，按其他键返回）");
  expectNoRowWider();
  answer("0", "已导出3条记录");
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  const std::string csv = readFile(name);
  // The export starts with a UTF-8 byte order mark and is UTF-8 in the GBK run too. Finding it at
  // position 0 also shows that "old" was replaced, not added to.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF姓名,学号", 0), 0u) << csv;
  EXPECT_NE(csv.find("欧阳明日,3003,女,12,20041231"), std::string::npos) << csv;
}

TEST_P(GuidedTerminal, CombinesWithTheKiosksProtections) {
  startGuided("QINGWU_TEACHER_PASSWORD=123456", "--kiosk --idle 3");
  loginAsTeacher();
  answer("8", "（按 Tab 补全，直接按 Enter 返回）：");
  // At the line editor too, no key ends or stops the program.
  for (const char* key : {"C-c", "C-\\", "C-z"}) tmux_->press(key);
  // Long enough for a signal to take effect, yet well under the idle limit of 3 seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Signal 0 is not delivered; it only asks whether the process exists. A stopped process would
  // pass as well, so it is the answer to Ctrl-D below that rules out a stop.
  EXPECT_EQ(::kill(programPid(), 0), 0);
  EXPECT_EQ(tmux_->screen().find("status="), std::string::npos) << tmux_->screen();
  // Ctrl-D at the empty name goes back to the menu, not out of the program.
  tmux_->press("C-d");
  ASSERT_TRUE(tmux_->waitFor("0.退出登陆")) << tmux_->screen();
  EXPECT_EQ(::kill(programPid(), 0), 0);
  // A teacher who walks away from the file name is logged out.
  answer("8", "（按 Tab 补全，直接按 Enter 返回）：");
  ASSERT_TRUE(tmux_->waitFor("长时间没有操作，已退出登录")) << tmux_->screen();
  // The idle limit has led back to the first menu, where the kiosk asks for the teacher's password
  // before it ends.
  answer("0", "请输入教师密码：");
  answer("123456", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
}

// Menu 8 reads the list once, at a terminal and at the kiosk: a FIFO in
// the list's place is refused at once; a file swapped for another between
// the dry run and the answer brings in the rows that were checked; the
// wait for a roster another holds gives way to Enter, and at the kiosk to
// the idle limit too.
class EightReadsOnce : public GuidedTerminal {
 protected:
  // One session visits menu 8 three times: a FIFO, a list swapped during the question, and a list
  // met by a locked roster. The steps build on each other, as the second leaves two more records
  // and a different list.csv for the third.
  void importTwice(bool kiosk) {
    const std::string checked = "姓名,学号,性别,宿舍号,出生日期\n王五,5005,女,4,2008-11-03\n"
                                "赵六,6006,男,5,2008/1/2\n";
    std::ofstream(dir_.path() + "/list.csv") << checked;
    std::ofstream(dir_.path() + "/other.csv") << "姓名,学号,性别,宿舍号,出生日期\n孙七,7007,男,6,2008-1-1\n";
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang, which the
    // time limit below would show.
    ASSERT_EQ(::mkfifo((dir_.path() + "/fifo.csv").c_str(), 0644), 0);
    startGuided("QINGWU_TEACHER_PASSWORD=123456", kiosk ? "--kiosk --idle 3" : "");
    loginAsTeacher();

    answer("8", "（按 Tab 补全，直接按 Enter 返回）：");
    const auto asked = std::chrono::steady_clock::now();
    answer("fifo.csv", "fifo.csv: 不是普通文件");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3)) << "at once";
    ASSERT_TRUE(tmux_->waitFor("没有导入任何记录")) << tmux_->screen();
    answer("", "0.退出登陆");

    answer("8", "（按 Tab 补全，直接按 Enter 返回）：");
    answer("list.csv", "可以导入2条记录（没有写入）");
    ASSERT_TRUE(tmux_->waitFor("（按 0 或 1 导入，按其他键不导入）")) << tmux_->screen();
    // The rename puts the list of one record in the place of the checked list of two. Importing 2
    // records, without 孙七, shows that the rows came from the first reading.
    std::filesystem::rename(dir_.path() + "/other.csv", dir_.path() + "/list.csv");
    answer("0", "已导入2条记录");
    answer("", "0.退出登陆");
    EXPECT_EQ(readFile(dir_.rosterPath()),
              kRoster + gbk("王五\t5005\t女\t4\t20081103\n\n赵六\t6006\t男\t5\t20080102\n\n"));

    // Another session holds the roster: the import waits, and is given up.
    const int lock = ::open((dir_.path() + "/.Student.txt.lock").c_str(), O_RDWR | O_CREAT, 0660);
    ASSERT_GE(lock, 0);
    // The lock belongs to this open of the file, so it shuts out the program until the descriptor
    // is closed.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    answer("8", "（按 Tab 补全，直接按 Enter 返回）：");
    // The dry run answers although the roster is locked. It counts 1 because a new visit reads
    // list.csv afresh, now with 孙七 alone.
    answer("list.csv", "可以导入1条记录（没有写入）");
    answer("1", "（按 Enter 放弃）");
    if (kiosk) {
      const auto waiting = std::chrono::steady_clock::now();
      ASSERT_TRUE(tmux_->waitFor("长时间没有操作，已退出登录")) << tmux_->screen();
      // No key is pressed, so the idle limit of 3 seconds must end the wait; 6 seconds leave room
      // for a slow machine.
      EXPECT_LT(std::chrono::steady_clock::now() - waiting, std::chrono::seconds(6));
    } else {
      answer("", "没有导入任何记录");
      EXPECT_NE(tmux_->screen().find("没有等待，名册没有改动"), std::string::npos) << tmux_->screen();
      answer("", "0.退出登陆");
    }
    ::close(lock);
    // The lock is free again by now, and 孙七 must still be absent: an import given up is not made
    // up for later.
    EXPECT_EQ(readFile(dir_.rosterPath()),
              kRoster + gbk("王五\t5005\t女\t4\t20081103\n\n赵六\t6006\t男\t5\t20080102\n\n"));
    // The two runs end in different menus: the kiosk has logged the teacher out and wants the
    // password, while the terminal is still in the teacher's menu and needs 0 twice.
    if (kiosk) {
      answer("0", "请输入教师密码：");
      answer("123456", "status=0");
    } else {
      answer("0", "请选择:");
      answer("0", "status=0");
    }
  }
};

TEST_P(EightReadsOnce, AtATerminal) { importTwice(false); }
TEST_P(EightReadsOnce, AtTheKiosk) { importTwice(true); }

// Tests of a derived fixture form a suite of their own, so the instantiation of GuidedTerminal
// does not cover them, and without this one they would not run.
INSTANTIATE_TEST_SUITE_P(Charsets, EightReadsOnce,
                         testing::Values(TerminalCharset::kUtf8, TerminalCharset::kGbk),
                         charsetName);

// Each test runs once per charset, with Utf8 or Gbk at the end of its name. The Gbk runs are
// skipped where luit or the compiled locale is missing.
INSTANTIATE_TEST_SUITE_P(Charsets, GuidedTerminal,
                         testing::Values(TerminalCharset::kUtf8, TerminalCharset::kGbk),
                         charsetName);

}  // namespace
}  // namespace qingwu::test
