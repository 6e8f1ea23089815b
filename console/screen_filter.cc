/*
 * Copies bytes one at a time, holding back each run of blanks until the next byte decides whether
 * it is written or dropped.
 */
#include "console/screen_filter.h"

namespace qingwu {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F;
}

}  // namespace

void ScreenFilter::filter(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    if (isBlank(c)) {
      // Kept between calls: "ab " and then "\n" in the next call still give "ab\n".
      blanks_ += c;
      continue;
    }
    if (c == '\n') {
      blanks_.clear();
    } else {
      out += blanks_;
      blanks_.clear();
    }
    out += isControl(c) ? '?' : c;
  }
}

void ScreenFilter::release(std::string& out) {
  out += blanks_;
  blanks_.clear();
}

}  // namespace qingwu
