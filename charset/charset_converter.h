#pragma once
// Conversion between the program's GBK bytes and another charset, through
// iconv: the terminal's UTF-8, or a spreadsheet's.

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

class GbkTable;
struct GbkTableForm;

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

  // How many characters were replaced since the converter was made.
  size_t replacements() const { return replacements_; }

 private:
  size_t malformedLength(std::string_view rest) const;
  // GBK to UTF-8 through GbkTable, with the same results as through iconv.
  size_t convertByTable(std::string_view input, std::string& output, bool final,
                        std::vector<size_t>* replaced);
  void replace(std::string& output, std::vector<size_t>* replaced);
  void append(const GbkTableForm& form, std::string& output, std::vector<size_t>* replaced);

  iconv_t cd_;
  const GbkTable* table_ = nullptr;
  bool fromUtf8_;
  std::string replacement_;
  size_t replacements_ = 0;
};

}  // namespace qingwu
