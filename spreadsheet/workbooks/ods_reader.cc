/*
 * Recognizes an OpenDocument spreadsheet and turns its content.xml into sheets while the XML is
 * parsed. readOds() first runs styles.xml through a ContentXml without sheets, then content.xml
 * through a second one; both fill the same OdsStyles, so the named styles are known when the cells
 * come. Within a sheet, open() notes attributes and repeats, text() gathers characters, and
 * close() hands a finished cell to its row and a finished row to its sheet. Repeated values that
 * would run past the sheet's edge, or make too many cells, are refused before they are copied.
 */
#include "spreadsheet/workbooks/ods_reader.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "spreadsheet/workbooks/formula_date.h"
#include "spreadsheet/workbooks/number_text.h"
#include "spreadsheet/workbooks/package_parts.h"
#include "spreadsheet/workbooks/serial_date.h"
#include "spreadsheet/workbooks/workbook_limits.h"
#include "spreadsheet/workbooks/xml_events.h"

namespace qingwu {
namespace {

constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
constexpr std::string_view kManifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::string_view kCalcExtension = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// A repeat count: at least 1, at most `most` (one past it, for a count
// larger still, so that a value repeated past the sheet's end is seen).
uint32_t repeatCount(std::string_view value, uint32_t most) {
  if (value.empty()) return 1;
  const unsigned long count = std::strtoul(std::string(value).c_str(), nullptr, 10);
  // With most = 16384, a count of 20000 becomes 16385; 0, or text that is no number, becomes 1.
  return count < 1 ? 1 : count > most ? most + 1 : static_cast<uint32_t>(count);
}

class ManifestXml : public XmlEvents {
 public:
  void open(const XmlElement& element) override {
    // The entry for "/" stands for the package as a whole.
    if (element.ns == kManifest && element.name == "file-entry" &&
        element.attribute(kManifest, "full-path") == "/") {
      spreadsheet = element.attribute(kManifest, "media-type") == kMediaType;
    }
  }
  void close(std::string_view, std::string_view) override {}
  void text(std::string_view) override {}
  bool spreadsheet = false;
};

// What the styles say: which table styles hide their table, which cell
// styles show dates.
struct OdsStyles {
  std::set<std::string> hiddenTableStyles;
  // Kept as two steps, joined when a cell asks, so a data style may be read before or after the
  // cell styles that name it.
  std::map<std::string, std::string> dataStyleOfCellStyle;
  std::set<std::string> dateStyles;

  // Tells a cell without a format from one whose format is no date: only the first lets its
  // formula decide.
  bool cellHasDataStyle(std::string_view cellStyle) const {
    return dataStyleOfCellStyle.count(std::string(cellStyle)) > 0;
  }
  bool cellShowsDate(std::string_view cellStyle) const {
    const auto data = dataStyleOfCellStyle.find(std::string(cellStyle));
    return data != dataStyleOfCellStyle.end() && dateStyles.count(data->second) > 0;
  }
};

// content.xml (or styles.xml, for its styles alone).
class ContentXml : public XmlEvents {
 public:
  ContentXml(OdsStyles& styles, WorkbookSheets* sheets) : styles_(styles), sheets_(sheets) {}

  void open(const XmlElement& element) override {
    // The three depth counters are tested in the same order in close(), so each closing tag undoes
    // the count its opening tag made. A comment has paragraphs of its own, which would otherwise
    // join the cell's text.
    if (annotation_ > 0 || (element.ns == kOffice && element.name == "annotation")) {
      ++annotation_;
      return;
    }
    if (innerTable_ > 0 || (sheet_ != nullptr && element.ns == kTable && element.name == "table")) {
      ++innerTable_;
      return;
    }
    if (paragraph_ > 0) {
      openInParagraph(element);
      return;
    }
    if (element.ns == kStyle) {
      openStyle(element);
    } else if (element.ns == kNumber && element.name == "date-style") {
      styles_.dateStyles.insert(std::string(element.attribute(kStyle, "name")));
    } else if (element.ns == kTable) {
      openTable(element);
    } else if (element.ns == kText && (element.name == "p" || element.name == "h") && inCell_) {
      // The paragraphs a and b give two lines; an empty one still counts as a line.
      if (paragraphs_ > 0) cellText_ += '\n';
      ++paragraphs_;
      paragraph_ = 1;
    }
  }

  void close(std::string_view ns, std::string_view name) override {
    if (annotation_ > 0) {
      --annotation_;
      return;
    }
    if (innerTable_ > 0) {
      --innerTable_;
      return;
    }
    if (paragraph_ > 0) {
      --paragraph_;
      return;
    }
    if (ns == kStyle && name == "style") styleName_.clear();
    if (ns != kTable) return;
    if (name == "table-cell" || name == "covered-table-cell") closeCell();
    if (name == "table-row") closeRow();
    // With sheet_ null again, the next table opens a new sheet and is not taken for an inner
    // table.
    if (name == "table") sheet_ = nullptr;
  }

  void text(std::string_view characters) override {
    if (paragraph_ > 0 && annotation_ == 0 && innerTable_ == 0) cellText_ += characters;
  }

