#include "charset/charset_converter.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "charset/gbk_table.h"

namespace qingwu {

CharsetConverter::CharsetConverter(const char* to, const char* from, std::string replacement)
    : cd_(::iconv_open(to, from)),
      fromUtf8_(std::strcmp(from, "UTF-8") == 0),
      replacement_(std::move(replacement)) {
  if (valid() && std::strcmp(from, "GBK") == 0 && std::strcmp(to, "UTF-8") == 0) {
    table_ = GbkTable::instance();
  }
}

CharsetConverter::~CharsetConverter() {
  if (valid()) ::iconv_close(cd_);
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
    // A run of ASCII, eight bytes at a time, goes as it is.
    size_t run = at;
    for (uint64_t eight; run + 8 <= size; run += 8) {
      std::memcpy(&eight, bytes + run, sizeof eight);
      if ((eight & 0x8080808080808080ull) != 0) break;
    }
    while (run < size && bytes[run] < 0x80) ++run;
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
      ++at;
      continue;
    }
    const unsigned char trail = bytes[at + 1];
    if (!GbkTable::isTrail(trail)) {
      replace(output, replaced);  // the lead alone; the next byte stands for itself
      ++at;
      continue;
    }
    append(table_->pair(lead, trail), output, replaced);
    at += 2;
  }
  return at;
}

size_t CharsetConverter::convert(std::string_view input, std::string& output, bool final,
                                 std::vector<size_t>* replaced) {
  if (table_ != nullptr) return convertByTable(input, output, final, replaced);
  size_t used = 0;
  while (used < input.size()) {
    size_t outputStart = output.size();
    size_t room = (input.size() - used) * 2 + 16;
    output.resize(outputStart + room);
    char* in = const_cast<char*>(input.data() + used);
    size_t inLeft = input.size() - used;
    char* out = output.data() + outputStart;
    size_t outLeft = room;
    size_t result = ::iconv(cd_, &in, &inLeft, &out, &outLeft);
    int error = errno;
    output.resize(outputStart + (room - outLeft));
    used = input.size() - inLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (error == EINVAL && !final) break;
    replace(output, replaced);
    used += error == EINVAL ? inLeft : malformedLength(input.substr(used));
  }
  return used;
}

std::string CharsetConverter::convertAll(std::string_view input) {
  std::string output;
  convert(input, output, true);
  return output;
}

}  // namespace qingwu
