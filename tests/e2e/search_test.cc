// Finding, deleting and modifying records (menus 3, 4 and 5) and the field
// editor, through the real program.

#include <gtest/gtest.h>

#include "e2e/screens.h"
#include "e2e/session_case.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

const std::string kLogin = "1\n123456\n";
// The first 0 leaves the teacher menu, the second quits at the login screen.
const std::string kLogout = "0\n0\n";

const std::string kMethod = "选择查找方式：\t1.姓名\t 2.学号\t  0.返回";
const std::string kAgain = "是否继续查找 0.继续 1.放弃  ";
const std::string kByName = kMethod + "请输入要查找的姓名：";
const std::string kByNumber = kMethod + "请输入要查找的学号：";
const std::string kDelete = "是否删除这条数据 0.是 1.否";
const std::string kModify = "是否修该这条数据\t0.是\t\t1.否";
const std::string kNoMatch = "用点心叭，没有需要的数据\n";
const std::string kFieldChoice = "请选择修改选项   1.姓名 2.学号 3.性别 4.宿舍号 5.出生日期";
const std::string kEditAgain = "是否继续修改其他选项 0.继续 1.不了";

// Roster A, B, A: two records share a name.
const std::string kABA = "A 1 男 1 1\nB 2 女 2 2\nA 3 男 3 3\n";
// The form the program writes has tabs between the fields and an empty line after each record.
// kABA uses blanks and single line ends, so a rewritten file differs from it even when no record
// changed.
const std::string kA1 = "A\t1\t男\t1\t1\n\n";
const std::string kB2 = "B\t2\t女\t2\t2\n\n";
const std::string kA3 = "A\t3\t男\t3\t3\n\n";
const std::string kRowA1 = recordRow("A", 1, "男", 1, 1);
const std::string kRowA3 = recordRow("A", 3, "男", 3, 3);

// Each element is a whole row with any question already attached. The no-match message follows the
// separator only for an empty list, so a search whose matches were all deleted must still pass
// their rows.
std::string results(std::initializer_list<std::string> rowsWithQuestions) {
  std::string out = searchHeader();
  for (const std::string& row : rowsWithQuestions) out += row;
  return out + kSeparator55 + (rowsWithQuestions.size() == 0 ? kNoMatch : "");
}

// The row brings its own line end, so the question stands on the next line. The answer is not
// echoed, and the following row therefore starts right behind the question.
std::string found(int number, const std::string& row, const std::string& question = "") {
  return numberedRow(number, row) + question;
}

// One cycle of the field editor: the choice, the prompt if any, the row after.
std::string editCycle(const std::string& prompt, const std::string& row) {
  // The row shows the record after the edit, so for a refused choice it is the unchanged one.
  return kSeparator55 + kFieldChoice + kSeparator55 + prompt + row + kSeparator55 + kEditAgain;
}

// Fits sessions that return to the menu and log out by kLogout. Cases whose input runs out spell
// their screens out instead, because they end at a bare login screen without the quit words.
std::string screens(const std::string& command) {
  return teacherLogin() + command + menuPass() + quitByZero();
}

class Search : public testing::TestWithParam<SessionCase> {};

// The View, Delete and Modify groups below all run through this one body; they differ only in
// their data.
TEST_P(Search, Session) { expectSession(GetParam()); }

