// Any bytes, cut into pieces anywhere: the reader never crashes, what it
// reads comes back the same after one more write and read, and it says that
// the text was in the saved form exactly when it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/roster_format.h"
#include "roster/saved_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t piece = data[0] % 64 + 1;

  qingwu::StudentList list;
  qingwu::RosterParser parser(list);
  bool read = true;
  for (size_t at = 0; read && at < text.size(); at += piece) {
    read = parser.feed(text.substr(at, piece));
  }
  if (!read || !parser.finish()) return 0;

  const std::string first = qingwu::SavedForm::of(list);
  if (parser.canonical() != (first == text)) std::abort();
  qingwu::StudentList again;
  qingwu::RosterParser reparser(again);
  if (!reparser.feed(first) || !reparser.finish() || qingwu::SavedForm::of(again) != first) std::abort();
  return 0;
}
