// The roster table (menu 1), adding at a chosen row (menu 2) and inserting in
// front (menu 7), through the real program.

#include <gtest/gtest.h>

#include <functional>

#include "e2e/screens.h"
#include "e2e/session_case.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

// Feeds typed keys to the program and compares the screens, the exit status and the roster file
// afterwards with expected text built from a few sample records. Sessions whose input can be given
// in one go are rows of a table run by one parameterized test. Where the file must be looked at
// while a prompt waits, a StepRun types a part, waits for the matching output and reads the roster
// before it types on. The records exist in two forms that have to agree: the saved text, with tabs
// and a blank line after each record, and the row shown on screen.
const std::string kR1 = "甲\t1\t男\t101\t20000101\n\n";
const std::string kR2 = "乙\t2\t女\t102\t20000202\n\n";
const std::string kR3 = "丙\t3\t男\t103\t20000303\n\n";
// The screen form of the same three records. A value changed here or above has to change in both,
// or the file and screen expectations stop describing one roster.
const std::string kRow1 = recordRow("甲", 1, "男", 101, 20000101);
const std::string kRow2 = recordRow("乙", 2, "女", 102, 20000202);
const std::string kRow3 = recordRow("丙", 3, "男", 103, 20000303);

const std::string kNew = "新\t9\t女\t109\t20000909\n\n";
const std::string kNewRow = recordRow("新", 9, "女", 109, 20000909);

// The first 1 picks the teacher at the login screen, and the next line is the password.
const std::string kLogin = "1\n123456\n";
// Two zeros, since the first leaves the teacher's menu and the second quits at the login screen.
// Sessions without them run out of input instead and are expected to end on loginScreen() rather
// than quitByZero().
const std::string kLogout = "0\n0\n";

// Rows are numbered from 1 in the order given, so table({kNewRow, kRow1}) expects 新 as row 1 and 甲
// as row 2. An empty roster shows the header alone.
std::string table(std::initializer_list<std::string> rows) {
  std::string out = tableHeader();
  int number = 1;
  for (const std::string& row : rows) out += numberedRow(number++, row);
  return out;
}

const std::string kContinue = "请问是要继续么？（0.是\t\t1.否） \n";
// 0 starts from an empty roster, 1 keeps the stored records, and 3 goes back to the menu; the
// cases below expect a letter to act like 3.
const std::string kClearQuestion = "是否清空原来数据 0.是的\t1.否，增加信息\t\t3.返回 ";

class Dialogs : public testing::TestWithParam<SessionCase> {};

TEST_P(Dialogs, Session) { expectSession(GetParam()); }

// The second case starts from a hand-made file with spaces, two records on one line and +3 as a
// number, and expects the saved form after the table has been viewed. In the third, the x typed
// after the 1 already answers the pause, so no empty line follows.
INSTANTIATE_TEST_SUITE_P(
    Display, Dialogs,
    testing::Values(
        SessionCase{"EmptyRosterShowsTheHeaderAlone", "", kLogin + "1\n\n" + kLogout,
                    teacherLogin() + tableHeader() + menuPass() + quitByZero(), "", 0},
        SessionCase{"ThreeRecordsInFileOrderThenRewritten",
                    "甲 1 男 101 20000101 乙 2 女 102 20000202\n丙 +3 男 103 20000303",
                    kLogin + "1\n\n" + kLogout,
                    teacherLogin() + table({kRow1, kRow2, kRow3}) + menuPass() + quitByZero(),
                    kR1 + kR2 + kR3, 0},
        SessionCase{"CharactersAfterTheChoiceAnswerThePause", kR1, kLogin + "1x\n" + kLogout,
                    teacherLogin() + table({kRow1}) + menuPass() + quitByZero(), kR1, 0}),
    caseName);

// Adding 新 to 甲 乙 丙 with the position typed as `keys`.
SessionCase addAt(const std::string& name, const std::string& keys,
                  std::initializer_list<std::string> rows, const std::string& after) {
  // The empty line after the record answers the pause of the first table. `keys` must then hold
  // both the position and the answer to the second table's pause, as "2\n\n" does, because the 1
  // that follows is meant for the continue question.
  return SessionCase{
      name, kR1 + kR2 + kR3,
      kLogin + "2\n新 9 女 109 20000909\n\n" + keys + "1\n" + kLogout,
      teacherLogin() + "1\n" + entryPrompts() + table({kRow1, kRow2, kRow3}) + kHyphens64 +
          "请选择插入位置：" + table(rows) + kContinue + kHyphens64 + menuPass() + quitByZero(),
      after, 0};
}

// Positions outside 1 to 3 put 新 after 甲 乙 丙.
SessionCase addLast(const std::string& name, const std::string& keys) {
  return addAt(name, keys, {kRow1, kRow2, kRow3, kNewRow}, kR1 + kR2 + kR3 + kNew);
}