// Matches are numbered by their place among the results: in A, B, A the third record is shown as
// 1. A number key is read up to its first non-digit, so 0012 finds 12 and x counts as 0, finding
// the record numbered 0. Leaving by the again question rewrites the roster in the program's form
// even after a wrong method, while return choice 0 keeps the hand-made bytes. End of input at the
// method counts as a wrong choice and also ends in a save.
INSTANTIATE_TEST_SUITE_P(
    View, Search,
    testing::Values(
        SessionCase{"EveryMatchIsListedFromZero", kABA, kLogin + "3\n1\nA\n1\n" + kLogout,
                    screens(kByName + results({found(0, kRowA1), found(1, kRowA3)}) + kAgain),
                    kA1 + kB2 + kA3, 0},
        SessionCase{"EmptyRosterFindsNothing", "", kLogin + "3\n1\nA\n1\n" + kLogout,
                    screens(kByName + results({}) + kAgain), "", 0},
        SessionCase{"PartOfANameIsNoMatch", "张三丰 1 男 1 1", kLogin + "3\n1\n张三\n1\n" + kLogout,
                    screens(kByName + results({}) + kAgain), "张三丰\t1\t男\t1\t1\n\n", 0},
        SessionCase{"NumberKeysByTheLeadingDigits", "甲 12 男 1 1 乙 -3 女 2 2 丙 0 男 3 3",
                    kLogin + "3\n2\n0012\n0\n2\n-3\n0\n2\nx\n1\n" + kLogout,
                    screens(kByNumber + results({found(0, recordRow("甲", 12, "男", 1, 1))}) +
                            kAgain + kByNumber +
                            results({found(0, recordRow("乙", -3, "女", 2, 2))}) + kAgain +
                            kByNumber + results({found(0, recordRow("丙", 0, "男", 3, 3))}) +
                            kAgain),
                    "甲\t12\t男\t1\t1\n\n乙\t-3\t女\t2\t2\n\n丙\t0\t男\t3\t3\n\n", 0},
        SessionCase{"KeyOnTheMethodLineIsTakenWithoutAWait", kABA,
                    kLogin + "3\n1 B\n1\n" + kLogout,
                    screens(kByName + results({found(0, recordRow("B", 2, "女", 2, 2))}) + kAgain),
                    kA1 + kB2 + kA3, 0},
        SessionCase{"WrongMethodThenAnyAnswerButZeroEndsAndSaves", kABA,
                    kLogin + "3\n3\n2\n" + kLogout,
                    screens(kMethod + "选择错误！！！" + kAgain), kA1 + kB2 + kA3, 0},
        SessionCase{"ReturnChoiceLeavesTheFileUnwritten", kABA, kLogin + "3\n0\n" + kLogout,
                    screens(kMethod), kABA, 0},
        SessionCase{"EndOfInputAtTheMethodEndsTheSearch", kABA, kLogin + "3\n",
                    teacherLogin() + kMethod + "选择错误！！！" + kAgain + menuPass() +
                        loginScreen(),
                    kA1 + kB2 + kA3, 0}),
    caseName);

// In the first case the keys 4, 1, A pick deletion by name, two zeros confirm both records and 1
// ends the search, leaving only B. Deleting a record must not make the walk skip the one behind
// it: with A 1 and A 3 adjacent, A 3 is still asked about and keeps its result number 1. Only an
// answer of 0 deletes, so x, 1 or the end of the input keeps the record.
INSTANTIATE_TEST_SUITE_P(
    Delete, Search,
    testing::Values(
        // Two deletions still count as matches: no no-match message.
        SessionCase{"BothMatchesDeleted", kABA, kLogin + "4\n1\nA\n0\n0\n1\n" + kLogout,
                    screens(kByName + results({found(0, kRowA1, kDelete), found(1, kRowA3, kDelete)}) +
                            kAgain),
                    kB2, 0},
        SessionCase{"NeighbourOfADeletedRecordIsStillAsked", "A 1 男 1 1 A 3 男 3 3 B 2 女 2 2",
                    kLogin + "4\n1\nA\n0\n1\n1\n" + kLogout,
                    screens(kByName + results({found(0, kRowA1, kDelete), found(1, kRowA3, kDelete)}) +
                            kAgain),
                    kA3 + kB2, 0},
        SessionCase{"LastRecordDeleted", kABA, kLogin + "4\n2\n3\n0\n1\n" + kLogout,
                    screens(kByNumber + results({found(0, kRowA3, kDelete)}) + kAgain),
                    kA1 + kB2, 0},
        // The second search works on the list in memory, without a new load.
        SessionCase{"DeletedRecordIsGoneFromTheNextSearchAndTheFile", kABA,
                    kLogin + "4\n2\n1\n0\n0\n2\n1\n0\n0\n" + kLogout,
                    screens(kByNumber + results({found(0, kRowA1, kDelete)}) + kAgain +
                            kByNumber + results({}) + kAgain + kMethod),
                    kB2 + kA3, 0},
        SessionCase{"AnyAnswerButZeroKeepsTheRecord", kABA, kLogin + "4\n1\nA\n1\nx\n1\n" + kLogout,
                    screens(kByName + results({found(0, kRowA1, kDelete), found(1, kRowA3, kDelete)}) +
                            kAgain),
                    kA1 + kB2 + kA3, 0},
        SessionCase{"EndOfInputAtTheQuestionKeepsTheRecord", kABA, kLogin + "4\n1\nA\n",
                    teacherLogin() + kByName +
                        results({found(0, kRowA1, kDelete), found(1, kRowA3, kDelete)}) + kAgain +
                        menuPass() + loginScreen(),
                    kA1 + kB2 + kA3, 0}),
    caseName);

