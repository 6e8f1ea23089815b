/*
 * Converts text piece by piece through iconv and goes on past whatever iconv stops at. On a stop,
 * convert() measures the offending sequence by the source charset's rule and replaces it, or
 * leaves it unused when more input could still complete it; the caller passes unused bytes again
 * at the front of the next piece. A second descriptor, opened on first need, tells characters the
 * target lacks from malformed bytes.
 */
#include "charset/charset_converter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "charset/gbk_character.h"

namespace qingwu {

// `from` must be spelled exactly "UTF-8" to get the UTF-8 rule for malformed lengths; any other
// name gets the GBK rule.
CharsetConverter::CharsetConverter(const char* to, const char* from, std::string replacement)
    : cd_(::iconv_open(to, from)),
      fromUtf8_(std::strcmp(from, "UTF-8") == 0),
      replacement_(std::move(replacement)),
      from_(from) {}

CharsetConverter::~CharsetConverter() {
  if (valid()) ::iconv_close(cd_);
  if (probe_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(probe_);
}

bool CharsetConverter::wellFormed(std::string_view rest, size_t length) {
  if (probe_ == reinterpret_cast<iconv_t>(-1)) probe_ = ::iconv_open("UTF-32LE", from_.c_str());
  // Without a probe the sequence counts as malformed.
  if (probe_ == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(rest.data());
  size_t inLeft = std::min(length, rest.size());
  char decoded[16];
  char* out = decoded;
  size_t outLeft = sizeof decoded;
  const bool whole = ::iconv(probe_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                     inLeft == 0;
  ::iconv(probe_, nullptr, nullptr, nullptr, nullptr);
  return whole;
}

// Takes the lead byte and the continuation bytes that really follow: E4 B8 41 gives 2, so the 41
// is kept as a letter.
size_t CharsetConverter::malformedLength(std::string_view rest) const {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (fromUtf8_) {
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t whole = 1;
    while (whole < length && whole < rest.size() &&
           (static_cast<unsigned char>(rest[whole]) & 0xC0) == 0x80) {
      ++whole;
    }
    return whole;
  }
  // A GBK pair whose shape is right but that has no Unicode form is one
  // character replaced.
  return gbkCharacterAt(rest, 0);
}

bool CharsetConverter::malformedSequenceEnded(std::string_view rest) const {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (!fromUtf8_) return rest.size() >= 2 || !isGbkLead(rest[0]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return rest.size() >= length;
}

void CharsetConverter::replace(std::string& output, std::vector<size_t>* replaced) {
  // Noted before appending, so it is the offset of the replacement's first byte.
  if (replaced != nullptr) replaced->push_back(output.size());
  output += replacement_;
  ++replacements_;
}

size_t CharsetConverter::convert(std::string_view input, std::string& output, bool final,
                                 std::vector<size_t>* replaced) {
  // Through a buffer of its own, so that a long input with many characters
  // to replace costs no more than one without.
  char buffer[1 << 14];
  size_t used = 0;
  while (used < input.size()) {
    char* in = const_cast<char*>(input.data() + used);
    size_t inLeft = input.size() - used;
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = ::iconv(cd_, &in, &inLeft, &out, &outLeft);
    // Saved at once, since append() may allocate and change errno.
    const int error = errno;
    output.append(buffer, static_cast<size_t>(out - buffer));
    used = input.size() - inLeft;
    if (result != static_cast<size_t>(-1)) break;
    // Only the buffer is full; `used` has already moved on, so the next turn continues from there.
    if (error == E2BIG) continue;
    if (error == EINVAL && !final) break;
    const size_t length = error == EINVAL ? inLeft : malformedLength(input.substr(used));
    // A malformed sequence is replaced as a whole: one that the input's end
    // cuts off may go on in the next piece.
    if (!final && used + length == input.size() && !malformedSequenceEnded(input.substr(used))) {
      break;
    }
    replace(output, replaced);
    // EINVAL gets here only with `final`: a character cut off by the end of the text.
    if (error == EINVAL || !wellFormed(input.substr(used), length)) ++malformed_;
    used += length;
  }
  return used;
}

// Each call is a complete text, but the replacement counts run on from call to call.
std::string CharsetConverter::convertAll(std::string_view input) {
  std::string output;
  convert(input, output, true);
  return output;
}

}  // namespace qingwu