// The slash stands directly before 0 in ASCII, so it tests the lower edge of the digits as 4 tests
// the upper edge of three rows. In the case with two records, the 0 at the continue question
// brings prompt number 2, and the table shown then already holds 新; position 9 puts 丙 behind both.
INSTANTIATE_TEST_SUITE_P(
    Add, Dialogs,
    testing::Values(
        addAt("PositionOneMakesTheFirstRow", "1\n\n", {kNewRow, kRow1, kRow2, kRow3},
              kNew + kR1 + kR2 + kR3),
        addAt("PositionTwoGoesBetween", "2\n\n", {kRow1, kNewRow, kRow2, kRow3},
              kR1 + kNew + kR2 + kR3),
        addAt("PositionThreeGoesBeforeTheLast", "3\n\n", {kRow1, kRow2, kNewRow, kRow3},
              kR1 + kR2 + kNew + kR3),
        addLast("PositionBeyondTheRowsGoesLast", "4\n\n"),
        addLast("PositionZeroGoesLast", "0\n\n"),
        addLast("PositionNineGoesLast", "9\n\n"),
        addLast("LetterGoesLast", "x\n\n"),
        addLast("SignBelowTheDigitsGoesLast", "/\n\n"),
        // The 2 and the line end answer the pause of the second table.
        addAt("TwelveChoosesRowOneAndFeedsThePause", "12\n", {kNewRow, kRow1, kRow2, kRow3},
              kNew + kR1 + kR2 + kR3),
        SessionCase{"EmptyRosterTakesTheFirstAndOnlyRow", "",
                    kLogin + "2\n新 9 女 109 20000909\n\n5\n\n1\n" + kLogout,
                    teacherLogin() + "1\n" + entryPrompts() + tableHeader() + kHyphens64 +
                        "请选择插入位置：" + table({kNewRow}) + kContinue + kHyphens64 +
                        menuPass() + quitByZero(),
                    kNew, 0},
        SessionCase{"TwoRecordsOneAfterTheOther", kR1,
                    kLogin + "2\n新 9 女 109 20000909\n\n1\n\n0\n丙 3 男 103 20000303\n\n9\n\n1\n" +
                        kLogout,
                    teacherLogin() + "1\n" + entryPrompts() + table({kRow1}) + kHyphens64 +
                        "请选择插入位置：" + table({kNewRow, kRow1}) + kContinue + kHyphens64 +
                        "2\n" + entryPrompts() + table({kNewRow, kRow1}) + kHyphens64 +
                        "请选择插入位置：" + table({kNewRow, kRow1, kRow3}) + kContinue +
                        kHyphens64 + menuPass() + quitByZero(),
                    kNew + kR1 + kR3, 0},
        // The record cut off by the end of the input is dropped; the roster is
        // saved as it was before it.
        SessionCase{"EndOfInputInsideTheEntryDropsTheRecord", kR1, kLogin + "2\n新 9",
                    teacherLogin() + "1\n" + entryPrompts() + menuPass() + loginScreen(), kR1,
                    0}),
    caseName);

const std::string kA = "A\t1\t男\t1\t1\n\n";
const std::string kB = "B\t2\t女\t2\t2\n\n";

// Each record typed goes in front of the one before it, so A and then B are saved as B, A,
// followed by the old records if they were kept. The cases that return or end at the clear
// question use a roster in hand-made form where a rewrite would show: the text must come back
// unchanged, without tabs or a blank line.
INSTANTIATE_TEST_SUITE_P(
    Insert, Dialogs,
    testing::Values(
        SessionCase{"ClearingReplacesTheStoredRoster", kR1 + kR2,
                    kLogin + "7\n0\nA 1 男 1 1\n0\nB 2 女 2 2\n1\n" + kLogout,
                    teacherLogin() + kClearQuestion + "1\n" + entryPrompts() + kContinue +
                        kHyphens64 + "2\n" + entryPrompts() + kContinue + kHyphens64 +
                        menuPass() + quitByZero(),
                    kB + kA, 0},
        SessionCase{"KeepingPutsTheNewRecordsInFront", kR1 + kR2,
                    kLogin + "7\n1\nA 1 男 1 1\n0\nB 2 女 2 2\n1\n" + kLogout,
                    teacherLogin() + kClearQuestion + "1\n" + entryPrompts() + kContinue +
                        kHyphens64 + "2\n" + entryPrompts() + kContinue + kHyphens64 +
                        menuPass() + quitByZero(),
                    kB + kA + kR1 + kR2, 0},
        SessionCase{"ReturnLeavesTheFileAsItWas", "甲 1 男 101 20000101",
                    kLogin + "7\n3\n" + kLogout,
                    teacherLogin() + kClearQuestion + menuPass() + quitByZero(),
                    "甲 1 男 101 20000101", 0},
        SessionCase{"LetterLeavesTheFileAsItWas", kR1, kLogin + "7\nq\n" + kLogout,
                    teacherLogin() + kClearQuestion + menuPass() + quitByZero(), kR1, 0},
        SessionCase{"EndOfInputAtTheClearQuestionWritesNothing", "甲 1 男 101 20000101",
                    kLogin + "7\n",
                    teacherLogin() + kClearQuestion + menuPass() + loginScreen(),
                    "甲 1 男 101 20000101", 0},
        SessionCase{"EndOfInputAtTheContinueQuestionSavesWhatWasTyped", kR1,
                    kLogin + "7\n1\nA 1 男 1 1\n",
                    teacherLogin() + kClearQuestion + "1\n" + entryPrompts() + kContinue +
                        kHyphens64 + menuPass() + loginScreen(),
                    kA + kR1, 0}),
    caseName);

