#include "spreadsheet/csv_rows.h"

#include <csv.h>

namespace qingwu {
namespace {

struct RowReader {
  const std::function<bool(const CsvRow&)>& take;
  CsvRow row;
  size_t cells = 0;          // the cells of the row so far
  int lastLineEnd = -1;      // the character that ended the last call of endRow
  bool stopped = false;

  void addCell(const char* data, size_t size) {
    if (row.cells.size() <= cells) row.cells.emplace_back();
    row.cells[cells++].assign(data, size);
  }

  // Called with the character that ends a row, or for each line end outside
  // a row (CSV_REPALL_NL): an empty line, or the LF of a CR LF.
  void endRow(int lineEnd) {
    const bool secondOfCrLf = cells == 0 && lineEnd == '\n' && lastLineEnd == '\r';
    lastLineEnd = lineEnd;
    if (secondOfCrLf) return;
    ++row.number;
    if (cells == 0 || stopped) return;
    row.cells.resize(cells);
    stopped = !take(row);
    cells = 0;
  }
};

void onField(void* data, size_t size, void* reader) {
  static_cast<RowReader*>(reader)->addCell(static_cast<const char*>(data), size);
}

void onRowEnd(int lineEnd, void* reader) { static_cast<RowReader*>(reader)->endRow(lineEnd); }

int isSpace(unsigned char c) { return c == ' ' || c == '\t'; }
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

bool readCsvRows(std::string_view text, char delimiter,
                 const std::function<bool(const CsvRow&)>& take) {
  struct csv_parser parser;
  if (csv_init(&parser, CSV_REPALL_NL) != 0) return false;
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&parser, delimiter == '\t' ? isSpaceButTab : isSpace);
  RowReader reader{take, {}, 0, -1, false};
  constexpr size_t kPiece = 1 << 16;
  bool parsed = true;
  for (size_t at = 0; parsed && !reader.stopped && at < text.size(); at += kPiece) {
    const std::string_view piece = text.substr(at, kPiece);
    parsed = csv_parse(&parser, piece.data(), piece.size(), onField, onRowEnd, &reader) ==
             piece.size();
  }
  if (parsed && !reader.stopped) csv_fini(&parser, onField, onRowEnd, &reader);
  csv_free(&parser);
  return parsed;
}

}  // namespace qingwu
