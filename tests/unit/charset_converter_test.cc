#include "charset/charset_converter.h"

#include <gtest/gtest.h>

#include <string>

namespace qingwu {
namespace {

const std::string kGbk = "\xC7\xE0\xCE\xE0\xB2\xBE";  // 青梧簿
const std::string kUtf8 = "\xE9\x9D\x92\xE6\xA2\xA7\xE7\xB0\xBF";

TEST(CharsetConverter, GbkAndUtf8BothWays) {
  CharsetConverter toUtf8("UTF-8", "GBK");
  CharsetConverter toGbk("GBK", "UTF-8");
  ASSERT_TRUE(toUtf8.valid() && toGbk.valid());
  EXPECT_EQ(toUtf8.convertAll("a" + kGbk + "\n"), "a" + kUtf8 + "\n");
  EXPECT_EQ(toGbk.convertAll("a" + kUtf8 + "\n"), "a" + kGbk + "\n");
}

TEST(CharsetConverter, CharacterCutByThePieceWaitsForTheRest) {
  CharsetConverter toGbk("GBK", "UTF-8");
  std::string out;
  const std::string first = "x" + kUtf8.substr(0, 4);
  EXPECT_EQ(toGbk.convert(first, out, false), 4u);  // "x" and 青
  EXPECT_EQ(out, "x\xC7\xE0");
  std::string rest = first.substr(4) + kUtf8.substr(4);
  EXPECT_EQ(toGbk.convert(rest, out, false), rest.size());
  EXPECT_EQ(out, "x" + kGbk);
}

TEST(CharsetConverter, WhatHasNoFormBecomesAQuestionMark) {
  CharsetConverter toGbk("GBK", "UTF-8");
  EXPECT_EQ(toGbk.convertAll("a\xF0\x9F\x98\x80z"), "a?z");      // an emoji
  EXPECT_EQ(toGbk.convertAll("a\xFFz"), "a?z");                  // not UTF-8
  EXPECT_EQ(toGbk.convertAll("a\xE9\x9D"), "a?");                // cut off at the end
  CharsetConverter toUtf8("UTF-8", "GBK");
  EXPECT_EQ(toUtf8.convertAll("a\xFFz"), "a?z");
  EXPECT_EQ(toUtf8.convertAll("a\xC7"), "a?");
}

}  // namespace
}  // namespace qingwu
