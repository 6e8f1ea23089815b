/*
 * Pins down how typed answers and imported cells become field values: the number that starts a
 * word, a text cut to the longest field, a checked cell with its fault, a date as a number, and a
 * text freed of the blanks around it. Three tables feed parameterized tests, where a row carries
 * the input beside the wanted result and the test body makes the call and compares. The other
 * tests call the functions directly. Texts are handled as GBK bytes, which is why several rows
 * probe where a two-byte character begins. The tests share no changing state, so they may run in
 * any order.
 */
#include "roster/field_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace qingwu {
namespace {

// A word and the number wanted from it. Zero is also the answer for a word that no digit starts,
// so a result of 0 does not tell "abc" from "0x1A", whose leading 0 is read before the x ends the
// number.
struct DigitsCase {
  const char* word;
  int32_t value;
};

// Googletest would otherwise print the struct's raw bytes. The word is left out here because the
// test adds it to its own failure message.
std::ostream& operator<<(std::ostream& out, const DigitsCase& c) {
  return out << "gives " << c.value;
}

class LeadingDigits : public testing::TestWithParam<DigitsCase> {};

TEST_P(LeadingDigits, TakesTheSignAndTheDigitsThatStartTheWord) {
  EXPECT_EQ(leadingDigits(GetParam().word), GetParam().value) << GetParam().word;
}

// One sign at most is taken, so "+-3" gives 0, and reading stops at the first byte that is no
// digit, so "2008-11-03" gives 2008. Out of range the result is held at the nearest limit:
// 2147483648 is one above INT32_MAX and gives INT32_MAX. The last row would overflow 64 bits as
// well, so a wider integer alone cannot pass it.
INSTANTIATE_TEST_SUITE_P(
    Words, LeadingDigits,
    testing::Values(DigitsCase{"305", 305}, DigitsCase{"0012", 12}, DigitsCase{"12ab", 12},
                    DigitsCase{"abc", 0}, DigitsCase{"-7", -7}, DigitsCase{"+7", 7},
                    DigitsCase{"-", 0}, DigitsCase{"+", 0}, DigitsCase{"+-3", 0},
                    DigitsCase{"x12", 0}, DigitsCase{"0x1A", 0}, DigitsCase{"张三", 0},
                    DigitsCase{"", 0}, DigitsCase{"2008-11-03", 2008},
                    DigitsCase{"99999999999", INT32_MAX},
                    DigitsCase{"2147483647", INT32_MAX},
                    DigitsCase{"2147483648", INT32_MAX},
                    DigitsCase{"-2147483648", INT32_MIN},
                    DigitsCase{"-2147483649", INT32_MIN},
                    DigitsCase{"-99999999999999999999999", INT32_MIN}));

// A typed name longer than the roster file's longest field was kept whole,
// and the next command then refused the whole roster as damaged.
TEST(TypedText, KeepsWhatTheRosterFileCanHoldAndSplitsNoCharacter) {
  const std::string gbk = "\xD5\xC5";  // 张
  // Grows by two bytes a turn, so it ends exactly at kLongestField as long as that limit is even.
  // With an odd limit it would be one byte too long, and the rows below that expect it to be kept
  // whole would fail.
  std::string chinese;
  while (chinese.size() < kLongestField) chinese += gbk;
  // The last row is the one that could split a character. With a limit of 4096, the "a" and 2048
  // pairs make 4097 bytes, and a plain cut at 4096 would leave the first byte of the last pair.
  // The whole pair has to go, which leaves 1 + 4094 = 4095 bytes.
  struct Case {
    std::string word;
    std::string kept;
  } cases[] = {
      {"", ""},
      {"\xD5\xC5\xC8\xFD", "\xD5\xC5\xC8\xFD"},
      {std::string(kLongestField, 'a'), std::string(kLongestField, 'a')},
      {std::string(kLongestField + 1, 'a'), std::string(kLongestField, 'a')},
      {chinese + gbk, chinese},
      {"a" + chinese, "a" + chinese.substr(0, kLongestField - 2)},
  };
  // The message gives the length in place of the word, which may be thousands of bytes long.
  for (const Case& c : cases) {
    EXPECT_EQ(typedText(c.word), c.kept) << c.word.size() << " bytes";
  }
}

// A value read as an import reads a cell (blanks inside a text removed).
struct ValueCase {
  Field field;
  std::string cell;
  ValueFault fault;
  std::string text;     // a text field's value when there is no fault
  int32_t number = 0;   // a number field's value when there is no fault
  std::string reason;   // describeFault's words for the fault
};

// Prints the wanted reason, which is empty for the rows without a fault.
std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << c.reason; }

class ImportedValue : public testing::TestWithParam<ValueCase> {};

