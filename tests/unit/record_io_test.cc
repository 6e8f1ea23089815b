#include "commands/record_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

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

std::ostream& operator<<(std::ostream& out, const RowCase& c) { return out << c.what; }

class RecordRow : public testing::TestWithParam<RowCase> {};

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
  in.tie(&prompts);
  Student record;
  EXPECT_TRUE(in >> record);
  EXPECT_EQ(prompts.str(), kPrompts);
  EXPECT_EQ(rowOf(record), rowOf(Student("张三", 12, "女", -7, 20050917)));
  EXPECT_EQ(in.get(), '\n');
}

TEST(RecordEntry, NameWithABlankShiftsTheLaterAnswers) {
  std::istringstream in("张 三 12 男 3\n");
  Student record;
  in >> record;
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

  for (auto [number, prefix] : {std::pair{1, "   1      "}, {0, "   0      "},
                                {100, "   100    "}, {1000, "   1000    "}}) {
    std::ostringstream out;
    writeRowPrefix(out, number);
    EXPECT_EQ(out.str(), prefix);
  }
}

}  // namespace
}  // namespace qingwu
