#include "charset/charset_converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "charset/gbk_table.h"
#include "charset/unicode_to_gbk_table.h"

namespace qingwu {
namespace {

// The ASCII bytes from `at` on, eight at a time where they can.
size_t asciiRunEnd(const unsigned char* bytes, size_t at, size_t size) {
  for (uint64_t eight; at + 8 <= size; at += 8) {
    std::memcpy(&eight, bytes + at, sizeof eight);
    if ((eight & 0x8080808080808080ull) != 0) break;
  }
  while (at < size && bytes[at] < 0x80) ++at;
  return at;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A well-formed UTF-8 sequence of four bytes at `bytes` (RFC 3629: no
// overlong form, nothing beyond U+10FFFF).
bool wellFormedFourBytes(const unsigned char* bytes, size_t left) {
  const unsigned lead = bytes[0];
  if (lead < 0xF0 || lead > 0xF4 || left < 4) return false;
  if (!continuation(bytes[1]) || !continuation(bytes[2]) || !continuation(bytes[3])) return false;
  return !(lead == 0xF0 && bytes[1] < 0x90) && !(lead == 0xF4 && bytes[1] > 0x8F);
}

// A well-formed two- or three-byte UTF-8 sequence (RFC 3629: no overlong
// form, no surrogate) at `bytes`: its code point and length.
bool wellFormedBmpCharacter(const unsigned char* bytes, size_t left, uint32_t* codePoint,
                            size_t* length) {
  const unsigned lead = bytes[0];
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !continuation(bytes[1])) return false;
    *codePoint = ((lead & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
    *length = 2;
    return true;
  }
  if (lead < 0xE0 || lead > 0xEF || left < 3) return false;
  const unsigned second = bytes[1];
  if (!continuation(bytes[1]) || !continuation(bytes[2])) return false;
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) return false;
  *codePoint = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
  *length = 3;
  return true;
}

}  // namespace

CharsetConverter::CharsetConverter(const char* to, const char* from, std::string replacement,
                                   Method method)
    : cd_(::iconv_open(to, from)),
      fromUtf8_(std::strcmp(from, "UTF-8") == 0),
      replacement_(std::move(replacement)),
      from_(from) {
  if (!valid() || method != Method::kFastest) return;
  if (std::strcmp(from, "GBK") == 0 && std::strcmp(to, "UTF-8") == 0) table_ = GbkTable::instance();
  if (fromUtf8_ && std::strcmp(to, "GBK") == 0) toGbkTable_ = UnicodeToGbkTable::instance();
}

CharsetConverter::~CharsetConverter() {
  if (valid()) ::iconv_close(cd_);
  if (probe_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(probe_);
}

bool CharsetConverter::wellFormed(std::string_view rest, size_t length) {
  if (probe_ == reinterpret_cast<iconv_t>(-1)) probe_ = ::iconv_open("UTF-32LE", from_.c_str());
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
  if (lead >= 0x81 && lead <= 0xFE && rest.size() >= 2) {
    const auto trail = static_cast<unsigned char>(rest[1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 1;
}

void CharsetConverter::replace(std::string& output, std::vector<size_t>* replaced) {
  if (replaced != nullptr) replaced->push_back(output.size());
  output += replacement_;
  ++replacements_;
}

void CharsetConverter::append(const GbkTableForm& form, std::string& output,
                              std::vector<size_t>* replaced) {
  if (form.size == 0) {
    replace(output, replaced);
    ++malformed_;  // every GBK character has a Unicode form
  } else {
    output.append(form.bytes, form.size);
  }
}

size_t CharsetConverter::convertByTable(std::string_view input, std::string& output, bool final,
                                        std::vector<size_t>* replaced) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  const size_t size = input.size();
  size_t at = 0;
  while (at < size) {
    // A run of ASCII goes as it is.
    const size_t run = asciiRunEnd(bytes, at, size);
    output.append(input.data() + at, run - at);
    if ((at = run) == size) break;

    const unsigned char lead = bytes[at];
    if (!GbkTable::isLead(lead)) {
      append(table_->single(lead), output, replaced);
      ++at;
      continue;
    }
    if (at + 1 == size) {
      if (!final) break;  // the next piece completes it
      replace(output, replaced);
      ++malformed_;
      ++at;
      continue;
    }
    const unsigned char trail = bytes[at + 1];
    if (!GbkTable::isTrail(trail)) {
      replace(output, replaced);  // the lead alone; the next byte stands for itself
      ++malformed_;
      ++at;
      continue;
    }
    append(table_->pair(lead, trail), output, replaced);
    at += 2;
  }
  return at;
}


size_t CharsetConverter::convertFromUtf8ByTable(std::string_view input, std::string& output,
                                                bool final, std::vector<size_t>* replaced) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  const size_t size = input.size();
  // GBK is never longer than the UTF-8 it comes from: the output grows once
  // and is written in place.
  const size_t start = output.size();
  output.resize(start + size);
  char* out = output.data() + start;
  const auto written = [&] { return static_cast<size_t>(out - output.data()); };
  size_t at = 0;
  while (at < size) {
    const size_t run = asciiRunEnd(bytes, at, size);
    std::memcpy(out, input.data() + at, run - at);
    out += run - at;
    if ((at = run) == size) break;
    uint32_t codePoint = 0;
    size_t length = 0;
    if (wellFormedBmpCharacter(bytes + at, size - at, &codePoint, &length)) {
      if (const uint8_t gbkSize = toGbkTable_->find(codePoint, out)) {
        out += gbkSize;
        at += length;
        continue;
      }
    } else if (wellFormedFourBytes(bytes + at, size - at)) {
      length = 4;
    }
    // What the table does not know goes to iconv, which writes at the end
    // of the output: the room after the written part is given back first.
    const size_t done = written();
    output.resize(done);
    size_t slice = length;
    bool sliceFinal = true;
    if (length == 0) {
      // No whole character: iconv takes it with the ASCII byte that ends
      // it, as no sequence goes on across an ASCII byte, so that iconv sees
      // what it would see of the whole input.
      size_t next = at;
      while (next < size && bytes[next] >= 0x80) ++next;
      slice = (next == size ? size : next + 1) - at;
      sliceFinal = next == size && final;
    }
    const size_t used = convertByIconv(input.substr(at, slice), output, sliceFinal, replaced);
    at += used;
    const size_t converted = output.size();
    output.resize(converted + (size - at));
    out = output.data() + converted;
    if (used < slice) break;  // the next piece completes it
  }
  output.resize(written());
  return at;
}

size_t CharsetConverter::convert(std::string_view input, std::string& output, bool final,
                                 std::vector<size_t>* replaced) {
  if (table_ != nullptr) return convertByTable(input, output, final, replaced);
  if (toGbkTable_ != nullptr) return convertFromUtf8ByTable(input, output, final, replaced);
  return convertByIconv(input, output, final, replaced);
}

size_t CharsetConverter::convertByIconv(std::string_view input, std::string& output, bool final,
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
    const int error = errno;
    output.append(buffer, static_cast<size_t>(out - buffer));
    used = input.size() - inLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (error == EINVAL && !final) break;
    replace(output, replaced);
    const size_t length = error == EINVAL ? inLeft : malformedLength(input.substr(used));
    if (error == EINVAL || !wellFormed(input.substr(used), length)) ++malformed_;
    used += length;
  }
  return used;
}

std::string CharsetConverter::convertAll(std::string_view input) {
  std::string output;
  convert(input, output, true);
  return output;
}

}  // namespace qingwu
