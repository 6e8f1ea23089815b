#include "spreadsheet/text/charset_hint.h"

#include <string>

#include "charset/charset_converter.h"
#include "roster/field_rules.h"
#include "spreadsheet/cells/first_rows.h"

namespace qingwu {
namespace {

constexpr size_t kBytesLookedAt = 1 << 16;

// A cell made of question marks alone, quotes and blanks around it aside:
// what a character set without Chinese writes for a Chinese text.
bool isQuestionMarks(std::string_view cell) {
  cell = withoutBlanksAround(cell);
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
    cell = withoutBlanksAround(cell.substr(1, cell.size() - 2));
  }
  return !cell.empty() && cell.find_first_not_of('?') == std::string_view::npos;
}

bool hasCellsOfQuestionMarks(std::string_view line) {
  for (char delimiter : {',', '\t', ';'}) {
    size_t found = 0;
    for (size_t from = 0; from <= line.size();) {
      size_t to = line.find(delimiter, from);
      if (to == std::string_view::npos) to = line.size();
      found += isQuestionMarks(line.substr(from, to - from));
      from = to + 1;
    }
    if (found >= 2) return true;
  }
  return false;
}

// Whether `bytes` hold a sequence that is no character of `charset`; the
// end may cut a character, which is no fault.
bool malformedIn(std::string_view bytes, const char* charset) {
  CharsetConverter toUtf32("UTF-32LE", charset, std::string(4, '\0'));
  std::string wide;
  toUtf32.convert(bytes, wide, false);
  return toUtf32.malformed() > 0;
}

}  // namespace

bool readsLikeAnotherCharset(std::string_view csv) {
  size_t lines = 0;
  for (size_t start = 0; start < csv.size() && lines < kFirstRows;) {
    size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    const std::string_view line = withoutBlanksAround(csv.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    ++lines;
    if (hasCellsOfQuestionMarks(line)) return true;
  }
  const std::string_view head = csv.substr(0, kBytesLookedAt);
  return malformedIn(head, "UTF-8") && malformedIn(head, "GBK");
}

}  // namespace qingwu
