// Guided mode (--guided, QINGWU_GUIDED=1) through a pipe: every pause and
// every yes/no question says its keys, and without it every byte stays.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "e2e/screens.h"
#include "e2e/session_case.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

// The saved form of one record: tabs between the fields and a blank line after it. Cases that
// change nothing give it as the roster both before and after, so a single rewritten byte fails
// them.
const std::string kZhang = "张三\t12\t男\t3\t-5\n\n";
const std::string kZhangRow = recordRow("张三", 12, "男", 3, -5);
const std::string kPauseHint = "（按 Enter 继续）";

// Works on its own copy of the options. Whatever a caller pushes onto the result afterwards stands
// behind `--guided` on the command line.
RunOptions guided(RunOptions options = {}) {
  options.args.push_back("--guided");
  return options;
}

// The anchor withOffice searches for. It includes the 28 blanks of indentation, so the insertion
// falls at the start of the menu line and not between its blanks and its text.
const std::string kLogOut = std::string(28, ' ') + "0.退出登陆";
const std::string kOfficeLines = std::string(28, ' ') + "8.导入名单" + std::string(10, ' ') + "\n" +
                                 std::string(28, ' ') + "9.导出名单" + std::string(10, ' ') + "\n";

// The screens with the guided menu, whose 8 and 9 stand before 0.
std::string withOffice(std::string screen) {
  // Handles a screen that shows the menu several times. After an insertion the anchor has moved
  // right by kOfficeLines.size(), so the step passes both the new lines and the anchor; a smaller
  // step would find the same anchor again and insert without end.
  for (size_t at = 0; (at = screen.find(kLogOut, at)) != std::string::npos;
       at += kOfficeLines.size() + kLogOut.size()) {
    screen.insert(at, kOfficeLines);
  }
  return screen;
}

// Runs each case twice, once with the option and once with the variable, against one expected
// screen, so the two ways of turning guided mode on cannot drift apart. The cases are written with
// the plain menu helpers, and guidedCase adds the two extra menu lines.
class GuidedSession : public testing::TestWithParam<SessionCase> {
 protected:
  SessionCase guidedCase() const {
    SessionCase c = GetParam();
    c.screen = withOffice(c.screen);
    return c;
  }
};

TEST_P(GuidedSession, ByOption) { expectSession(guidedCase(), guided()); }

// No `--guided` is passed here: the variable alone has to bring up the hints and the longer menu.
TEST_P(GuidedSession, ByEnvironment) {
  RunOptions options;
  options.environment.push_back({"QINGWU_GUIDED", "1"});
  expectSession(guidedCase(), options);
}

// The keys of the first case read: 1 and the password log in, 1 shows the table, the empty line
// answers the pause, 0 logs out and 0 quits. A hint sits directly behind the text that waits, so a
// hint printed early or twice breaks the comparison.
INSTANTIATE_TEST_SUITE_P(
    Hints, GuidedSession,
    testing::Values(
        SessionCase{"TableSaysItWaitsForEnter", kZhang, "1\n123456\n1\n\n0\n0\n",
                    teacherLogin() + tableHeader() + numberedRow(1, kZhangRow) + kPauseHint +
                        menuPass() + quitByZero(),
                    kZhang, 0},
        SessionCase{"DeleteAndSearchAgainSayTheirKeys", kZhang, "1\n123456\n4\n1\n张三\n1\n1\n0\n0\n",
                    teacherLogin() + "选择查找方式：\t1.姓名\t 2.学号\t  0.返回" +
                        "请输入要查找的姓名：" + searchHeader() + numberedRow(1, kZhangRow) +
                        "是否删除这条数据 0.是 1.否（按 0 删除，按其他键保留）" + kSeparator55 +
                        "是否继续查找 0.继续 1.放弃  （按 0 继续查找，按其他键结束）" +
                        menuPass() + quitByZero(),
                    kZhang, 0},
        SessionCase{"InsertSaysItsThreeAnswers", kZhang, "1\n123456\n7\n3\n0\n0\n",
                    teacherLogin() + "（按 0 清空后输入新记录，按 1 在原有记录前增加，按其他键返回）\n" +
                        "是否清空原来数据 0.是的\t1.否，增加信息\t\t3.返回 " +
                        menuPass() + quitByZero(),
                    kZhang, 0},
        SessionCase{"StudentNotFoundSaysItWaitsForEnter", kZhang, "2\n13\n张三\n\n0\n",
                    loginScreen() + "\n\n请输入学号：请输入名字：查无此人，本系统不认识你！" +
                        kPauseHint + quitByZero(),
                    kZhang, 0}),
    caseName);