TEST_P(ImportedValue, IsReadOrSaysWhatIsWrong) {
  // Both outputs start with values that no row expects, so a write to the wrong one shows: a
  // number field must leave "unchanged" in place, and a text field must leave -1.
  const ValueCase& c = GetParam();
  std::string text = "unchanged";
  int32_t number = -1;
  EXPECT_EQ(readValue(c.field, c.cell, InnerBlanks::kRemoved, &text, &number), c.fault) << c.cell;
  // Compared before the early return, so a value without a fault must also be described by an
  // empty string. After a fault the two outputs are not compared at all.
  EXPECT_EQ(describeFault(c.fault, c.cell), c.reason) << c.cell;
  if (c.fault != ValueFault::kNone) return;
  if (infoOf(c.field).kind == FieldKind::kText) {
    EXPECT_EQ(text, c.text) << c.cell;
    EXPECT_EQ(number, -1) << "a text leaves the number alone";
  } else {
    EXPECT_EQ(number, c.number) << c.cell;
    EXPECT_EQ(text, "unchanged") << "a number leaves the text alone";
  }
}

// One byte over the 4096 that the wanted message names. The message itself quotes the first 40
// letters and an ellipsis, so a huge cell does not flood the report.
const std::string kLongName(4097, 'n');

// Blanks around a value go before the other checks, so "张三\n" is good while a line break between
// characters is a fault, quoted as \n even for \r\n. Removing inner blanks is for texts: "1 2"
// stays no integer and does not become 12. Faulty full-width digits are quoted as they were
// written. The field decides about dates: "2005-9-17" is no integer for kNumber, but for kBirth it
// is 2005 * 10000 + 9 * 100 + 17 = 20050917.
INSTANTIATE_TEST_SUITE_P(
    Cells, ImportedValue,
    testing::Values(
        // Texts: blanks around dropped, inside removed; line breaks refused.
        ValueCase{Field::kName, "张三", ValueFault::kNone, "张三"},
        ValueCase{Field::kName, "李　四", ValueFault::kNone, "李四"},
        ValueCase{Field::kName, "　张三　 \t", ValueFault::kNone, "张三"},
        ValueCase{Field::kName, "Anna Li", ValueFault::kNone, "AnnaLi"},
        ValueCase{Field::kSex, "男　", ValueFault::kNone, "男"},
        // 0xA1 0xA1 inside a pair boundary is no ideographic space: 啊 is
        // B0A1, 。 is A1A3.
        ValueCase{Field::kName, "\xB0\xA1\xA1\xA3", ValueFault::kNone, "\xB0\xA1\xA1\xA3"},
        ValueCase{Field::kName, "\xB0\xA1\xA1", ValueFault::kNone, "\xB0\xA1\xA1"},
        ValueCase{Field::kName, "", ValueFault::kEmpty, "", 0, "为空"},
        ValueCase{Field::kName, " 　 ", ValueFault::kEmpty, "", 0, "为空"},
        ValueCase{Field::kName, "赵\r\n六", ValueFault::kLineBreak, "", 0, "「赵\\n六」含有换行"},
        ValueCase{Field::kSex, "男\n女", ValueFault::kLineBreak, "", 0, "「男\\n女」含有换行"},
        ValueCase{Field::kName, "张三\n", ValueFault::kNone, "张三"},
        ValueCase{Field::kName, "王\x01五", ValueFault::kControl, "", 0, "「王\x01五」含有控制字符"},
        ValueCase{Field::kName, kLongName, ValueFault::kTooLong, "", 0,
                  "「" + std::string(40, 'n') + "…」超过 4096 字节"},
        ValueCase{Field::kName, std::string(4096, 'n'), ValueFault::kNone, std::string(4096, 'n')},
        // Numbers: ASCII or full-width, a sign, any leading zeros.
        ValueCase{Field::kNumber, "12", ValueFault::kNone, "", 12},
        ValueCase{Field::kNumber, " +007 ", ValueFault::kNone, "", 7},
        ValueCase{Field::kNumber, "－１２", ValueFault::kNone, "", -12},
        ValueCase{Field::kDorm, "３０４", ValueFault::kNone, "", 304},
        ValueCase{Field::kNumber, "2147483647", ValueFault::kNone, "", INT32_MAX},
        ValueCase{Field::kNumber, "-2147483648", ValueFault::kNone, "", INT32_MIN},
        ValueCase{Field::kNumber, "20240301005", ValueFault::kTooLarge, "", 0,
                  "「20240301005」超出范围（最大 2147483647）"},
        ValueCase{Field::kNumber, "２１４７４８３６４８", ValueFault::kTooLarge, "", 0,
                  "「２１４７４８３６４８」超出范围（最大 2147483647）"},
        ValueCase{Field::kDorm, "-2147483649", ValueFault::kTooSmall, "", 0,
                  "「-2147483649」超出范围（最小 -2147483648）"},
        ValueCase{Field::kDorm, "3号楼304", ValueFault::kNotAnInteger, "", 0,
                  "「3号楼304」不是整数"},
        ValueCase{Field::kNumber, "12.5", ValueFault::kNotAnInteger, "", 0, "「12.5」不是整数"},
        ValueCase{Field::kNumber, "1 2", ValueFault::kNotAnInteger, "", 0, "「1 2」不是整数"},
        ValueCase{Field::kNumber, "-", ValueFault::kNotAnInteger, "", 0, "「-」不是整数"},
        ValueCase{Field::kNumber, "", ValueFault::kEmpty, "", 0, "为空"},
        ValueCase{Field::kNumber, "2005-9-17", ValueFault::kNotAnInteger, "", 0,
                  "「2005-9-17」不是整数"},
        // Birth dates: a number, or a real date in the forms people type.
        ValueCase{Field::kBirth, "20050917", ValueFault::kNone, "", 20050917},
        ValueCase{Field::kBirth, "-5", ValueFault::kNone, "", -5},
        ValueCase{Field::kBirth, "2005-9-17", ValueFault::kNone, "", 20050917},
        ValueCase{Field::kBirth, "２００８年１１月３日", ValueFault::kNone, "", 20081103},
        ValueCase{Field::kBirth, "2008年13月2日", ValueFault::kNotADate, "", 0,
                  "「2008年13月2日」不是日期"},
        ValueCase{Field::kBirth, "2008/2/30", ValueFault::kNotADate, "", 0, "「2008/2/30」不是日期"},
        ValueCase{Field::kBirth, "明天", ValueFault::kNotADate, "", 0, "「明天」不是日期"},
        ValueCase{Field::kBirth, "99999999999", ValueFault::kTooLarge, "", 0,
                  "「99999999999」超出范围（最大 2147483647）"}));

