/*
 * Chooses the sheet that holds the class list and sorts its rows into records, hidden rows and a
 * possible footer. Rows with text are held in pending_ until there are kFirstRows of them or the
 * sheet ends; the columns are then decided, and the held rows go through place() in order, as
 * later rows do directly. place() passes records to the ListReader and holds back rows that may be
 * the footer. take() gets the tables in row order, and end() follows the last one, since it
 * settles short sheets and writes the footer and hidden-column notices.
 */
#include "spreadsheet/import/list_sheet.h"

#include "spreadsheet/import/roster_header.h"

namespace qingwu {
namespace {

// Whether the field's cell of `row` holds text.
bool holds(const CellTable& table, size_t row, const std::optional<size_t>& column,
           const CellCharset& charset) {
  return column && holdsText(table.cell(row, *column).text, charset);
}

// Whether a row may be a footer's: a cell longer than any field is no note
// but what a text file's reading stopped at, its row a bad row.
bool mayBeFooter(const CellTable& table, size_t row) {
  for (size_t column = 0; column < table.cellCount(row); ++column) {
    if (table.cell(row, column).text.size() > kLongestField) return false;
  }
  return true;
}

}  // namespace

size_t listSheet(const std::vector<CellTable>& sheets) {
  std::optional<size_t> firstVisible;
  for (size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    if (sheets[sheet].sheetHidden) continue;
    if (!firstVisible) firstVisible = sheet;
    CellCharset charset(sheets[sheet].encoding);
    if (findHeader(sheets[sheet], charset)) return sheet;
  }
  return firstVisible.value_or(0);
}

ListRows::ListRows(CellEncoding encoding, ListReader& reader, ListNotices* notices)
    : charset_(encoding), reader_(reader), notices_(notices) {}

void ListRows::take(const CellTable& rows) {
  // Rows copied into pending_ and deferred_ are judged by those tables' own hidden columns, so the
  // flags are set before the first row is copied. They are taken from the first table alone.
  if (!hiddenColumnsCopied_) {
    hiddenColumnsCopied_ = true;
    const std::vector<bool>& hidden = rows.hiddenColumns();
    for (size_t column = 0; column < hidden.size(); ++column) {
      if (hidden[column]) {
        pending_.hideColumn(column);
        deferred_.hideColumn(column);
      }
    }
  }
  for (size_t row = 0; row < rows.rowCount(); ++row) {
    if (columnsKnown_) {
      place(rows, row);
      continue;
    }
    if (!rowHoldsText(rows, row, charset_)) continue;
    pending_.addRowOf(rows, row);
    if (++rowsWithText_ == kFirstRows) decideColumns();
  }
}

void ListRows::end() {
  if (!columnsKnown_) decideColumns();
  if (deferred_.rowCount() > 0) notices_->footerRow = deferred_.rowNumber(0);
  for (size_t column = 0; column < hiddenColumnHoldsText_.size(); ++column) {
    if (hiddenColumnHoldsText_[column]) notices_->hiddenColumns.push_back(column);
  }
}

void ListRows::decideColumns() {
  columnsKnown_ = true;
  const std::optional<Header> header = findHeader(pending_, charset_);
  size_t first = 0;
  if (header) {
    columnOf_ = header->columnOf;
    first = header->row + 1;
    reader_.columns(columnOf_, pending_.rowNumber(header->row));
  } else {
    size_t column = 0;
    // Without a header, hidden columns are stepped over: with column 1 hidden, the fields take
    // columns 0, 2, 3, 4 and 5.
    for (auto& field : columnOf_) {
      while (pending_.columnHidden(column)) ++column;
      field = column++;
    }
    reader_.columns(columnOf_, std::nullopt);
  }
  for (size_t row = first; row < pending_.rowCount(); ++row) place(pending_, row);
  pending_.clearRows();
}

void ListRows::place(const CellTable& table, size_t row) {
  // Noted before the row can be left out below, so text in a hidden column counts even when its
  // row is hidden too.
  if (!table.hiddenColumns().empty()) {
    for (size_t column = 0; column < table.cellCount(row); ++column) {
      if (table.columnHidden(column) && holdsText(table.cell(row, column).text, charset_)) {
        if (hiddenColumnHoldsText_.size() <= column) hiddenColumnHoldsText_.resize(column + 1);
        hiddenColumnHoldsText_[column] = true;
      }
    }
  }
  if (!rowHoldsText(table, row, charset_)) return;
  if (table.rowHidden(row)) {
    notices_->hiddenRows.push_back(table.rowNumber(row));
    return;
  }
  const bool mayEndTheList =
      !holds(table, row, columnOf_[static_cast<size_t>(Field::kNumber)], charset_) &&
      !holds(table, row, columnOf_[static_cast<size_t>(Field::kSex)], charset_) &&
      mayBeFooter(table, row);
  // Before the first row with a number or a sex, such a row goes straight to the reader, since a
  // footer can only follow a record.
  if (mayEndTheList && recordSeen_) {
    deferred_.addRowOf(table, row);  // the footer, unless a record follows
    return;
  }
  if (!mayEndTheList) {
    // The held rows go first, to keep the records in row order. If row 6 has only a name and row 7
    // a number, 6 is read before 7; if the sheet ends after 6, footerRow is 6.
    readDeferredRows();
    recordSeen_ = true;
  }
  reader_.record(table, row);
}

void ListRows::readDeferredRows() {
  for (size_t row = 0; row < deferred_.rowCount(); ++row) reader_.record(deferred_, row);
  deferred_.clearRows();
}

}  // namespace qingwu