// Chosen so that parts match some records and not others: 张 is in the first and third names, 012
// is in 1012 and 2012 but not in 3001, and 99 is in no number.
const std::string kThree = "张三\t1012\t男\t3\t-5\n\n李四\t2012\t女\t2\t20000101\n\n"
                          "张小明\t3001\t男\t1\t1\n\n";
const std::string kZhangSan = recordRow("张三", 1012, "男", 3, -5);
const std::string kLiSi = recordRow("李四", 2012, "女", 2, 20000101);
const std::string kZhangXiaoming = recordRow("张小明", 3001, "男", 1, 1);
const std::string kMethod = "选择查找方式：\t1.姓名\t 2.学号\t  0.返回";
const std::string kAgain = "是否继续查找 0.继续 1.放弃  （按 0 继续查找，按其他键结束）";

// Rows carry their place in the roster, not a count of the matches: 张 shows rows 1 and 3. In the
// deleting case 0 removes row 1, 李四 moves up to 1, and 张小明 is therefore offered as row 2 and kept
// by the answer 1.
INSTANTIATE_TEST_SUITE_P(
    Search, GuidedSession,
    testing::Values(
        SessionCase{"PartOfANameFindsEveryHolderByItsRow", kThree,
                    "1\n123456\n3\n1\n张\n1\n0\n0\n",
                    teacherLogin() + kMethod + "请输入要查找的姓名：" + searchHeader() +
                        numberedRow(1, kZhangSan) + numberedRow(3, kZhangXiaoming) +
                        kSeparator55 + kAgain + menuPass() + quitByZero(),
                    kThree, 0},
        SessionCase{"PartOfANumberFindsEveryHolder", kThree, "1\n123456\n3\n2\n012\n1\n0\n0\n",
                    teacherLogin() + kMethod + "请输入要查找的学号：" + searchHeader() +
                        numberedRow(1, kZhangSan) + numberedRow(2, kLiSi) + kSeparator55 +
                        kAgain + menuPass() + quitByZero(),
                    kThree, 0},
        SessionCase{"NoMatchSaysWhatWasLookedFor", kThree,
                    "1\n123456\n3\n1\n王\n0\n2\n99\n1\n0\n0\n",
                    teacherLogin() + kMethod + "请输入要查找的姓名：" + searchHeader() +
                        kSeparator55 + "没有姓名含「王」的学生\n" + kAgain + kMethod +
                        "请输入要查找的学号：" + searchHeader() + kSeparator55 +
                        "没有学号含「99」的学生\n" + kAgain + menuPass() + quitByZero(),
                    kThree, 0},
        // 啊啊 is B0A1 B0A1 in GBK and “ is A1B0: bytes in the middle of
        // the name, and no character of it.
        SessionCase{"APartIsFoundOnlyAtACharacter", "啊啊\t1\t男\t1\t1\n\n",
                    "1\n123456\n3\n1\n“\n1\n0\n0\n",
                    teacherLogin() + kMethod + "请输入要查找的姓名：" + searchHeader() +
                        kSeparator55 + "没有姓名含「“」的学生\n" + kAgain + menuPass() + quitByZero(),
                    "啊啊\t1\t男\t1\t1\n\n", 0},
        SessionCase{"DeletedRowsMoveTheRowsAfterThemUp", kThree,
                    "1\n123456\n4\n1\n张\n0\n1\n1\n0\n0\n",
                    teacherLogin() + kMethod + "请输入要查找的姓名：" + searchHeader() +
                        numberedRow(1, kZhangSan) + "是否删除这条数据 0.是 1.否（按 0 删除，按其他键保留）" +
                        numberedRow(2, kZhangXiaoming) +
                        "是否删除这条数据 0.是 1.否（按 0 删除，按其他键保留）" + kSeparator55 +
                        kAgain + menuPass() + quitByZero(),
                    "李四\t2012\t女\t2\t20000101\n\n张小明\t3001\t男\t1\t1\n\n", 0}),
    caseName);