// Follows the file through one add in three states: untouched while the first table waits,
// rewritten in the saved form but without 新 at the position prompt, and with 新 in front once the
// continue question appears. Each read comes after a waitFor, since without it the file could be
// read before the program got that far.
TEST(Add, NewRecordIsNotInTheFileWhileThePositionPromptWaits) {
  WorkDir dir;
  dir.writeRoster("甲 1 男 101 20000101");
  StepRun run(dir);
  run.type(kLogin + "2\n新 9 女 109 20000909\n");
  ASSERT_TRUE(run.waitFor(table({kRow1})));
  EXPECT_EQ(dir.roster(), "甲 1 男 101 20000101") << "not written before the pause";
  run.type("\n");
  ASSERT_TRUE(run.waitFor("请选择插入位置："));
  EXPECT_EQ(dir.roster(), kR1);
  run.type("1\n\n");
  ASSERT_TRUE(run.waitFor(kContinue));
  EXPECT_EQ(dir.roster(), kNew + kR1);
  run.type("1\n" + kLogout);
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(dir.roster(), kNew + kR1);
}

}  // namespace
}  // namespace qingwu::test

namespace qingwu::test {
namespace {

// Menu 1 lets the lock go while its table waits for Enter, and writes the
// hand-made roster in the saved form after it, but only where the file is
// still the one it showed: a roster that another program changed meanwhile
// is left as that program left it.
class ViewRewrite : public testing::Test {
 protected:
  // Shows the hand-made roster in menu 1 and, while the table waits, runs
  // `meanwhile`; then leaves the table and logs out.
  void viewWhile(const std::function<void()>& meanwhile) {
    // Written in hand-made form so that the rewrite after the table can be told from no rewrite at
    // all.
    dir.writeRoster(kHandMade);
    StepRun run(dir);
    run.type(kLogin + "1\n");
    // `meanwhile` may run only after the row is on screen; a change made earlier could be the
    // roster that the program reads and shows. A failed ASSERT leaves this helper but not the test
    // that called it, so the test's own check of the roster still runs.
    ASSERT_TRUE(run.waitFor(numberedRow(1, kRow1)));
    ASSERT_TRUE(run.waitUntilRead());
    EXPECT_EQ(readFile(dir.path() + "/.Student.txt.lock"), "") << "no holder while it waits";
    meanwhile();
    run.type("\n");
    ASSERT_TRUE(run.waitFor(menuScreen()));
    run.type(kLogout);
    EXPECT_EQ(run.finish(), 0);
  }

  // Same record as kR1, but with spaces and a single line end.
  const std::string kHandMade = "甲 1 男 101 20000101\n";
  WorkDir dir;
};

TEST_F(ViewRewrite, UnchangedHandMadeRosterIsWrittenInTheSavedForm) {
  viewWhile([] {});
  EXPECT_EQ(dir.roster(), kR1);
}

// The other roster is hand-made too, so the comparison catches both ways of going wrong: 甲 written
// back over it, and 乙 kept but rewritten with tabs.
TEST_F(ViewRewrite, RosterChangedMeanwhileIsLeftAsItIs) {
  const std::string other = "乙 2 女 102 20000202\n";
  viewWhile([&] { dir.writeRoster(other); });
  EXPECT_EQ(dir.roster(), other);
}

// A name longer than the roster file can hold was saved whole, and every
// later command refused the roster as damaged.
TEST(Add, ANameTooLongForTheRosterFileIsKeptToWhatItHolds) {
  // Of the 5000 letters 4096 are expected in the file, with the other fields whole behind them.
  // The second run then views the roster in a new process, which shows that what was saved can be
  // read again.
  WorkDir dir;
  const std::string name(5000, 'a');
  RunResult added = runProgram(dir, kLogin + "2\n" + name + " 9 女 109 20000909\n\n1\n1\n" + kLogout);
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(dir.roster(), std::string(4096, 'a') + "\t9\t女\t109\t20000909\n\n");
  RunResult shown = runProgram(dir, kLogin + "1\n\n" + kLogout);
  EXPECT_EQ(shown.status, 0) << shown.out;
}

}  // namespace
}  // namespace qingwu::test
