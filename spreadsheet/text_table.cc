#include "spreadsheet/text_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "roster/roster_format.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/field_names.h"
#include "spreadsheet/roster_header.h"

namespace qingwu {
namespace {

std::string_view trimmed(std::string_view cell) {
  while (!cell.empty() && isBlankByte(cell.front())) cell.remove_prefix(1);
  while (!cell.empty() && isBlankByte(cell.back())) cell.remove_suffix(1);
  return cell;
}

// The delimiter of the header row: the first of the first ten non-empty
// lines whose cells, split at commas or at tabs, name three fields. Without
// such a line, the delimiter the first row uses.
char headerDelimiter(std::string_view csv, CellCharset& charset) {
  size_t lines = 0;
  std::string gbk;
  for (size_t start = 0; start < csv.size() && lines < kRowsBeforeTheHeader;) {
    size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    const std::string_view line = trimmed(csv.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    ++lines;
    for (char delimiter : {',', '\t'}) {
      std::array<bool, kFieldCount> named = {};
      for (size_t from = 0; from <= line.size();) {
        size_t to = line.find(delimiter, from);
        if (to == std::string_view::npos) to = line.size();
        std::string_view cell = trimmed(line.substr(from, to - from));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
          cell = cell.substr(1, cell.size() - 2);
        }
        gbk.clear();
        if (charset.toGbk(cell, &gbk)) {
          if (const std::optional<Field> field = fieldNamed(gbk)) {
            named[static_cast<size_t>(*field)] = true;
          }
        }
        from = to + 1;
      }
      if (static_cast<size_t>(std::count(named.begin(), named.end(), true)) >=
          kNamedCellsOfAHeader) {
        return delimiter;
      }
    }
  }
  return detectDelimiter(csv);
}

// Text has few control bytes; any other file (an image, a program, random
// bytes) has many.
bool looksLikeText(std::string_view bytes) {
  const std::string_view start = bytes.substr(0, 1 << 16);
  const size_t controls = static_cast<size_t>(std::count_if(start.begin(), start.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  }));
  // A few in a short file are a mistake in a cell, which its row is told.
  return controls <= std::max<size_t>(4, start.size() / 32);
}

}  // namespace

TextRows::TextRows(std::string_view bytes, SpreadsheetText::Encoding encoding) {
  const bool utf16 = hasUtf16Mark(bytes) || encoding == SpreadsheetText::Encoding::kUtf16;
  if (!utf16 && !looksLikeText(bytes)) return;
  text_.emplace(bytes, encoding);
  CellCharset charset(text_->encoding());
  reader_.emplace(text_->csv(), headerDelimiter(text_->csv(), charset));
}

bool TextRows::next(CellTable* table) {
  table->clearRows();
  table->encoding = text_->encoding();
  return reader_->read(table, kRowsAtATime);
}

}  // namespace qingwu