// A session whose screen holds `said`, in order, and whose roster is then
// `after`.
void expectSaid(const std::string& before, const std::string& input,
                const std::vector<std::string>& said, const std::string& after) {
  WorkDir dir;
  dir.writeRoster(before);
  RunResult result = runProgram(dir, input, guided());
  // Where the next search starts. It moves past each text found, so the texts must come in the
  // given order and cannot overlap, though other output may stand between them.
  size_t at = 0;
  for (const std::string& text : said) {
    const size_t found = result.out.find(text, at);
    // An expectation and not an assertion: after a missing text the position stays put, and the
    // later texts and the roster are still checked.
    EXPECT_NE(found, std::string::npos) << text << "\n" << result.out.substr(at);
    if (found != std::string::npos) at = found + text.size();
  }
  EXPECT_EQ(dir.roster(), after);
  EXPECT_EQ(result.status, 0);
}

// Each refused answer is followed by another for the same field, so the fields before it are not
// typed again. The values are saved in normal form: -0012 becomes -12 and 2008年11月3日 becomes
// 20081103. Answer 1 at menu 7 puts the record before 张三.
TEST(GuidedAnswers, AWrongAnswerIsAskedAgainWithItsReason) {
  expectSaid(kZhang,
             "1\n123456\n7\n1\n张 三\n王五\n12a\n99999999999\n-0012\n女\n3\n"
             "2008-13-01\n2008/2/30\n2008年11月3日\n0\n1\n0\n0\n",
             {"请输入姓名：姓名「张 三」含有空白，请重新输入\n请输入姓名：请输入学号：",
              "学号「12a」不是整数，请重新输入\n请输入学号：",
              "学号「99999999999」超出范围（最大 2147483647），请重新输入\n请输入学号：请输入性别：",
              "请输入出生日期：出生日期「2008-13-01」不是日期，请重新输入\n",
              "请输入出生日期：出生日期「2008/2/30」不是日期，请重新输入\n请输入出生日期：",
              "这条记录将保存为：姓名：王五 学号：-12 性别：女 宿舍号：3 出生日期：20081103\n"
              "保存这条记录吗？0.保存 1.重新输入（按 0 保存，按其他键重新输入）"},
             "王五\t-12\t女\t3\t20081103\n\n" + kZhang);
}

// The answer 1 to the question about saving drops 王五 and starts again at the name, so 王六 alone
// reaches the file. The blank typed after 王五 is gone from the summary, whereas a blank inside a
// name is refused. 2009/1/2 is padded to 20090102.
TEST(GuidedAnswers, TheRecordIsTypedAgainWhenItIsNotKept) {
  expectSaid("",
             "1\n123456\n7\n0\n王五 \n5\n女\n1\n2008-11-03\n1\n"
             "王六\n6\n男\n2\n2009/1/2\n0\n1\n0\n0\n",
             {"这条记录将保存为：姓名：王五 学号：5 性别：女 宿舍号：1 出生日期：20081103\n",
              "（按 0 保存，按其他键重新输入）\n请输入姓名：",
              "这条记录将保存为：姓名：王六 学号：6 性别：男 宿舍号：2 出生日期：20090102\n"},
             "王六\t6\t男\t2\t20090102\n\n");
}

// Builds records R1 to R`count` in saved form, with the student number equal to the row, so a
// record's place can be read from its content. A count of 0 gives an empty roster.
std::string numbered(int count) {
  std::string roster;
  for (int i = 1; i <= count; ++i) {
    roster += "R" + std::to_string(i) + "\t" + std::to_string(i) + "\t男\t1\t1\n\n";
  }
  return roster;
}

