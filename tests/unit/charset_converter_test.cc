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

// Converts `input` piece by piece with both converters and expects the same
// bytes, the same replacements and the same cut after every piece.
void expectSameConversion(const char* to, const char* from, const std::string& input) {
  // Small pieces for small inputs: iconv is slow at every character it
  // refuses, and the large inputs are made of such characters.
  std::vector<size_t> pieces = {size_t{4096}, input.size()};
  if (input.size() < 50000) pieces.insert(pieces.end(), {size_t{1}, size_t{7}});
  for (size_t piece : pieces) {
    CharsetConverter byTable(to, from, "#");
    CharsetConverter byIconv(to, from, "#", CharsetConverter::Method::kIconvOnly);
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
    EXPECT_EQ(byTable.malformed(), byIconv.malformed());
  }
}

std::string randomBytes(uint64_t seed, size_t size, const std::string& alphabet = "") {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const auto byte = static_cast<unsigned char>(seed >> 56);
    bytes += alphabet.empty() ? static_cast<char>(byte) : alphabet[byte % alphabet.size()];
  }
  return bytes;
}

// GBK to UTF-8 goes through a table filled from iconv, and must give what
// iconv itself gives.
TEST(CharsetConverter, GbkTableAgreesWithIconvOnAnyBytes) {
  std::string every;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      every += static_cast<char>(lead);
      every += static_cast<char>(trail);
      every += ' ';
    }
  }
  for (const std::string& input : {every, randomBytes(1, 200000), std::string("a\x81"),
                                   std::string("\xD5")}) {
    expectSameConversion("UTF-8", "GBK", input);
  }
}

// UTF-8 to GBK takes the table for well-formed characters it knows and
// iconv for the rest, and must give what iconv alone gives.
TEST(CharsetConverter, Utf8TableAgreesWithIconvOnAnyBytes) {
  std::string everyCharacter;
  for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    everyCharacter += CharsetConverter("UTF-8", "UTF-32LE")
                          .convertAll(std::string(reinterpret_cast<const char*>(&c), 4));
  }
  std::string everyStart;  // each lead byte with each second byte, then more
  for (int lead = 0x80; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      everyStart += {static_cast<char>(lead), static_cast<char>(second), '\x80', 'a'};
      everyStart += {static_cast<char>(lead), static_cast<char>(second), 'b'};
    }
  }
  const std::string utf8ish = "\x80\xBF\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF" "a\xA0\x9F";
  for (const std::string& input : {everyCharacter, everyStart, randomBytes(2, 200000),
                                   randomBytes(3, 200000, utf8ish), std::string("\xE4\xB8"),
                                   std::string("a\xF0\x9F\x98")}) {
    expectSameConversion("GBK", "UTF-8", input);
  }
}

}  // namespace
}  // namespace qingwu
