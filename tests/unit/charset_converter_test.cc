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

// GBK to UTF-8 goes through a table filled from iconv; CP936, glibc's other
// name of the same GBK, goes through iconv itself. Both must give the same
// bytes, the same replacements and the same cut, whatever the input.
TEST(CharsetConverter, TableAndIconvAgreeOnAnyBytes) {
  std::string every;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      every += static_cast<char>(lead);
      every += static_cast<char>(trail);
      every += ' ';
    }
  }
  uint64_t state = 20261220;
  std::string random;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    random += static_cast<char>(state >> 56);
  }
  for (const std::string& input : {every, random, std::string("a\x81"), std::string("\xD5")}) {
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, input.size()}) {
      CharsetConverter byTable("UTF-8", "GBK", "\xEF\xBF\xBD");
      CharsetConverter byIconv("UTF-8", "CP936", "\xEF\xBF\xBD");
      ASSERT_TRUE(byIconv.valid());
      std::string fromTable;
      std::string fromIconv;
      std::string restTable;
      std::string restIconv;
      for (size_t at = 0; at < input.size(); at += piece) {
        const bool last = at + piece >= input.size();
        restTable += input.substr(at, piece);
        restIconv += input.substr(at, piece);
        restTable.erase(0, byTable.convert(restTable, fromTable, last));
        restIconv.erase(0, byIconv.convert(restIconv, fromIconv, last));
        ASSERT_EQ(restTable, restIconv) << "pieces of " << piece << " at " << at;
      }
      EXPECT_TRUE(fromTable == fromIconv) << "pieces of " << piece;
      EXPECT_EQ(byTable.replacements(), byIconv.replacements());
    }
  }
}

}  // namespace
}  // namespace qingwu
