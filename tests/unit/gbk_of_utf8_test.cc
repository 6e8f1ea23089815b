// The remembered GBK answers give what iconv gives, at every edge of the
// UTF-8 that the lookup takes itself and of what it hands to iconv.

#include "charset/gbk_of_utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qingwu {
namespace {

// A UTF-8 text and its wanted GBK form. An empty string is a successful answer and differs from
// none, as the row "empty" shows.
struct Case {
  const char* name;
  std::string utf8;
  std::optional<std::string> gbk;  // none: no GBK form, or no UTF-8
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class GbkOfUtf8Edges : public testing::TestWithParam<Case> {};

// Folds the success flag and the text into one value, so whatever a failed conversion left in its
// output is not compared.
std::optional<std::string> answer(bool converted, const std::string& gbk) {
  return converted ? std::optional<std::string>(gbk) : std::nullopt;
}

TEST_P(GbkOfUtf8Edges, GiveWhatIconvGives) {
  const Case& c = GetParam();
  // A new lookup for the case, so the first call starts with nothing remembered and the second can
  // answer from what the first one learned. The order of the two calls matters.
  GbkOfUtf8 lookup;
  std::string first, again, reference;
  const bool firstOk = lookup.convert(c.utf8, &first);
  const bool againOk = lookup.convert(c.utf8, &again);  // from what was remembered
  const bool referenceOk = lookup.convertThroughIconv(c.utf8, &reference);
  EXPECT_EQ(answer(firstOk, first), c.gbk);
  EXPECT_EQ(answer(againOk, again), c.gbk);
  EXPECT_EQ(answer(referenceOk, reference), c.gbk);
}

// An overlong form must not find the answer of the character it imitates: C2 B7 and E0 82 B7 both
// carry the bits of 0xB7, and the second is refused right after the first was looked up. The euro
// rows split the literal before "b" because a hex escape would otherwise take that letter as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, GbkOfUtf8Edges,
    testing::Values(
        Case{"ascii", "Li Lei 7", "Li Lei 7"},
        Case{"chinese", "\xE9\x9D\x92\xE6\xA2\xA7\xE7\xB0\xBF", "\xC7\xE0\xCE\xE0\xB2\xBE"},
        Case{"smallest two-byte form, no GBK form", "\xC2\x80", std::nullopt},
        Case{"two bytes, middle dot", "\xC2\xB7", "\xA1\xA4"},
        Case{"largest two-byte form", "\xDF\xBF", std::nullopt},
        Case{"overlong two bytes", "\xC1\xBF", std::nullopt},
        Case{"a middle dot, then its overlong form", "\xC2\xB7\xE0\x82\xB7", std::nullopt},
        Case{"smallest three-byte form", "\xE0\xA0\x80", std::nullopt},
        Case{"overlong three bytes", "\xE0\x9F\xBF", std::nullopt},
        Case{"last before the surrogates", "\xED\x9F\xBF", std::nullopt},
        Case{"a surrogate", "\xED\xA0\x80", std::nullopt},
        Case{"largest three-byte form", "\xEF\xBF\xBF", std::nullopt},
        Case{"euro sign, one GBK byte", "a\xE2\x82\xAC" "b", "a\x80" "b"},
        Case{"ideographic space", "\xE3\x80\x80", "\xA1\xA1"},
        Case{"beyond the plane, through iconv", "\xF0\x9F\x98\x80", std::nullopt},
        Case{"cut at the end", "\xE9\x9D", std::nullopt},
        Case{"continuation missing", "\xE9\x41\x41", std::nullopt},
        Case{"lone continuation", "a\x80", std::nullopt},
        Case{"no UTF-8 byte", "\xFF", std::nullopt},
        Case{"no GBK form after a good one", "\xE9\x9D\x92\xE0\xB8\x81", std::nullopt},
        Case{"empty", "", std::string()}));

// Every character of the plane, one after another in one text, and each
// alone: the lookup, asked and then remembering, agrees with iconv.
TEST(GbkOfUtf8, EveryCharacterOfThePlaneAsIconvSaysIt) {
  GbkOfUtf8 lookup;
  // The lookup outlives both passes, so the second asks again for characters it has already
  // answered.
  for (int pass = 0; pass < 2; ++pass) {
    // The range includes the surrogates D800 to DFFF, encoded like other three-byte characters, so
    // both ways must agree on those too.
    for (uint32_t c = 0x80; c < 0x10000; ++c) {
      std::string utf8;
      if (c < 0x800) {
        // Shifts bind tighter than the bitwise or: 0xB7 gives C0 | 2 = C2, then 80 | 37 = B7.
        utf8 = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        // For 0x9752 the three parts are 9, 1D and 12, which gives E9 9D 92.
        utf8 = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
      }
      std::string viaLookup, viaIconv;
      const bool lookupOk = lookup.convert(utf8, &viaLookup);
      const bool iconvOk = lookup.convertThroughIconv(utf8, &viaIconv);
      // Stops at the first character that differs, so one broken rule does not report tens of
      // thousands of failures.
      ASSERT_EQ(answer(lookupOk, viaLookup), answer(iconvOk, viaIconv)) << std::hex << c;
    }
  }
}

}  // namespace
}  // namespace qingwu
