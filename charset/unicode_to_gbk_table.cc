/*
 * Builds the reverse of GbkTable once per process: its multi-byte forms are decoded to code points
 * and, joined by line ends, sent through iconv together. Answers are matched to code points by
 * position alone, so the text and the code point list must grow in step. A failed fill leaves
 * instance() null from then on, since the static is initialized once.
 */
#include "charset/unicode_to_gbk_table.h"

#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "charset/gbk_table.h"

namespace qingwu {
namespace {

// The code point of the UTF-8 character `form` (one to three bytes).
uint32_t codePointOf(const GbkTable::Form& form) {
  const auto byte = [&form](int i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(form.bytes[i]));
  };
  switch (form.size) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    // Three bytes: E4 B8 AD gives 0x4000 | 0xE00 | 0x2D, which is 0x4E2D.
    default: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
}

}  // namespace

const UnicodeToGbkTable* UnicodeToGbkTable::instance() {
  static const std::unique_ptr<UnicodeToGbkTable> table = [] {
    auto filled = std::make_unique<UnicodeToGbkTable>();
    return filled->fill() ? std::move(filled) : nullptr;
  }();
  return table.get();
}

// The characters that GBK's characters become, each followed by a line end,
// go through iconv in one conversion; each answer ends at its line end.
bool UnicodeToGbkTable::fill() {
  const GbkTable* gbk = GbkTable::instance();
  if (gbk == nullptr) return false;
  std::string characters;
  std::vector<uint32_t> codePoints;
  const auto add = [&](const GbkTable::Form& form) {
    // Size 0, a code that is no character, is dropped here too; codePointOf() would take it for
    // three bytes.
    if (form.size < 2) return;  // ASCII stays ASCII
    characters.append(form.bytes, form.size);
    characters += '\n';
    codePoints.push_back(codePointOf(form));
  };
  gbk->forEachForm(add);
  iconv_t cd = ::iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string answers(characters.size() * 2, '\0');
  char* in = characters.data();
  size_t inLeft = characters.size();
  char* out = answers.data();
  size_t outLeft = answers.size();
  const bool converted = ::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
  ::iconv_close(cd);
  if (!converted) return false;
  answers.resize(answers.size() - outLeft);
  size_t at = 0;
  for (uint32_t codePoint : codePoints) {
    const size_t end = answers.find('\n', at);
    // Fewer line ends than code points means the answers no longer line up, so the whole table is
    // given up.
    if (end == std::string::npos) return false;
    // An answer of any length but 1 or 2 leaves the entry at 0, which find() reports as none.
    if (end - at == 1) codes_[codePoint] = static_cast<unsigned char>(answers[at]);
    if (end - at == 2) {
      codes_[codePoint] = static_cast<uint16_t>((static_cast<unsigned char>(answers[at]) << 8) |
                                                static_cast<unsigned char>(answers[at + 1]));
    }
    at = end + 1;
  }
  return true;
}

}  // namespace qingwu
