#include "charset/charset_converter.h"

#include <gtest/gtest.h>

#include "charset/gbk_character.h"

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
  // Four bytes of kUtf8 are the three of 青 and the first of 梧, so of these five bytes convert uses
  // four and leaves one.
  const std::string first = "x" + kUtf8.substr(0, 4);
  EXPECT_EQ(toGbk.convert(first, out, false), 4u);  // "x" and 青
  EXPECT_EQ(out, "x\xC7\xE0");
  std::string rest = first.substr(4) + kUtf8.substr(4);
  EXPECT_EQ(toGbk.convert(rest, out, false), rest.size());
  EXPECT_EQ(out, "x" + kGbk);
}

TEST(CharsetConverter, WhatHasNoFormBecomesAQuestionMark) {
  CharsetConverter toGbk("GBK", "UTF-8");
  // The four bytes of the emoji give one mark, not four.
  EXPECT_EQ(toGbk.convertAll("a\xF0\x9F\x98\x80z"), "a?z");      // an emoji
  EXPECT_EQ(toGbk.convertAll("a\xFFz"), "a?z");                  // not UTF-8
  EXPECT_EQ(toGbk.convertAll("a\xE9\x9D"), "a?");                // cut off at the end
  CharsetConverter toUtf8("UTF-8", "GBK");
  EXPECT_EQ(toUtf8.convertAll("a\xFFz"), "a?z");
  EXPECT_EQ(toUtf8.convertAll("a\xC7"), "a?");
}

// Converts `input` piece by piece and expects what one conversion of the
// whole gives: the same bytes, the same replacements, nothing left over.
void expectPiecesGiveTheWhole(const char* to, const char* from, const std::string& input) {
  CharsetConverter once(to, from, "#");
  ASSERT_TRUE(once.valid());
  const std::string whole = once.convertAll(input);
  std::vector<size_t> pieces = {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}};
  for (size_t piece : pieces) {
    CharsetConverter converter(to, from, "#");
    std::string out;
    std::string rest;
    for (size_t at = 0; at < input.size(); at += piece) {
      // Tells convert that no more bytes follow, so a character still incomplete must be replaced
      // instead of left in rest. With 20000 bytes in pieces of 4096 it is true for the piece at
      // 16384.
      const bool last = at + piece >= input.size();
      rest += input.substr(at, piece);
      rest.erase(0, converter.convert(rest, out, last));
    }
    EXPECT_TRUE(rest.empty()) << "pieces of " << piece;
    EXPECT_TRUE(out == whole) << "pieces of " << piece;
    EXPECT_EQ(converter.replacements(), once.replacements()) << "pieces of " << piece;
    EXPECT_EQ(converter.malformed(), once.malformed()) << "pieces of " << piece;
  }
}

std::string randomBytes(uint64_t seed, size_t size, const std::string& alphabet = "") {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    // The product wraps modulo 2^64, so a seed gives the same bytes on every run. The top byte is
    // used because the low bits of such a generator repeat after short periods.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const auto byte = static_cast<unsigned char>(seed >> 56);
    bytes += alphabet.empty() ? static_cast<char>(byte) : alphabet[byte % alphabet.size()];
  }
  return bytes;
}

TEST(CharsetConverter, PiecesOfGbkGiveWhatTheWholeGives) {
  for (const std::string& input : {randomBytes(1, 20000), "a" + kGbk + "\x81", std::string("\xD5")}) {
    expectPiecesGiveTheWhole("UTF-8", "GBK", input);
  }
}

TEST(CharsetConverter, PiecesOfUtf8GiveWhatTheWholeGives) {
  // The literal is split after \xFF because a hex escape would take the following a as another
  // digit. Drawing only from lead and continuation bytes makes nearly valid sequences far more
  // frequent than uniform bytes do.
  const std::string utf8ish = "\x80\xBF\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF" "a\xA0\x9F";
  for (const std::string& input : {randomBytes(2, 20000), randomBytes(3, 20000, utf8ish),
                                   "x" + kUtf8 + "\xF0\x9F\x98\x80", std::string("\xE4\xB8"),
                                   std::string("a\xF0\x9F\x98")}) {
    expectPiecesGiveTheWhole("GBK", "UTF-8", input);
  }
}

// Every reader of GBK bytes cuts them by one rule: a lead byte and a trail
// byte are a character, anything else a byte of its own; iconv reads a
// pair of that shape as one character too, with a form or without.
TEST(GbkCharacter, ALeadAndATrailAreOneCharacterAndAnythingElseAByte) {
  const struct {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"\xC7\xE0", 2}, {"\x81\x40", 2}, {"\xFE\xFE", 2}, {"\x81\x80", 2},
      {"a\xC7", 1},     {"\xC7", 1},      {"\x80\x40", 1}, {"\xFF\x40", 1},
      {"\xC7\x3F", 1}, {"\xC7\x7F", 1}, {"\xC7\xFF", 1}, {"\xC7\n", 1},
  };
  CharsetConverter toUtf8("UTF-8", "GBK", "?");
  for (const auto& c : cases) {
    EXPECT_EQ(gbkCharacterAt(c.bytes, 0), c.length) << c.bytes;
    std::string utf8;
    if (c.length == 2) EXPECT_EQ(toUtf8.convert(c.bytes, utf8, true), 2u) << c.bytes;
  }
}

}  // namespace
}  // namespace qingwu
