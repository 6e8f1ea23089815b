#include "spreadsheet/text/csv_rows.h"

#include <csv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace qingwu {
namespace {

// What libcsv's callbacks, and the lines split here, work on. No exception
// may cross libcsv's C frames: one thrown by the reader (the memory ran
// out) is kept here, the rest of the text is no longer read, and the
// callbacks libcsv still makes are ignored.
struct RowCounter {
  CellTable* table;
  size_t column = 0;       // the next cell's column in the row
  uint64_t row = 0;
  int lastLineEnd = -1;    // the character of the last rowEnd()
  // Whether libcsv holds no part of a row. It is given a line at a time (a
  // long one in pieces) and ends a row only at a line end, the last byte it
  // was given: so it holds nothing after a line that it ended with a row's
  // end.
  bool betweenRows = true;
  bool failed = false;
  // The row being read is wider than any list's: its cells are dropped.
  size_t rowBytes = 0;
  bool tooWide = false;
  bool manyCells = false;
  std::vector<TooWideRow> tooWideRows = {};  // the first kTooWideRowsKept
  uint64_t tooWideRowCount = 0;

  void field(std::string_view text) {
    guarded([&] {
      ++column;
      rowBytes += text.size() + 1;
      if (tooWide) return;
      if (column > kMostCellsOfARow || rowBytes > kLongestRow) {
        tooWide = true;
        manyCells = column > kMostCellsOfARow;
        table->dropRow();
        return;
      }
      table->addCell(text, CellKind::kUntyped);
    });
  }

  // Told the character that ends a row, or each line end outside a row
  // (CSV_REPALL_NL): an empty line, or the LF of a CR LF.
  void rowEnd(int lineEnd) {
    betweenRows = true;
    guarded([&] {
      const bool secondOfCrLf = column == 0 && lineEnd == '\n' && lastLineEnd == '\r';
      lastLineEnd = lineEnd;
      if (secondOfCrLf) return;
      ++row;
      if (column == 0) return;
      column = 0;
      rowBytes = 0;
      if (tooWide) {
        tooWide = false;
        if (tooWideRows.size() < CsvReader::kTooWideRowsKept) tooWideRows.push_back({row, manyCells});
        ++tooWideRowCount;
        return;
      }
      table->endRow(row);
    });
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
  static_cast<RowCounter*>(counter)->field(
      std::string_view(static_cast<const char*>(data), size));
}

void onRowEnd(int lineEnd, void* counter) { static_cast<RowCounter*>(counter)->rowEnd(lineEnd); }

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

// Splits a line that holds no quote as libcsv reads it: cells at the
// delimiter, without the blanks around them (a space, and a tab unless it
// is the delimiter); a line of blanks alone holds no cell at all.
class PlainLines {
 public:
  explicit PlainLines(char delimiter) : delimiter_(delimiter) {
    endsTheLook_['\r'] = endsTheLook_['\n'] = endsTheLook_['"'] = true;
  }

  // Tells the cells and the end of the line at `at`, when it holds no
  // quote and ends in `text` (or `text` is the whole rest), and returns
  // where the next line starts; else returns `at`.
  size_t read(std::string_view text, size_t at, bool textEnds, RowCounter& rows) const {
    size_t end = at;
    while (end < text.size() && !endsTheLook_[static_cast<unsigned char>(text[end])]) ++end;
    if (end < text.size() && text[end] == '"') return at;
    const bool lineEnds = end < text.size();
    if (!lineEnds && !textEnds) return at;
    const std::string_view line = text.substr(at, end - at);
    if (line.find(delimiter_) == std::string_view::npos && trimmed(line).empty()) {
      if (lineEnds) rows.rowEnd(text[end]);  // no cell: as libcsv between rows
      return lineEnds ? end + 1 : end;
    }
    for (size_t from = 0;;) {
      const size_t delimiter = line.find(delimiter_, from);
      rows.field(trimmed(line.substr(from, delimiter - from)));
      if (delimiter == std::string_view::npos) break;
      from = delimiter + 1;
    }
    rows.rowEnd(lineEnds ? text[end] : -1);  // -1: as libcsv's end of the text
    return lineEnds ? end + 1 : end;
  }

 private:
  bool isBlank(char c) const { return c == ' ' || (c == '\t' && delimiter_ != '\t'); }

