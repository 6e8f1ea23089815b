#include "spreadsheet/csv_rows.h"

#include <csv.h>

namespace qingwu {
namespace {

// What libcsv's callbacks work on. No exception may cross libcsv's C frames:
// one thrown by the reader (the memory ran out) is kept here, the rest of
// the text is no longer given to the parser, and the callbacks it still
// makes are ignored.
struct RowCounter {
  CsvCells& cells;
  size_t column = 0;       // the next cell's column in the row
  uint64_t row = 0;
  int lastLineEnd = -1;    // the character that ended the last call of endRow
  bool failed = false;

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

  template <typename Call>
  void guarded(Call call) noexcept {
    if (failed) return;
    try {
      call();
    } catch (...) {
      failed = true;
    }
  }
};

void onField(void* data, size_t size, void* counter) {
  auto* rows = static_cast<RowCounter*>(counter);
  rows->guarded([&] {
    rows->cells.cell(rows->column++, std::string_view(static_cast<const char*>(data), size));
  });
}

void onRowEnd(int lineEnd, void* counter) {
  auto* rows = static_cast<RowCounter*>(counter);
  rows->guarded([&] { rows->endRow(lineEnd); });
}

// libcsv's parser, freed when its owner goes.
class CsvParser {
 public:
  explicit CsvParser(unsigned char options) : made_(csv_init(&parser_, options) == 0) {}
  ~CsvParser() {
    if (made_) csv_free(&parser_);
  }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;

  bool made() const { return made_; }
  struct csv_parser* get() { return &parser_; }

 private:
  struct csv_parser parser_;
  bool made_;
};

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
  // The text goes to the parser in pieces, so that a failure stops it soon.
  constexpr size_t kPiece = 1 << 16;
  CsvParser parser(CSV_REPALL_NL);
  if (!parser.made()) return false;
  csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter));
  if (delimiter == '\t') csv_set_space_func(parser.get(), isSpaceButTab);
  RowCounter counter{cells};
  for (size_t at = 0; at < text.size() && !counter.failed; at += kPiece) {
    const std::string_view piece = text.substr(at, kPiece);
    if (csv_parse(parser.get(), piece.data(), piece.size(), onField, onRowEnd, &counter) !=
        piece.size()) {
      return false;
    }
  }
  if (!counter.failed) csv_fini(parser.get(), onField, onRowEnd, &counter);
  if (!counter.failed) counter.guarded([&] { cells.end(); });
  return !counter.failed;
}

}  // namespace qingwu
