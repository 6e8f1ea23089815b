#include "spreadsheet/csv_rows.h"

#include <csv.h>

namespace qingwu {
namespace {

struct RowCounter {
  CsvCells& cells;
  size_t column = 0;       // the next cell's column in the row
  uint64_t row = 0;
  int lastLineEnd = -1;    // the character that ended the last call of endRow

  // Called with the character that ends a row, or for each line end outside
  // a row (CSV_REPALL_NL): an empty line, or the LF of a CR LF.
  void endRow(int lineEnd) {
    const bool secondOfCrLf = column == 0 && lineEnd == '\n' && lastLineEnd == '\r';
    lastLineEnd = lineEnd;
    if (secondOfCrLf) return;
    ++row;
    if (column == 0) return;
    cells.rowEnd(row);
    column = 0;
  }
};

void onField(void* data, size_t size, void* counter) {
  auto* rows = static_cast<RowCounter*>(counter);
  rows->cells.cell(rows->column++, std::string_view(static_cast<const char*>(data), size));
}

void onRowEnd(int lineEnd, void* counter) { static_cast<RowCounter*>(counter)->endRow(lineEnd); }

// With a tab for the delimiter, a tab is no blank to drop around a field.
int isSpaceButTab(unsigned char c) { return c == ' '; }

}  // namespace

char detectDelimiter(std::string_view text) {
  size_t commas = 0;
  size_t tabs = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') {
      if (commas + tabs > 0) break;
      continue;
    }
    if (c == ',') ++commas;
    if (c == '\t') ++tabs;
  }
  return tabs > commas ? '\t' : ',';
}

bool readCsv(std::string_view text, char delimiter, CsvCells& cells) {
  struct csv_parser parser;
  if (csv_init(&parser, CSV_REPALL_NL) != 0) return false;
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  if (delimiter == '\t') csv_set_space_func(&parser, isSpaceButTab);
  RowCounter counter{cells};
  bool parsed = csv_parse(&parser, text.data(), text.size(), onField, onRowEnd, &counter) ==
                text.size();
  if (parsed) csv_fini(&parser, onField, onRowEnd, &counter);
  csv_free(&parser);
  return parsed;
}

}  // namespace qingwu