  std::string_view trimmed(std::string_view cell) const {
    while (!cell.empty() && isBlank(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && isBlank(cell.back())) cell.remove_suffix(1);
    return cell;
  }

  char delimiter_;
  std::array<bool, 256> endsTheLook_ = {};  // a line end or a quote
};

// Where the line at `at` ends, its line end included, or where the piece
// that begins there ends, whichever comes first.
size_t endOfLineOrPiece(std::string_view text, size_t at, size_t piece) {
  const std::string_view rest = text.substr(at, piece);
  const size_t end = rest.find_first_of("\r\n");
  return at + (end == std::string_view::npos ? rest.size() : end + 1);
}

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

namespace {

// A text given whole, handed on a look-ahead at a time: the reader's window
// holds no copy of all of it.
class WholeText : public TextPieces {
 public:
  explicit WholeText(std::string_view text) : text_(text) {}
  bool next(std::string* text) override {
    if (text_.empty()) return false;
    const std::string_view piece = text_.substr(0, kCsvLookAhead);
    text->append(piece);
    text_.remove_prefix(piece.size());
    return true;
  }

 private:
  std::string_view text_;
};

}  // namespace

struct CsvReader::State {
  State(TextPieces& from, char delimiter, CsvReading how, size_t ahead)
      : pieces(from), lookAhead(ahead), reading(how),
        parser(CSV_REPALL_NL), counter{nullptr}, plainLines(delimiter) {
    if (!parser.made()) return;
    csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter));
    if (delimiter == '\t') csv_set_space_func(parser.get(), isSpaceButTab);
  }

  bool parse(std::string_view piece) {
    return csv_parse(parser.get(), piece.data(), piece.size(), onField, onRowEnd, &counter) ==
           piece.size();
  }

  // Makes the window hold at least lookAhead bytes from `at`, or the rest
  // of the text; what lies before `at` is read and goes.
  void fill() {
    while (!ended && window.size() - at < lookAhead) {
      window.erase(0, at);
      at = 0;
      if (!pieces.next(&window)) ended = true;
    }
  }

  std::unique_ptr<WholeText> whole;  // the pieces of a text given whole
  TextPieces& pieces;
  std::string window;  // the text from some point before `at` on
  size_t at = 0;
  bool ended = false;  // the window holds the rest of the text
  size_t lookAhead;
  CsvReading reading;
  CsvParser parser;
  RowCounter counter;
  PlainLines plainLines;
  bool finished = false;
};

CsvReader::CsvReader(std::string_view text, char delimiter, CsvReading reading) {
  auto whole = std::make_unique<WholeText>(text);
  state_ = std::make_unique<State>(*whole, delimiter, reading, kCsvLookAhead);
  state_->whole = std::move(whole);
}

CsvReader::CsvReader(TextPieces& pieces, char delimiter, CsvReading reading, size_t lookAhead)
    : state_(std::make_unique<State>(pieces, delimiter, reading, lookAhead)) {}

CsvReader::~CsvReader() = default;

bool CsvReader::read(CellTable* table, size_t rows) {
  State& s = *state_;
  if (!s.parser.made()) return false;
  s.counter.table = table;
  while (!s.counter.failed) {
    s.fill();
    if (s.at == s.window.size()) break;
    const std::string_view text = s.window;
    if (s.reading == CsvReading::kAllThroughLibcsv) {
      const std::string_view piece = text.substr(s.at, s.lookAhead);
      if (!s.parse(piece)) return false;
      s.at += piece.size();
      continue;
    }
    // Between rows libcsv holds nothing, so a line may skip it, and the
    // table may go to its reader.
    if (s.counter.betweenRows) {
      if (table->rowCount() >= rows) return true;
      const size_t next = s.plainLines.read(text, s.at, s.ended, s.counter);
      if (next != s.at) {
        s.at = next;
        continue;
      }
    }
    const size_t lineEnd = endOfLineOrPiece(text, s.at, s.lookAhead);
    s.counter.betweenRows = false;
    if (!s.parse(text.substr(s.at, lineEnd - s.at))) return false;
    s.at = lineEnd;
  }
  if (!s.counter.failed && !s.finished) {
    s.finished = true;
    csv_fini(s.parser.get(), onField, onRowEnd, &s.counter);
  }
  return !s.counter.failed;
}

bool CsvReader::done() const { return state_->finished; }

const std::vector<TooWideRow>& CsvReader::tooWideRows() const { return state_->counter.tooWideRows; }

uint64_t CsvReader::tooWideRowCount() const { return state_->counter.tooWideRowCount; }

bool readCsv(std::string_view text, char delimiter, CellTable* table, CsvReading reading) {
  CsvReader reader(text, delimiter, reading);
  return reader.read(table, SIZE_MAX);
}

bool readCsv(TextPieces& pieces, char delimiter, CellTable* table, CsvReading reading,
             size_t lookAhead) {
  CsvReader reader(pieces, delimiter, reading, lookAhead);
  return reader.read(table, SIZE_MAX);
}

}  // namespace qingwu
