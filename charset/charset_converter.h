#pragma once
// Conversion between the program's GBK bytes and another charset, through
// iconv: the terminal's UTF-8, or a spreadsheet's.

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

// U+FFFD in UTF-8: what stands for a sequence with no Unicode form.
constexpr const char* kUtf8ReplacementCharacter = "\xEF\xBF\xBD";

class CharsetConverter {
 public:
  // REQUIRES: iconv knows both charsets (glibc knows GBK and UTF-8).
  // A character with no form in `to`, or a malformed one, becomes
  // `replacement`, which is written in `to`.
  CharsetConverter(const char* to, const char* from, std::string replacement = "?");
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the longest prefix of `input` that ends on a whole character and
  // appends it to `output`. Returns the number of bytes used; the rest begins
  // a character that the next call completes. With `final` there is no next
  // call, and an unfinished character is replaced too. Where `replaced` is
  // given, the offset in `output` of every replacement is added to it.
  size_t convert(std::string_view input, std::string& output, bool final,
                 std::vector<size_t>* replaced = nullptr);

  std::string convertAll(std::string_view input);

  // How many characters were replaced since the converter was made, and
  // how many of them were no character of the source charset at all (the
  // rest were characters with no form in the target).
  size_t replacements() const { return replacements_; }
  size_t malformed() const { return malformed_; }

 private:
  size_t malformedLength(std::string_view rest) const;
  // Whether the malformed sequence at the start of `rest` has all the bytes
  // that malformedLength() could take, so that more input cannot lengthen it.
  bool malformedSequenceEnded(std::string_view rest) const;
  // Whether the `length` bytes of `rest` are one whole character of the
  // source charset, which the target has no form for.
  bool wellFormed(std::string_view rest, size_t length);
  void replace(std::string& output, std::vector<size_t>* replaced);

  iconv_t cd_;
  bool fromUtf8_;
  std::string replacement_;
  size_t replacements_ = 0;
  size_t malformed_ = 0;
  std::string from_;
  iconv_t probe_ = reinterpret_cast<iconv_t>(-1);  // from_ to UTF-32, made when needed
};

}  // namespace qingwu
