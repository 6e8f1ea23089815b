/*
 * Finds the header row by comparing cells with the fields' names, and notes which column serves
 * each field. findHeader() gives the rows with visible text in turn to namedColumns(), which fills
 * a Header and counts the fields named; the first row to reach kNamedCellsOfAHeader is taken, even
 * if a later one names more.
 */
#include "spreadsheet/import/roster_header.h"

#include <algorithm>
#include <string>

#include "spreadsheet/cells/field_names.h"

namespace qingwu {
namespace {

// The columns the row names, by the rule above; how many fields it names.
size_t namedColumns(const CellTable& table, size_t row, CellCharset& charset, Header* header) {
  std::array<Naming, kFieldCount> best = {};
  header->row = row;
  header->columnOf = {};
  std::string gbk;
  for (size_t column = 0; column < table.cellCount(row); ++column) {
    if (table.columnHidden(column)) continue;
    gbk.clear();
    // A cell without a GBK form cannot name a field, but the rest of its row still counts.
    if (!charset.toGbk(table.cell(row, column).text, &gbk)) continue;
    for (const FieldInfo& info : kFields) {
      const size_t field = static_cast<size_t>(info.field);
      const Naming naming = namingOf(gbk, info.field);
      // Only a better naming replaces a column: 学号 in column 3 displaces 学籍号 in column 1, and
      // another 学号 in column 5 changes nothing.
      if (naming > best[field]) {
        best[field] = naming;
        header->columnOf[field] = column;
      }
    }
  }
  return static_cast<size_t>(std::count_if(best.begin(), best.end(),
                                           [](Naming naming) { return naming != Naming::kNone; }));
}

}  // namespace

bool rowHoldsText(const CellTable& table, size_t row, const CellCharset& charset) {
  for (size_t column = 0; column < table.cellCount(row); ++column) {
    if (!table.columnHidden(column) && holdsText(table.cell(row, column).text, charset)) {
      return true;
    }
  }
  return false;
}

std::optional<Header> findHeader(const CellTable& table, CellCharset& charset) {
  size_t looked = 0;
  for (size_t row = 0; row < table.rowCount() && looked < kFirstRows; ++row) {
    if (!rowHoldsText(table, row, charset)) continue;
    // Blank rows do not use up the kFirstRows that are looked at.
    ++looked;
    Header header;
    if (namedColumns(table, row, charset, &header) >= kNamedCellsOfAHeader) return header;
  }
  return std::nullopt;
}

}  // namespace qingwu
