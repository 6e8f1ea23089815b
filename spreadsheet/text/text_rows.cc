#include "spreadsheet/text/text_rows.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "roster/field_rules.h"
#include "spreadsheet/cells/cell_charset.h"
#include "spreadsheet/cells/field_names.h"
#include "spreadsheet/cells/first_rows.h"
#include "spreadsheet/text/csv_rows.h"

namespace qingwu {
namespace {

std::string_view trimmed(std::string_view cell) {
  while (!cell.empty() && isBlankByte(cell.front())) cell.remove_prefix(1);
  while (!cell.empty() && isBlankByte(cell.back())) cell.remove_suffix(1);
  return cell;
}

// The delimiter of the header row: the first of the first non-empty lines
// (first_rows.h) whose cells, split at commas or at tabs, name three fields. Without
// such a line, the delimiter the first row uses.
char headerDelimiter(std::string_view csv, CellCharset& charset) {
  size_t lines = 0;
  std::string gbk;
  for (size_t start = 0; start < csv.size() && lines < kFirstRows;) {
    size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    const std::string_view line = trimmed(csv.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    ++lines;
    for (char delimiter : {',', '\t'}) {
      std::array<bool, kFieldCount> named = {};
      // A header has its names among a row's first cells (more is a bad row).
      size_t cells = 0;
      for (size_t from = 0; from <= line.size() && cells++ < kMostCellsOfARow;) {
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

}  // namespace

namespace {

// Reads `pieces` on until `text` holds `size` bytes or the text ends.
void readUpTo(TextPieces& pieces, size_t size, std::string* text) {
  while (text->size() < size && pieces.next(text)) {
  }
}

// The text's first bytes, read already, given again a piece at a time as
// they came (so that the reader meets the same edges in them as after
// them), then the rest.
class StartThenRest : public TextPieces {
 public:
  StartThenRest(std::string start, TextPieces& rest, size_t piece)
      : start_(std::move(start)), rest_(rest), piece_(piece) {}

  bool next(std::string* text) override {
    if (given_ == start_.size()) return rest_.next(text);
    const size_t size = std::min(piece_, start_.size() - given_);
    text->append(start_, given_, size);
    given_ += size;
    if (given_ == start_.size()) {
      start_ = std::string();
      given_ = 0;
    }
    return true;
  }

 private:
  std::string start_;
  TextPieces& rest_;
  size_t piece_;
  size_t given_ = 0;
};

// The bytes of `source` from its start, `size` of them at most.
bool readHead(TextSource& source, size_t size, size_t piece, std::string* head) {
  head->clear();
  while (head->size() < size) {
    const size_t have = head->size();
    const size_t room = std::min(piece, size - have);
    head->resize(have + room);
    const ssize_t got = source.read(head->data() + have, room);
    head->resize(have + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) return false;
    if (got == 0) break;
  }
  source.rewind();
  return true;
}

}  // namespace

TextRows::TextRows(TextSource& source, SpreadsheetText::Encoding encoding, size_t rowsAtATime,
                   size_t piece)
    : rowsAtATime_(rowsAtATime) {
  if (!readHead(source, kTextHeadBytes, std::min(piece, kTextPiece), &head_)) {
    failed_ = true;
    return;
  }
  utf16_ = hasUtf16Mark(head_) || encoding == SpreadsheetText::Encoding::kUtf16;
  if (!utf16_ && !looksLikeText(head_)) return;
  TextEncoding found;
  if (!findTextEncoding(source, encoding, piece, &found)) {
    failed_ = true;
    return;
  }
  text_.emplace(source, found, piece);
  std::string start;
  readUpTo(*text_, kTextHeadBytes, &start);
  CellCharset charset(text_->encoding());
  const char delimiter =
      headerDelimiter(std::string_view(start).substr(0, kTextHeadBytes), charset);
  const size_t lookAhead = std::min(piece, kCsvLookAhead);
  pieces_ = std::make_unique<StartThenRest>(std::move(start), *text_, lookAhead);
  reader_.emplace(*pieces_, delimiter, CsvReading::kPlainLinesSplitAtOnce, lookAhead);
}

bool TextRows::next(CellTable* table) {
  table->clearRows();
  table->encoding = text_->encoding();
  return reader_->read(table, rowsAtATime_);
}

}  // namespace qingwu