// Twelve records make 13 the last possible row and 12 a position of two digits; reading a single
// key would take it for row 1. Both x and 0 are refused, each with its own reason, before 12 is
// accepted.
TEST(GuidedAnswers, APositionTakesAnyNumberOfDigits) {
  const std::string before = numbered(12);
  // Cuts the roster where the twelfth record begins and puts the new one there, so R12 becomes row
  // 13.
  const std::string after = before.substr(0, before.find("R12")) + "新\t99\t女\t1\t1\n\nR12\t12\t男\t1\t1\n\n";
  expectSaid(before, "1\n123456\n2\n新\n99\n女\n1\n1\n0\n\nx\n0\n12\n\n1\n0\n0\n",
             {"请选择插入位置：（输入 1 到 13 的行号）行号「x」不是正整数，请重新输入\n",
              "请选择插入位置：（输入 1 到 13 的行号）行号从 1 开始，请重新输入\n",
              "请选择插入位置：（输入 1 到 13 的行号）"},
             after);
}

// The message repeats the position as it was typed, zeros included, but names the real row: one
// record is there, so the new one becomes row 2.
TEST(GuidedAnswers, APositionPastTheEndSaysTheRecordGoesLast) {
  expectSaid(kZhang, "1\n123456\n2\n新\n99\n女\n1\n1\n0\n\n00007\n\n1\n0\n0\n",
             {"名册只有1条记录，第00007行在最后之后：这条记录放在最后（第2行）\n"},
             kZhang + "新\t99\t女\t1\t1\n\n");
}

// 2008 is a leap year, so February 29 is accepted right after February 30 was refused. The edited
// row and the file both hold the date as 20080229.
TEST(GuidedAnswers, TheFieldEditorChecksTheNewValue) {
  expectSaid(kZhang, "1\n123456\n5\n1\n张三\n0\n5\n2008-02-30\n2008-02-29\n1\n1\n0\n0\n",
             {"请输入出生日期：出生日期「2008-02-30」不是日期，请重新输入\n请输入出生日期：",
              recordRow("张三", 12, "男", 3, 20080229)},
             "张三\t12\t男\t3\t20080229\n\n");
}

// The two dates are written in different ways, and kImported holds both as eight digits, so an
// import that copied the text unchanged would fail.
const std::string kNewList = "姓名,学号,性别,宿舍号,出生日期\n王五,5005,女,4,2008-11-03\n"
                            "赵六,6006,男,5,2008/1/2\n";
const std::string kImported = "王五\t5005\t女\t4\t20081103\n\n赵六\t6006\t男\t5\t20080102\n\n";

// Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of the
// statement, so the file is complete before a program is started on it.
void writeFile(const WorkDir& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
}

// No roster is written first, which is what brings up the hint about key 8. The screen is checked
// in two parts: everything up to the end of the first menu, then what follows it.
TEST(GuidedOffice, AnEmptyRosterSaysThatEightBringsInAClassList) {
  WorkDir dir;
  writeFile(dir, "new.csv", kNewList);
  RunResult result = runProgram(dir, "1\n123456\n8\nnew.csv\n0\n\n0\n0\n", guided());
  const std::string menu = withOffice(menuScreen());
  EXPECT_EQ(result.out.substr(0, loginScreen().size() + std::string("请输入密码：").size() + menu.size()),
            loginScreen() + "请输入密码：" + menu);
  // rfind with position 0 can match only at the very start, so the hint has to follow the menu
  // with nothing in between.
  EXPECT_EQ(result.out.substr(loginScreen().size() + std::string("请输入密码：").size() + menu.size()).rfind(
                "名册里还没有记录：按 8 导入班级名单（Excel 表格或 CSV 文件）\n" + kClear +
                    "请输入要导入的名单文件名（按 Tab 补全，直接按 Enter 返回）：检查「new.csv」……\n"
                    "可以导入2条记录（没有写入）\n"
                    "0.加在名册之后 1.取代名册中原有的记录 （按 0 或 1 导入，按其他键不导入）"
                    "已导入2条记录\n" + kPauseHint + menu + kClear,
                0),
            0u)
      << result.out;
  EXPECT_EQ(dir.roster(), kImported);
  EXPECT_EQ(result.status, 0);
}