 private:
  void openInParagraph(const XmlElement& element) {
    // Spans and links only add depth, so their text joins the paragraph's.
    ++paragraph_;
    if (element.ns != kText) return;
    if (element.name == "s") {
      const uint32_t spaces = std::min<uint32_t>(repeatCount(element.attribute(kText, "c"), 1024), 1024);
      cellText_.append(spaces, ' ');
    } else if (element.name == "tab") {
      cellText_ += '\t';
    } else if (element.name == "line-break") {
      cellText_ += '\n';
    }
  }

  void openStyle(const XmlElement& element) {
    if (element.name == "style") {
      styleName_ = std::string(element.attribute(kStyle, "name"));
      const std::string_view data = element.attribute(kStyle, "data-style-name");
      if (!data.empty()) styles_.dataStyleOfCellStyle[styleName_] = std::string(data);
    } else if (element.name == "table-properties" && !styleName_.empty() &&
               element.attribute(kTable, "display") == "false") {
      styles_.hiddenTableStyles.insert(styleName_);
    }
  }

  void openTable(const XmlElement& element) {
    const std::string_view name = element.name;
    // Moves day 0 of the day numbers for the cells that follow: 1904-01-01 becomes 19040101 and is
    // split into 1904, 1 and 1. A date that cannot be read leaves the one set before.
    if (name == "null-date") {
      const std::string date = isoDateText(element.attribute(kTable, "date-value"));
      if (date.size() == 8) {
        const long yyyymmdd = std::strtol(date.c_str(), nullptr, 10);
        dates_ = DateSystem::fromNullDate(static_cast<int>(yyyymmdd / 10000),
                                          static_cast<int>(yyyymmdd / 100 % 100),
                                          static_cast<int>(yyyymmdd % 100));
      }
    } else if (name == "table" && sheets_ != nullptr) {
      sheets_->emplace_back();
      // The pointer holds until the vector grows again, which happens only after this table has
      // closed, as a table inside a sheet is counted in innerTable_ instead.
      sheet_ = &sheets_->back();
      sheet_->name = std::string(element.attribute(kTable, "name"));
      sheet_->hidden = styles_.hiddenTableStyles.count(std::string(element.attribute(kTable, "style-name"))) > 0;
      row_ = 0;
      column_ = 0;
      cellsOfTheSheet_ = 0;
    } else if (sheet_ == nullptr) {
      return;
    } else if (name == "table-column") {
      const uint32_t count = repeatCount(element.attribute(kTable, "number-columns-repeated"), kSheetColumns);
      const std::string_view visibility = element.attribute(kTable, "visibility");
      for (uint32_t i = 0; i < count && column_ < kSheetColumns; ++i, ++column_) {
        // Any value but visible hides the column, collapse and filter alike.
        if (!visibility.empty() && visibility != "visible") sheet_->hiddenColumns.insert(column_);
      }
    } else if (name == "table-row") {
      rowRepeat_ = repeatCount(element.attribute(kTable, "number-rows-repeated"), kSheetRows);
      const std::string_view visibility = element.attribute(kTable, "visibility");
      rowHidden_ = !visibility.empty() && visibility != "visible";
      // Before the first row column_ counts the declared columns; from here it is the place of the
      // row's next cell.
      column_ = 0;
      rowCells_.clear();
    } else if (name == "table-cell" || name == "covered-table-cell") {
      // A cell covered by a merged one still takes up its columns; without it the cells after it
      // would move left.
      openCell(element);
    }
  }

  void openCell(const XmlElement& element) {
    inCell_ = true;
    paragraphs_ = 0;
    cellText_.clear();
    cellRepeat_ = repeatCount(element.attribute(kTable, "number-columns-repeated"), kSheetColumns);
    const std::string_view type = element.attribute(kOffice, "value-type");
    const std::string_view extension = element.attribute(kCalcExtension, "value-type");
    cell_ = {};
    // An error's text is left empty here, so closeCell() takes what the cell shows, such as
    // #VALUE!.
    if (extension == "error") {
      cell_.kind = CellKind::kError;
    } else if (type == "float" || type == "percentage" || type == "currency") {
      const double value = std::strtod(std::string(element.attribute(kOffice, "value")).c_str(), nullptr);
      const std::string_view style = element.attribute(kTable, "style-name");
      // A date by its format, or a formula's date under no format at all.
      const bool date = styles_.cellShowsDate(style) ||
                        (!styles_.cellHasDataStyle(style) && formulaGivesDate(element.attribute(kTable, "formula")));
      // A number that gives no date text stays a number, whatever its format.
      if (date && !dates_.dateText(value).empty()) {
        cell_ = {CellKind::kDate, dates_.dateText(value)};
      } else {
        cell_ = {CellKind::kNumber, numberText(value)};
      }
    } else if (type == "date") {
      std::string date = isoDateText(element.attribute(kOffice, "date-value"));
      if (!date.empty()) cell_ = {CellKind::kDate, std::move(date)};
    } else if (type == "boolean") {
      const std::string_view value = element.attribute(kOffice, "boolean-value");
      cell_ = {CellKind::kBoolean, value == "true" || value == "1" ? "TRUE" : "FALSE"};
    } else if (type == "string" && element.has("string-value")) {
      cell_ = {CellKind::kText, std::string(element.attribute(kOffice, "string-value"))};
      // Set even for an empty string-value, which then leaves the cell empty. The test at the end
      // of the method would let the paragraphs in instead, hence the return.
      textFromValue_ = true;
      return;
    }
    textFromValue_ = !cell_.text.empty();
  }

