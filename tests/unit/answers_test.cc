/*
 * Pins how much each reader takes from a stream, since what one leaves is the next one's input.
 */
#include "commands/answers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qingwu {
namespace {

TEST(Answers, ChoiceTakesOneByteAndLeavesTheRestOfTheLine) {
  std::istringstream in("\n  \t12 x\n");
  EXPECT_EQ(readChoice(in), '1');
  EXPECT_EQ(readChoice(in), '2');
  EXPECT_EQ(readWord(in), "x");
  // The newline that ended the word is still unread.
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
  // The newline and the space are the two characters taken, so x comes next.
  std::istringstream in("\n x\n");
  pause(in);
  EXPECT_EQ(in.get(), 'x');
  std::istringstream ended("");
  pause(ended);  // returns at once
  EXPECT_TRUE(ended.eof());
}

}  // namespace
}  // namespace qingwu
