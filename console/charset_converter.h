#pragma once
// Conversion between the program's GBK bytes and the terminal's charset.

#include <iconv.h>

#include <string>
#include <string_view>

namespace qingwu {

class CharsetConverter {
 public:
  // REQUIRES: iconv knows both charsets (glibc knows GBK and UTF-8).
  CharsetConverter(const char* to, const char* from);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the longest prefix of `input` that ends on a whole character and
  // appends it to `output`. A character with no form in the target charset,
  // or a malformed one, becomes '?'. Returns the number of bytes used; the
  // rest begins a character that the next call completes. With `final` there
  // is no next call, and an unfinished character becomes '?' too.
  size_t convert(std::string_view input, std::string& output, bool final);

  std::string convertAll(std::string_view input);

 private:
  size_t malformedLength(std::string_view rest) const;

  iconv_t cd_;
  bool fromUtf8_;
};

}  // namespace qingwu