// Answer 0 appends, 1 replaces, and any other key, here x, leaves the roster alone. The file name
// is typed with a blank before it and must still be found. With a record in the roster, the hint
// for an empty one must not appear.
TEST(GuidedOffice, TheImportGoesAfterTheRosterOrInItsPlaceOrNowhere) {
  struct Case {
    const char* answer;
    std::string after;
  };
  for (const Case& c : {Case{"0", kZhang + kImported}, Case{"1", kImported}, Case{"x", kZhang}}) {
    WorkDir dir;
    dir.writeRoster(kZhang);
    writeFile(dir, "new.csv", kNewList);
    RunResult result =
        runProgram(dir, std::string("1\n123456\n8\n new.csv\n") + c.answer + "\n\n0\n0\n", guided());
    EXPECT_EQ(dir.roster(), c.after) << c.answer;
    EXPECT_EQ(result.out.find("名册里还没有记录"), std::string::npos);
    EXPECT_NE(result.out.find(c.answer[0] == 'x' ? "没有导入任何记录\n" : "已导入2条记录\n"),
              std::string::npos)
        << result.out;
  }
}

TEST(GuidedOffice, AListWithBadRowsIsNotImportedAndSaysWhy) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  writeFile(dir, "bad.csv", "姓名,学号\n王五,五\n");
  // The keys hold no answer to an import question: after the file name comes the Enter for the
  // pause, then 0 and 0. The reason goes to standard error and counts the header as row 1, so the
  // bad record is row 2.
  RunResult result = runProgram(dir, "1\n123456\n8\nbad.csv\n\n0\n0\n", guided());
  EXPECT_NE(result.out.find("检查「bad.csv」……\n没有导入任何记录\n" + kPauseHint), std::string::npos)
      << result.out;
  EXPECT_NE(result.err.find("第2行"), std::string::npos) << result.err;
  EXPECT_EQ(dir.roster(), kZhang);
}

// The list is read once: what the dry run showed is what the import
// writes, though the file is renamed over, written over in place or removed
// before the teacher answers.
TEST(GuidedOffice, TheCheckedRowsAreImportedWhateverBecomesOfTheFile) {
  // A valid list too, so a second reading of the file would import 孙七 and show up in the roster.
  const std::string other = "姓名,学号,性别,宿舍号,出生日期\n孙七,7007,男,6,2008-1-1\n";
  for (const char* change : {"renamed over", "written in place", "removed"}) {
    SCOPED_TRACE(change);
    WorkDir dir;
    dir.writeRoster(kZhang);
    writeFile(dir, "new.csv", kNewList);
    StepRun teacher(dir, guided());
    teacher.type("1\n123456\n8\nnew.csv\n");
    // The change must come after the dry run and before the answer; waiting for the question fixes
    // that order.
    ASSERT_TRUE(teacher.waitFor("（按 0 或 1 导入，按其他键不导入）"));
    const std::string path = dir.path() + "/new.csv";
    if (std::string(change) == "renamed over") {
      writeFile(dir, "other.csv", other);
      fs::rename(dir.path() + "/other.csv", path);
    } else if (std::string(change) == "written in place") {
      // This keeps the same file and changes its bytes, which even a descriptor held open would
      // see. The rename and the removal affect only what the path leads to.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
    } else {
      fs::remove(path);
    }
    teacher.type("0\n");
    ASSERT_TRUE(teacher.waitFor("已导入2条记录\n" + kPauseHint));
    // Read while the session is still at the pause: the records have to be in the file by the time
    // the message says so.
    EXPECT_EQ(dir.roster(), kZhang + kImported);
    teacher.type("\n0\n0\n");
    EXPECT_EQ(teacher.finish(), 0);
  }
}