const std::string kJia = "甲 1 男 101 20000101";
const std::string kJiaRow = recordRow("甲", 1, "男", 101, 20000101);

// Opens the editor on the only record by the keys 5, 2, 1, 0. editKeys must end the editor by
// themselves, because the 1 added after them is meant for the question about searching again.
SessionCase modifyCase(const std::string& name, const std::string& editKeys,
                       const std::string& editScreens, const std::string& after) {
  // results() does not fit here: the editor's output comes between the row and the closing
  // separator.
  return SessionCase{name, kJia, kLogin + "5\n2\n1\n0\n" + editKeys + "1\n" + kLogout,
                     screens(kByNumber + searchHeader() + found(0, kJiaRow, kModify) +
                             editScreens + kSeparator55 + kAgain),
                     after, 0};
}

// In the first case 2 and 305 set the number, 0 asks for another field, 4 and 222 set the dorm,
// and 1 ends the editor. Numbers again stop at the first non-digit, so 19991231x is stored as
// 19991231. A name takes one word only, and what remains on the line is read as the next answer.
// When the input ends before a new number, the old number 1 stays and the roster is still saved.
INSTANTIATE_TEST_SUITE_P(
    Modify, Search,
    testing::Values(
        modifyCase("NumberThenDormInTwoCycles", "2\n305\n0\n4\n222\n1\n",
                   editCycle("输入学号：", recordRow("甲", 305, "男", 101, 20000101)) +
                       editCycle("输入宿舍号：", recordRow("甲", 305, "男", 222, 20000101)),
                   "甲\t305\t男\t222\t20000101\n\n"),
        modifyCase("ValueOnTheChoiceLine", "2 305\n1\n",
                   editCycle("输入学号：", recordRow("甲", 305, "男", 101, 20000101)),
                   "甲\t305\t男\t101\t20000101\n\n"),
        modifyCase("EveryField", "1\n乙\n0\n3\n女\n0\n5\n19991231x\n1\n",
                   editCycle("输入名字：", recordRow("乙", 1, "男", 101, 20000101)) +
                       editCycle("输入性别：", recordRow("乙", 1, "女", 101, 20000101)) +
                       editCycle("请输入出生日期：", recordRow("乙", 1, "女", 101, 19991231)),
                   "乙\t1\t女\t101\t19991231\n\n"),
        modifyCase("WrongFieldChoiceChangesNothing", "6\n1\n",
                   editCycle("笨蛋，输错啦\n", kJiaRow), "甲\t1\t男\t101\t20000101\n\n"),
        // The second byte of the character answers the edit-again question.
        modifyCase("ChineseCharacterAsFieldChoiceEndsTheEditor", "张\n",
                   editCycle("笨蛋，输错啦\n", kJiaRow), "甲\t1\t男\t101\t20000101\n\n"),
        // The second word's first byte answers the edit-again question.
        modifyCase("SecondWordOfANameAnswersTheEditAgainQuestion", "1\n乙 0\n3\n女\n1\n",
                   editCycle("输入名字：", recordRow("乙", 1, "男", 101, 20000101)) +
                       editCycle("输入性别：", recordRow("乙", 1, "女", 101, 20000101)),
                   "乙\t1\t女\t101\t20000101\n\n"),
        SessionCase{"DeclinedRecordIsNotEdited", kJia, kLogin + "5\n2\n1\n1\n1\n" + kLogout,
                    screens(kByNumber + results({found(0, kJiaRow, kModify)}) + kAgain),
                    "甲\t1\t男\t101\t20000101\n\n", 0},
        SessionCase{"EndOfInputInTheEditorSetsNothing", kJia, kLogin + "5\n2\n1\n0\n2\n",
                    teacherLogin() + kByNumber + searchHeader() + found(0, kJiaRow, kModify) +
                        editCycle("输入学号：", kJiaRow) + kSeparator55 + kAgain + menuPass() +
                        loginScreen(),
                    "甲\t1\t男\t101\t20000101\n\n", 0}),
    caseName);

