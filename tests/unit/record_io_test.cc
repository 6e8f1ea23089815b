/*
 * Pins the roster's text forms byte for byte: a record written as a padded row, the five prompted
 * answers read back into a record, the table headers and row prefix, and the table row written
 * into a raw buffer. Expected texts are literals except in the last test, which compares two
 * formatters with each other. The expected sizes hold only where a Chinese character takes two
 * bytes, as in GBK, so the literals depend on the encoding the tests are built with.
 */
#include "commands/record_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "commands/row_format.h"
#include "commands/table_lines.h"

namespace qingwu {
namespace {

std::string rowOf(const Student& record) {
  std::ostringstream out;
  out << record;
  return out.str();
}

struct RowCase {
  const char* what;
  std::string name;
  int32_t number;
  std::string sex;
  int32_t dorm;
  int32_t birth;
  std::string row;
};

// GoogleTest prints a failing parameter through this; without it the report would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const RowCase& c) { return out << c.what; }

class RecordRow : public testing::TestWithParam<RowCase> {};

// The columns are 8, 15, 8, 10 and 10 bytes wide. A text wider than its column is not cut: ten
// bytes of name move all later columns two bytes right.
TEST_P(RecordRow, FieldsArePaddedOnTheRightInBytes) {
  const RowCase& c = GetParam();
  EXPECT_EQ(rowOf(Student(c.name, c.number, c.sex, c.dorm, c.birth)), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordRow,
    testing::Values(
        RowCase{"two Chinese characters, 51 bytes", "张三", 1001, "男", 302, 20050917,
                "张三    1001           男      302       20050917  \n"},
        RowCase{"name of four characters fills its field", "欧阳明日", 7, "女", 1, 2,
                "欧阳明日7              女      1         2         \n"},
        RowCase{"longer name pushes the rest right", "欧阳明日天", 7, "女", 1, 2,
                "欧阳明日天7              女      1         2         \n"},
        RowCase{"ten-byte birth meets the line end", "a", -1, "x", -2, INT32_MAX,
                "a       -1             x       -2        2147483647\n"},
        RowCase{"most negative number", "a", INT32_MIN, "x", 0, 0,
                "a       -2147483648    x       0         0         \n"}));

TEST(RecordRow, FiftyOneBytesBeforeTheLineEnd) {
  EXPECT_EQ(rowOf(Student("张三", 1001, "男", 302, 20050917)).size(), 52u);
}

const std::string kPrompts = "请输入姓名：请输入学号：请输入性别：请输入宿舍号：请输入出生日期：";

TEST(RecordEntry, FiveAnswersOnOneLineFillTheFieldsInOrder) {
  std::istringstream in("张三 12ab 女 -7 +20050917\n");
  std::ostringstream prompts;
  // The prompts come out on the stream tied to the input, so tying a string stream captures them.
  in.tie(&prompts);
  Student record;
  EXPECT_TRUE(in >> record);
  EXPECT_EQ(prompts.str(), kPrompts);
  // "12ab" gives 12 and its "ab" is dropped, not passed on as the sex.
  EXPECT_EQ(rowOf(record), rowOf(Student("张三", 12, "女", -7, 20050917)));
  // The line end stays unread after the fifth answer.
  EXPECT_EQ(in.get(), '\n');
}

TEST(RecordEntry, NameWithABlankShiftsTheLaterAnswers) {
  std::istringstream in("张 三 12 男 3\n");
  Student record;
  in >> record;
  // The blank ends the name, so "三" is read as the number and gives 0, "12" becomes the sex, "男"
  // gives 0 for the dorm, and 3 lands in the birth date.
  EXPECT_EQ(rowOf(record), rowOf(Student("张", 0, "12", 0, 3)));
}

TEST(RecordEntry, InputThatEndsEarlyFailsTheStreamButWritesEveryPrompt) {
  std::istringstream in("张三 12");
  std::ostringstream prompts;
  in.tie(&prompts);
  Student record;
  EXPECT_FALSE(in >> record);
  EXPECT_EQ(prompts.str(), kPrompts);
}

TEST(TableLines, HeadersAndPrefix) {
  std::ostringstream header;
  writeTableHeader(header);
  EXPECT_EQ(header.str(), "·序号· ·姓名· ·学号··性别··宿舍号··出生日期·\n");
  EXPECT_EQ(header.str().size(), 57u);

  std::ostringstream search;
  writeSearchHeader(search);
  EXPECT_EQ(search.str(), "·序号· ·姓名· ·学号·      ·性别··宿舍号··出生日期·\n");
  EXPECT_EQ(search.str().size(), 63u);

  // Three blanks, the number padded to three, then four blanks: ten bytes up to 999, eleven from
  // 1000 on.
  for (auto [number, prefix] : {std::pair{1, "   1      "}, {0, "   0      "},
                                {100, "   100    "}, {1000, "   1000    "}}) {
    std::ostringstream out;
    writeRowPrefix(out, number);
    EXPECT_EQ(out.str(), prefix);
  }
}


// The table's row written at once against the plain prefix and row, at each
// of its edges: texts shorter than, as wide as and wider than their column
// and than the sixteen blanks stored under each field; numbers at every
// change of their count of digits and sign; and no byte written past
// longestTableRow().
TEST(TableRow, AtOnceIsThePlainPrefixAndRow) {
  std::vector<int32_t> numbers = {0, INT32_MIN, INT32_MAX, INT32_MIN + 1};
  // The 64-bit counter lets the last step reach 10000000000 and end the loop; 32 bits would
  // overflow there. A power of 100 adds 99, 100, 101 and their negatives.
  for (int64_t power = 1; power <= 1000000000; power *= 10) {
    for (int64_t value : {power - 1, power, power + 1}) {
      numbers.push_back(static_cast<int32_t>(value));
      numbers.push_back(static_cast<int32_t>(-value));
    }
  }
  std::vector<std::string> texts;
  for (size_t size = 0; size <= 18; ++size) texts.push_back(std::string(size, 'a'));
  texts.push_back("\xD5\xC5\xC8\xFD");  // a GBK name, 4 bytes
  texts.push_back(std::string(4096, 'z'));
  auto plainRow = [](int row, const Student& record) {
    std::string out(kLongestRowPrefix + longestRow(record), '\0');
    const char* end = formatRow(formatRowPrefix(out.data(), row), record);
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
  };
  auto fastRow = [](int row, const Student& record) {
    const size_t longest = longestTableRow(record);
    // The 64 '#' bytes are a guard zone. Bytes between the returned end and longestTableRow() may
    // be overwritten, the guard may not.
    std::string out(longest + 64, '#');
    const char* end = formatTableRow(out.data(), row, record);
    EXPECT_EQ(out.substr(longest), std::string(64, '#')) << "written past longestTableRow()";
    return out.substr(0, static_cast<size_t>(end - out.data()));
  };
  for (int32_t value : numbers) {
    for (int row : {1, 99, 100, 999, 1000, 1000000, INT32_MAX}) {
      // One value fills columns of 15, 10 and 10 bytes, so the eleven characters of INT32_MIN fit
      // the first and overflow the other two.
      const Student record("a", value, "b", value, value);
      EXPECT_EQ(fastRow(row, record), plainRow(row, record)) << value << " in row " << row;
    }
    // The value now serves as the row number, to take the prefix through the same digit changes;
    // negative row numbers are not covered.
    if (value >= 0) {
      const Student record("a", 1, "b", 2, 3);
      EXPECT_EQ(fastRow(value, record), plainRow(value, record)) << "row " << value;
    }
  }
  for (const std::string& name : texts) {
    for (const std::string& sex : texts) {
      const Student record(name, -12, sex, 302, 20050917);
      EXPECT_EQ(fastRow(7, record), plainRow(7, record))
          << "name of " << name.size() << " bytes, sex of " << sex.size();
    }
  }
}

}  // namespace
}  // namespace qingwu