  void closeCell() {
    if (!inCell_) return;
    inCell_ = false;
    if (!textFromValue_) cell_.text = cellText_;
    // An empty cell is not stored and only moves column_ on, so a long empty repeat that fills up
    // a row is not refused. With content, from column 16380, a repeat of 4 just fits and 5 is
    // refused.
    if (!cell_.text.empty()) {
      // A value repeated past the sheet's last column is no sheet's.
      if (uint64_t{column_} + cellRepeat_ > kSheetColumns) refuseAsTooComplex();
      for (uint32_t i = 0; i < cellRepeat_; ++i) {
        rowCells_.emplace_back(column_ + i, cell_);
      }
    }
    column_ = column_ + cellRepeat_ > kSheetColumns ? kSheetColumns : column_ + cellRepeat_;
  }

  void closeRow() {
    if (!rowCells_.empty()) {
      // Values repeated past the last row, or into more cells than any
      // list has, are refused before they are made.
      cellsOfTheSheet_ += uint64_t{rowRepeat_} * rowCells_.size();
      // A row of 3 cells repeated 1000 times has added 3000 to the count. Empty rows skip this
      // test, since a sheet may be filled up with them to its last row.
      if (uint64_t{row_} + rowRepeat_ > kSheetRows || cellsOfTheSheet_ > kMostCellsOfASheet) {
        refuseAsTooComplex();
      }
    }
    for (uint32_t i = 0; i < rowRepeat_ && row_ < kSheetRows; ++i, ++row_) {
      if (rowCells_.empty()) {
        // Jumps over the whole empty repeat at once, stopping at the sheet's end. A hidden row
        // without content is thus not entered in hiddenRows.
        row_ = row_ + (rowRepeat_ - i) > kSheetRows ? kSheetRows : row_ + (rowRepeat_ - i);
        break;
      }
      if (rowHidden_) sheet_->hiddenRows.insert(row_);
      for (const auto& [column, cell] : rowCells_) sheet_->rows[row_][column] = cell;
    }
    rowCells_.clear();
  }

  OdsStyles& styles_;
  WorkbookSheets* sheets_;  // null while only styles are read
  WorkbookSheet* sheet_ = nullptr;
  // Holds unless the file names its own null-date; day 1 is then 1899-12-31.
  DateSystem dates_ = DateSystem::fromNullDate(1899, 12, 30);
  std::string styleName_;
  uint32_t row_ = 0;
  uint32_t column_ = 0;
  uint32_t rowRepeat_ = 1;
  uint64_t cellsOfTheSheet_ = 0;  // with content, repeats counted out
  bool rowHidden_ = false;
  // The open row's cells, kept aside until closeRow() because a repeated row needs them copied
  // once for each repeat.
  std::vector<std::pair<uint32_t, WorkbookCell>> rowCells_;
  bool inCell_ = false;
  uint32_t cellRepeat_ = 1;
  WorkbookCell cell_;
  bool textFromValue_ = false;
  std::string cellText_;
  int paragraphs_ = 0;
  int paragraph_ = 0;   // depth inside a paragraph of a cell
  int annotation_ = 0;  // depth inside a comment, which is no part of the cell
  int innerTable_ = 0;  // depth inside a table within a sheet's cell, passed over
};

}  // namespace

bool isOpenDocumentSpreadsheet(const WorkbookFile& file) {
  if (file.parts() == nullptr) return false;
  const PackageParts& parts = *file.parts();
  PartBytes content;
  // A missing or different mimetype does not settle it: the manifest is asked next.
  if (parts.read("mimetype", &content)) {
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
    if (viewOf(content) == kMediaType) return true;
  }
  ManifestXml manifest;
  return parts.read("META-INF/manifest.xml", &content) && parseXml(viewOf(content), manifest) &&
         manifest.spreadsheet;
}

bool readOds(const WorkbookFile& file, WorkbookSheets* sheets) {
  sheets->clear();
  if (file.parts() == nullptr) return false;
  const PackageParts& parts = *file.parts();
  OdsStyles styles;
  PartBytes xml;
  // Whether this succeeds is passed over: without readable named styles the cells are still read,
  // but dates and hidden sheets that rest on those styles are not recognized.
  if (parts.read("styles.xml", &xml)) {
    ContentXml named(styles, nullptr);
    parseXml(viewOf(xml), named);
  }
  ContentXml content(styles, sheets);
  if (!parts.read("content.xml", &xml) || !parseXml(viewOf(xml), content)) {
    // Sheets read before the error are dropped, so false comes with an empty list.
    sheets->clear();
    return false;
  }
  return !sheets->empty();
}

}  // namespace qingwu