// A FIFO in the list's place would hold the session until somebody wrote
// to it: it is refused at once, and Enter goes back to the menu.
TEST(GuidedOffice, AFifoIsRefusedAtOnce) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  ASSERT_EQ(::mkfifo((dir.path() + "/list.csv").c_str(), 0644), 0);
  StepRun teacher(dir, guided());
  teacher.type("1\n123456\n8\nlist.csv\n");
  ASSERT_TRUE(teacher.waitFor("没有导入任何记录\n" + kPauseHint)) << teacher.pending();
  teacher.type("\n");
  ASSERT_TRUE(teacher.waitFor(withOffice(menuScreen()))) << teacher.pending();
  teacher.type("0\n0\n");
  EXPECT_EQ(teacher.finish(), 0);
  EXPECT_EQ(dir.roster(), kZhang);
}

TEST(GuidedOffice, EnterAloneAtTheFileNameGoesBack) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  RunResult result = runProgram(dir, "1\n123456\n8\n\n0\n0\n", guided());
  // The screen is cleared directly after the prompt, so there is no message and no pause, and the
  // keys hold no extra Enter for one.
  EXPECT_NE(result.out.find("直接按 Enter 返回）：" + kClear), std::string::npos) << result.out;
  EXPECT_EQ(dir.roster(), kZhang);
}

// Three exports in one session: 三班 gets its .csv added and is written; 三班.csv then exists, and 1
// declines to overwrite it, going back without a pause; last, Enter alone takes the default name
// for a workbook.
TEST(GuidedOffice, TheExportAsksItsKindItsNameAndBeforeWriting) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  RunResult result =
      runProgram(dir, "1\n123456\n9\n1\n三班\n0\n\n9\n1\n三班.csv\n1\n9\n0\n\n0\n\n0\n0\n", guided());
  EXPECT_NE(result.out.find("导出为 0.Excel 表格（.xlsx） 1.CSV 文本（.csv）（按 0 或 1，按其他键返回）"
                            "请输入导出的文件名（按 Tab 补全，直接按 Enter 用「名册.csv」）："
                            "把名册写到「三班.csv」吗？0.写入 1.不写（按 0 写入，按其他键返回）" +
                            kPauseHint),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("「三班.csv」已经存在，要覆盖它吗？0.覆盖 1.不覆盖（按 0 覆盖，按其他键返回）" +
                            kClear),
            std::string::npos);
  // Two lines for three rounds: the declined export reports nothing.
  EXPECT_EQ(result.err, "已导出1条记录\n已导出1条记录\n");
  // The files are those of the command line's export.
  RunOptions exportTask;
  exportTask.args = {"--export", "cli.csv"};
  runProgram(dir, "", exportTask);
  EXPECT_EQ(readFile(dir.path() + "/" + "三班.csv"), readFile(dir.path() + "/cli.csv"));
  // An .xlsx is a ZIP archive, and those begin with the letters PK.
  EXPECT_EQ(readFile(dir.path() + "/" + "名册.xlsx").rfind("PK", 0), 0u);
  EXPECT_EQ(dir.roster(), kZhang);
}

// A name typed with its ending in capitals has it already: 名册.XLSX is
// written as the workbook it names, not as 名册.XLSX.xlsx.
TEST(GuidedOffice, AnEndingInCapitalsIsTheKindsEnding) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  RunResult result = runProgram(dir, "1\n123456\n9\n0\n名册.XLSX\n0\n\n0\n0\n", guided());
  EXPECT_NE(result.out.find("把名册写到「名册.XLSX」吗？"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "已导出1条记录\n");
  EXPECT_EQ(readFile(dir.path() + "/" + "名册.XLSX").rfind("PK", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + "名册.XLSX.xlsx"));
}

TEST(Guided, LoginWithoutAPasswordSaysHowToSetOne) {
  WorkDir dir;
  RunOptions options = guided();
  options.password = std::nullopt;
  const std::string hint =
      "还没有设置教师密码：退出后在终端里运行 qingwu --set-password 设置，再选 1 登录\n";
  // Takes the last 7 bytes, the prompt 请选择:, off the login screen and puts the hint before it. In
  // GBK the three characters have two bytes each and the colon one.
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

// The task is refused before it does anything: status 2, the message names `--guided`, and no
// roster file has been made.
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
