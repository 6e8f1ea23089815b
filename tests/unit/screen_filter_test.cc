/*
 * Sends pieces of output through a ScreenFilter and compares what comes out. Blanks are held back
 * until what follows decides: a line end drops them, other text lets them through, and release()
 * writes those still waiting.
 */
#include "console/screen_filter.h"

#include <gtest/gtest.h>

namespace qingwu {
namespace {

// The pieces share one filter, so blanks held from one piece meet the start of the next.
std::string shown(std::initializer_list<std::string_view> pieces, bool release = false) {
  ScreenFilter filter;
  std::string out;
  for (std::string_view piece : pieces) filter.filter(piece, out);
  if (release) filter.release(out);
  return out;
}

TEST(ScreenFilter, BlanksBeforeALineEndAreLeftOut) {
  EXPECT_EQ(shown({"  menu \t\t \n next\t\n"}), "  menu\n next\n");
  EXPECT_EQ(shown({"a  ", "\t ", "\nb"}), "a\nb") << "across pieces";
  EXPECT_EQ(shown({"a \tb\n"}), "a \tb\n") << "blanks inside a line stay";
}

TEST(ScreenFilter, BlanksAtTheEndWaitUntilTheOutputIsToBeSeen) {
  EXPECT_EQ(shown({"是否继续  "}), "是否继续");
  EXPECT_EQ(shown({"是否继续  "}, true), "是否继续  ");
}

TEST(ScreenFilter, ControlBytesAreShownAsQuestionMarks) {
  // One question mark stands for one control byte, so \r\x7f gives two, while the line end stays.
  EXPECT_EQ(shown({"\x1b]0;owned\x07name\x1b[2K\r\x7f\n"}), "?]0;owned?name?[2K??\n");
  EXPECT_EQ(shown({std::string_view("a\0b", 3)}), "a?b");
  // No byte of a GBK character is a control byte or a blank.
  EXPECT_EQ(shown({"\xC7\xE0\xCE\xE0\xB2\xBE\xA1\x40"}), "\xC7\xE0\xCE\xE0\xB2\xBE\xA1\x40");
}

}  // namespace
}  // namespace qingwu