TEST(CheckedAnswer, RefusesABlankInsideAText) {
  std::string text;
  int32_t number = 0;
  // The same cell is read as 李四 with InnerBlanks::kRemoved; here the blank between the characters
  // is a fault.
  EXPECT_EQ(readValue(Field::kName, "李　四", InnerBlanks::kRefused, &text, &number),
            ValueFault::kBlank);
  EXPECT_EQ(describeFault(ValueFault::kBlank, "李 四"), "「李 四」含有空白");
  // Refusing covers inner blanks alone: those around the text are still dropped without a fault.
  EXPECT_EQ(readValue(Field::kName, " 李四 ", InnerBlanks::kRefused, &text, &number),
            ValueFault::kNone);
  EXPECT_EQ(text, "李四");
}

// A typed date and its number as year, month and day digits, or nullopt where the text must be
// refused.
struct DateCase {
  const char* typed;
  std::optional<int32_t> date;
};

class TypedDate : public testing::TestWithParam<DateCase> {};

TEST_P(TypedDate, IsARealDateInOneOfTheForms) {
  EXPECT_EQ(dateAsNumber(GetParam().typed), GetParam().date) << GetParam().typed;
}

// The calendar is checked, not just the shape: 2000 divides by 400 and has a 29 February, 1900
// does not, and September has no 31st. The shape is strict too: both separators must match, the 年月
// form needs its closing 日, the year "05" is too short, the month "123" is too long, and nothing
// may follow the day.
INSTANTIATE_TEST_SUITE_P(
    Forms, TypedDate,
    testing::Values(DateCase{"2005-9-17", 20050917}, DateCase{"2005/09/07", 20050907},
                    DateCase{"2004.12.31", 20041231}, DateCase{"2005年2月28日", 20050228},
                    DateCase{"2004-2-29", 20040229}, DateCase{"2000-2-29", 20000229},
                    DateCase{"２００５－９－１７", 20050917},
                    DateCase{"2005-2-29", std::nullopt}, DateCase{"1900-2-29", std::nullopt},
                    DateCase{"2005/13/1", std::nullopt}, DateCase{"2005.0.9", std::nullopt},
                    DateCase{"2005年9月31日", std::nullopt}, DateCase{"2005-9", std::nullopt},
                    DateCase{"2005-9/17", std::nullopt}, DateCase{"2005年9月17", std::nullopt},
                    DateCase{"05-9-17", std::nullopt}, DateCase{"2005-9-17x", std::nullopt},
                    DateCase{"2005-123-1", std::nullopt}, DateCase{"", std::nullopt}));

// The last check is about trimming from the end. Once the space is gone the text ends in A1 A1,
// the bytes of an ideographic space, but the first of them is the second half of B0A1. Pairs
// therefore have to be counted from the start of the text.
TEST(BlanksAround, AreAsciiBlanksAndIdeographicSpaces) {
  EXPECT_EQ(withoutBlanksAround(" \t　张三　\r\n"), "张三");
  EXPECT_EQ(withoutBlanksAround("　"), "");
  // 啊 (B0A1) then A1: the last pair is no ideographic space.
  EXPECT_EQ(withoutBlanksAround("\xB0\xA1\xA1 "), "\xB0\xA1\xA1");
}

}  // namespace
}  // namespace qingwu