// When the roster file is written, seen while the program waits at a prompt.
// The roster starts in a hand-made form, so any write shows as the canonical one.
class WriteMoments : public testing::Test {
 protected:
  // Types `keys` and, once `prompt` waits, finds the roster untouched; types
  // `leave` and, once the menu is back, finds `after` in the file.
  void expectWrittenOnLeaving(const std::string& keys, const std::string& prompt,
                              const std::string& leave, const std::string& after) {
    // Each call starts from a fresh roster, so a test can call this twice without the first result
    // showing in the second.
    dir.writeRoster(kABA);
    StepRun run(dir);
    run.type(kLogin + keys);
    // Waiting for the prompt settles the moment of the check; without it the file could be read
    // before the program has handled the keys. A failed ASSERT leaves only this helper, not the
    // calling test.
    ASSERT_TRUE(run.waitFor(prompt));
    EXPECT_EQ(dir.roster(), kABA) << "nothing is written while the search goes on";
    run.type(leave);
    // The returning menu marks the end of the search, so a save made on leaving must be in the
    // file by now.
    ASSERT_TRUE(run.waitFor(menuScreen()));
    EXPECT_EQ(dir.roster(), after);
    run.type(kLogout);
    EXPECT_EQ(run.finish(), 0);
  }

  // Outlives the StepRun of each call, so the roster can be read while the program runs and is
  // removed only after the test.
  WorkDir dir;
};

const std::string kABAWritten = kA1 + kB2 + kA3;

TEST_F(WriteMoments, DeletionReachesTheFileOnlyWhenTheSearchEnds) {
  // The keys choose deletion by number 1 and confirm it with 0. At the again question the record
  // is gone from the list in memory but still in the file; answering 1 brings the file up to date.
  expectWrittenOnLeaving("4\n2\n1\n0\n", kAgain, "1\n", kB2 + kA3);
}

TEST_F(WriteMoments, DeleteLeftByTheReturnChoiceStillSaves) {
  // The last 0 of the keys asks for another search, so the program waits at the method choice.
  // Return choice 0 there saves after a deletion, unlike in the view menu.
  expectWrittenOnLeaving("4\n2\n1\n0\n0\n", kMethod, "0\n", kB2 + kA3);
}

TEST_F(WriteMoments, ModifyLeftEitherWaySaves) {
  const std::string edited = kA1 + "B\t2\t男\t2\t2\n\n" + kA3;
  // The 1 that ends the keys closes the field editor, not the search, so the program then waits at
  // the again question.
  expectWrittenOnLeaving("5\n2\n2\n0\n3\n男\n1\n", kAgain, "1\n", edited);
  // Here the first 0 goes on to another search and the second returns from its method choice.
  expectWrittenOnLeaving("5\n2\n2\n0\n3\n男\n1\n", kAgain, "0\n0\n", edited);
}

TEST_F(WriteMoments, ViewWritesOnlyWhenLeftByTheAgainQuestion) {
  // No search has run yet, so returning leaves the hand-made bytes as they were.
  expectWrittenOnLeaving("3\n", kMethod, "0\n", kABA);
  // Nothing was edited, yet the answer 1 rewrites the file, which shows as the change from kABA to
  // the tabbed form.
  expectWrittenOnLeaving("3\n1\nA\n", kAgain, "1\n", kABAWritten);
}

}  // namespace
}  // namespace qingwu::test
