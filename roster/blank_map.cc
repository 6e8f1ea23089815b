/*
 * Sets bit i % 64 of word i / 64 for a blank at byte i, by sixteens under SSE2, then singly for
 * what remains.
 */
#include "roster/blank_map.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qingwu {

void BlankMap::build(std::string_view text) {
  size_ = text.size();
  words_.assign((size_ + 63) / 64, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step: a space, or a byte from 0x09 to 0x0D.
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i four = _mm_set1_epi8(4);
  for (; at + 16 <= size_; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i fromTab = _mm_sub_epi8(chunk, tab);
    // The minimum stands in for an unsigned compare: 0x0D less 0x09 is 4 and passes, while 0x08
    // wraps to 0xFF and fails.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, four), fromTab);
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(chunk, space), control);
    const auto mask = static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(blank)));
    // Since at is a multiple of 16, the sixteen bits never straddle two words.
    words_[at / 64] |= mask << (at % 64);
  }
#endif
  for (; at < size_; ++at) {
    const unsigned char c = bytes[at];
    const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
    words_[at / 64] |= static_cast<uint64_t>(blank) << (at % 64);
  }
}

}  // namespace qingwu
