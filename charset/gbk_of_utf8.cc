#include "charset/gbk_of_utf8.h"

namespace qingwu {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the two- or three-byte sequence at `at`, and its
// length; zero for anything else (the caller asks iconv then). A code point
// is asked of iconv in the bytes it first came in, so the one form that must
// be turned away here is the overlong one, which another code point's bytes
// share.
size_t decodeBmp(std::string_view text, size_t at, uint32_t* codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t left = text.size() - at;
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (!isContinuation(second)) return 0;
    *codePoint = (uint32_t{lead} & 0x1F) << 6 | (second & 0x3F);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF && left >= 3) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (!isContinuation(second) || !isContinuation(third)) return 0;
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    *codePoint = (uint32_t{lead} & 0x0F) << 12 | uint32_t{second & 0x3Fu} << 6 | (third & 0x3F);
    return 3;
  }
  return 0;
}

}  // namespace

GbkOfUtf8::GbkOfUtf8() : iconv_("GBK", "UTF-8"), answers_(new uint16_t[0x10000]()) {}

bool GbkOfUtf8::convertThroughIconv(std::string_view utf8, std::string* gbk) {
  const size_t before = iconv_.replacements();
  gbk->clear();
  iconv_.convert(utf8, *gbk, true);
  return iconv_.replacements() == before;
}

uint16_t GbkOfUtf8::ask(uint32_t codePoint, std::string_view utf8) {
  std::string gbk;
  uint16_t answer = kNoForm;
  if (convertThroughIconv(utf8, &gbk)) {
    if (gbk.size() == 1) answer = kOneByte | static_cast<unsigned char>(gbk[0]);
    if (gbk.size() == 2) {
      answer = static_cast<uint16_t>(static_cast<unsigned char>(gbk[0]) << 8 |
                                     static_cast<unsigned char>(gbk[1]));
    }
  }
  answers_[codePoint] = answer;
  return answer;
}

bool GbkOfUtf8::convert(std::string_view utf8, std::string* gbk) {
  gbk->clear();
  for (size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      gbk->push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = decodeBmp(utf8, at, &codePoint);
    if (length == 0) return convertThroughIconv(utf8, gbk);
    uint16_t answer = answers_[codePoint];
    if (answer == kNotAsked) answer = ask(codePoint, utf8.substr(at, length));
    if (answer == kNoForm) return false;
    if ((answer & 0xFF00) == kOneByte) {
      gbk->push_back(static_cast<char>(answer & 0xFF));
    } else {
      gbk->push_back(static_cast<char>(answer >> 8));
      gbk->push_back(static_cast<char>(answer & 0xFF));
    }
    at += length;
  }
  return true;
}

}  // namespace qingwu
