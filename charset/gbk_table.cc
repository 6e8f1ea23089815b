/*
 * Builds a table of the UTF-8 forms of GBK codes, once per process, by asking iconv for each code.
 * instance() has fill() list the single bytes and then the pairs, and convertEach() hands each
 * form back with its place in the list, which is its index in the table. The order of listing is
 * therefore the table's layout, and a lookup has to compute the same index.
 */
#include "charset/gbk_table.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace qingwu {
namespace {

// Converts each code of `codes`, `codeSize` bytes apiece, with iconv, and
// stores its form: what iconv wrote, or none where iconv refused the code.
template <typename Store>
bool convertEach(const std::string& codes, size_t codeSize, const Store& store) {
  iconv_t cd = ::iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string form(8, '\0');
  for (size_t at = 0, index = 0; at < codes.size(); at += codeSize, ++index) {
    char* in = const_cast<char*>(codes.data() + at);
    size_t inLeft = codeSize;
    char* out = form.data();
    size_t outLeft = form.size();
    // A byte that only begins a pair fails here with input unfinished, and so gets no form; a
    // result of more than three bytes is stored as none too.
    const bool converted = ::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                           inLeft == 0 && form.size() - outLeft <= 3;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    store(index, converted ? std::string_view(form.data(), form.size() - outLeft)
                           : std::string_view());
  }
  ::iconv_close(cd);
  return true;
}

void setForm(GbkTable::Form& form, std::string_view bytes) {
  form.size = static_cast<uint8_t>(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) form.bytes[i] = bytes[i];
}

}  // namespace

// The first call fills the table, and other threads wait for it. If iconv does not know the
// charsets the result is null, and stays null on later calls.
const GbkTable* GbkTable::instance() {
  static const std::unique_ptr<GbkTable> table = [] {
    auto filled = std::make_unique<GbkTable>();
    return filled->fill() ? std::move(filled) : nullptr;
  }();
  return table.get();
}

bool GbkTable::fill() {
  std::string singles;
  // Index 0 is byte 0x80 and index 127 is 0xFF.
  for (int byte = 0x80; byte <= 0xFF; ++byte) singles += static_cast<char>(byte);
  std::string pairs;
  // Lead by lead with rising trail bytes; a trail that isTrail() refuses takes no index, so the
  // pairs lie without gaps.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!isTrail(static_cast<unsigned char>(trail))) continue;
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(trail);
    }
  }
  return convertEach(singles, 1, [this](size_t i, std::string_view form) {
           setForm(singles_[i], form);
         }) &&
         convertEach(pairs, 2, [this](size_t i, std::string_view form) {
           setForm(pairs_[i], form);
         });
}

}  // namespace qingwu
