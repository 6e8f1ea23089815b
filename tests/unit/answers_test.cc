#include "commands/answers.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace qingwu {
namespace {

struct DigitsCase {
  const char* word;
  int32_t value;
};

std::ostream& operator<<(std::ostream& out, const DigitsCase& c) {
  return out << "gives " << c.value;
}

class LeadingDigits : public testing::TestWithParam<DigitsCase> {};

TEST_P(LeadingDigits, TakesTheSignAndTheDigitsThatStartTheWord) {
  EXPECT_EQ(leadingDigits(GetParam().word), GetParam().value) << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(
    Words, LeadingDigits,
    testing::Values(DigitsCase{"305", 305}, DigitsCase{"0012", 12}, DigitsCase{"12ab", 12},
                    DigitsCase{"abc", 0}, DigitsCase{"-7", -7}, DigitsCase{"+7", 7},
                    DigitsCase{"-", 0}, DigitsCase{"+", 0}, DigitsCase{"+-3", 0},
                    DigitsCase{"x12", 0}, DigitsCase{"0x1A", 0}, DigitsCase{"张三", 0},
                    DigitsCase{"99999999999", INT32_MAX},
                    DigitsCase{"2147483648", INT32_MAX},
                    DigitsCase{"-2147483648", INT32_MIN},
                    DigitsCase{"-99999999999999999999999", INT32_MIN}));

TEST(Answers, ChoiceTakesOneByteAndLeavesTheRestOfTheLine) {
  std::istringstream in("\n  \t12 x\n");
  EXPECT_EQ(readChoice(in), '1');
  EXPECT_EQ(readChoice(in), '2');
  EXPECT_EQ(readWord(in), "x");
  EXPECT_EQ(in.get(), '\n');
  EXPECT_EQ(readChoice(in), std::nullopt);
}

TEST(Answers, WordEndsBeforeTheNextBlank) {
  std::istringstream in("  张三 李四\t王五\n");
  EXPECT_EQ(readWord(in), "张三");
  EXPECT_EQ(readWord(in), "李四");
  EXPECT_EQ(readWord(in), "王五");
  EXPECT_EQ(readWord(in), std::nullopt);
}

TEST(Answers, PauseTakesTwoCharactersBlanksIncluded) {
  std::istringstream in("\n x\n");
  pause(in);
  EXPECT_EQ(in.get(), 'x');
  std::istringstream ended("");
  pause(ended);  // returns at once
  EXPECT_TRUE(ended.eof());
}

}  // namespace
}  // namespace qingwu
