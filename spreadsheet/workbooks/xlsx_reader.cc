/*
 * Reads an .xlsx package into WorkbookSheets. The package's relationships lead to the workbook
 * part, whose own relationships lead to the shared strings, the styles and each worksheet. Every
 * part is parsed as a stream of XML events by a handler that keeps its state in flags between
 * open(), text() and close(). Shared strings, styles and the date system must be complete before
 * the first worksheet is parsed, since a cell holds only indexes into them and is put into its
 * sheet as soon as it closes. Cell positions come from references where given and from counting
 * where not.
 */
#include "spreadsheet/workbooks/xlsx_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "spreadsheet/workbooks/formula_date.h"
#include "spreadsheet/workbooks/number_format.h"
#include "spreadsheet/workbooks/number_text.h"
#include "spreadsheet/workbooks/package_parts.h"
#include "spreadsheet/workbooks/package_relationships.h"
#include "spreadsheet/workbooks/serial_date.h"
#include "spreadsheet/workbooks/utf8_append.h"
#include "spreadsheet/workbooks/workbook_limits.h"
#include "spreadsheet/workbooks/xml_events.h"

namespace qingwu {
namespace {

// The UTF-16 unit of an _xHHHH_ at `at`, if one stands there.
std::optional<uint32_t> escapedUnit(std::string_view text, size_t at) {
  // The escape is seven characters long, as _x0041_ for 0x41. `at` must not lie past the end of
  // the text, or the unsigned subtraction wraps; the caller looks for a second escape only seven
  // characters after a whole first one.
  if (text.size() - at < 7 || text.compare(at, 2, "_x") != 0 || text[at + 6] != '_') return {};
  uint32_t unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return {};
    unit = unit * 16 + static_cast<uint32_t>(digit);
  }
  return unit;
}

bool isTrue(std::string_view value) { return value == "1" || value == "true"; }

// XML reads a line end as one line feed.
void appendXmlText(std::string_view characters, std::string* out) {
  for (size_t at = 0; at < characters.size(); ++at) {
    if (characters[at] == '\r') {
      *out += '\n';
      if (at + 1 < characters.size() && characters[at + 1] == '\n') ++at;
    } else {
      *out += characters[at];
    }
  }
}

// False both when the part cannot be read and when its XML does not parse; the caller decides
// whether the workbook can do without it.
bool readPartXml(const PackageParts& parts, const std::string& part, XmlEvents& events) {
  PartBytes xml;
  return parts.read(part, &xml) && parseXml(viewOf(xml), events);
}

// The text of a shared string or an inline string: its <t> elements, runs
// joined, phonetic readings (<rPh>) left out.
class StringItem {
 public:
  // A depth is counted rather than a flag set, so that a <t> inside <rPh> stays out until the
  // outermost <rPh> has closed.
  void open(std::string_view name) {
    if (name == "rPh") ++phonetic_;
    if (name == "t" && phonetic_ == 0) inText_ = true;
  }
  void close(std::string_view name) {
    if (name == "rPh" && phonetic_ > 0) --phonetic_;
    if (name == "t") inText_ = false;
  }
  void text(std::string_view characters) {
    if (inText_) appendXmlText(characters, &raw_);
  }
  // Escapes are decoded only after the runs are joined, so a surrogate pair split between two runs
  // still becomes one character. The state is reset here for the next item.
  std::string take() {
    std::string decoded = decodedXlsxText(raw_);
    raw_.clear();
    inText_ = false;
    phonetic_ = 0;
    return decoded;
  }

 private:
  std::string raw_;
  bool inText_ = false;
  int phonetic_ = 0;
};

class SharedStringsXml : public XmlEvents {
 public:
  void open(const XmlElement& element) override {
    if (element.name == "si") inItem_ = true;
    if (inItem_) item_.open(element.name);
  }
  void close(std::string_view, std::string_view name) override {
    if (!inItem_) return;
    item_.close(name);
    if (name == "si") {
      // An empty item is pushed too: cells name strings by position, and a skipped one would shift
      // all that follow.
      strings.push_back(item_.take());
      inItem_ = false;
    }
  }
  void text(std::string_view characters) override {
    if (inItem_) item_.text(characters);
  }

  std::vector<std::string> strings;

 private:
  bool inItem_ = false;
  StringItem item_;
};

// How a cell format shows a number.
enum class Shown { kGeneral, kDate, kNumber };

// How each cell format (xf, by index) shows a number.
class StylesXml : public XmlEvents {
 public:
  // Only an <xf> inside <cellXfs> is listed, because a cell's s attribute counts within that list;
  // an <xf> elsewhere in the styles would shift the indexes.
  void open(const XmlElement& element) override {
    if (element.name == "numFmt") {
      codes_[std::strtoul(std::string(element.attribute("numFmtId")).c_str(), nullptr, 10)] =
          std::string(element.attribute("formatCode"));
    } else if (element.name == "cellXfs") {
      inCellXfs_ = true;
    } else if (element.name == "xf" && inCellXfs_) {
      xfFormats_.push_back(std::strtoul(std::string(element.attribute("numFmtId")).c_str(), nullptr, 10));
    }
  }
  void close(std::string_view, std::string_view name) override {
    if (name == "cellXfs") inCellXfs_ = false;
  }
  void text(std::string_view) override {}

  // Formats are judged once parsing is over, so the order of <numFmt> and <cellXfs> in the part
  // does not matter. A code the workbook gives for an id goes before the built-in meaning of that
  // id; without one, id 0 is General.
  std::vector<Shown> xfShown() const {
    std::vector<Shown> shown;
    for (const size_t id : xfFormats_) {
      const auto code = codes_.find(id);
      if (code != codes_.end() ? formatShowsDate(code->second) : builtInFormatShowsDate(id)) {
        shown.push_back(Shown::kDate);
      } else if (code != codes_.end() ? formatIsGeneral(code->second) : id == 0) {
        shown.push_back(Shown::kGeneral);
      } else {
        shown.push_back(Shown::kNumber);
      }
    }
    return shown;
  }

 private:
  std::map<size_t, std::string> codes_;
  std::vector<size_t> xfFormats_;
  bool inCellXfs_ = false;
};

struct SheetEntry {
  std::string name;
  bool hidden;
  std::string relationship;
};

// Collects the date system and the sheets in workbook order. A sheet's cells are in another part,
// found later through its relationship id.
class WorkbookXml : public XmlEvents {
 public:
  void open(const XmlElement& element) override {
    if (element.name == "workbookPr") {
      date1904 = isTrue(element.attribute("date1904"));
    } else if (element.name == "sheet") {
      const std::string_view state = element.attribute("state");
      // r:id, in the relationships' namespace (transitional or strict).
      std::string_view relationship;
      for (const XmlAttribute& attribute : element.attributes) {
        if (attribute.name == "id" && !attribute.ns.empty()) relationship = attribute.value;
      }
      sheets.push_back({std::string(element.attribute("name")),
                        state == "hidden" || state == "veryHidden", std::string(relationship)});
    }
  }
  void close(std::string_view, std::string_view) override {}
  void text(std::string_view) override {}

  bool date1904 = false;
  std::vector<SheetEntry> sheets;
};

// One worksheet's cells, rows and columns.
class WorksheetXml : public XmlEvents {
 public:
  // The sheet, strings, formats and dates are held by reference and must outlive the parse.
  WorksheetXml(WorkbookSheet& sheet, const std::vector<std::string>& strings,
               const std::vector<Shown>& xfShown, const DateSystem& dates)
      : sheet_(sheet), strings_(strings), xfShown_(xfShown), dates_(dates) {}

  void open(const XmlElement& element) override {
    const std::string_view name = element.name;
    if (inCell_) {
      if (name == "v") inValue_ = true;
      if (name == "is") inInline_ = true;
      if (name == "f") {
        inFormula_ = true;
        // Set anew by every <f>, so a plain formula does not inherit the group of an earlier cell.
        formulaGroup_ = element.attribute("t") == "shared" ? std::string(element.attribute("si")) : "";
      }
      if (inInline_) inline_.open(name);
    } else if (name == "c") {
      openCell(element);
    } else if (name == "row") {
      const std::string_view r = element.attribute("r");
      // A number far past the sheet counts as such; no count from it overflows.
      constexpr long kFarPastTheSheet = long{1} << 31;
      // A row without r follows the one before it; r="5" gives row_ 4.
      row_ = r.empty() ? row_ + 1
                       : std::clamp(std::strtol(std::string(r).c_str(), nullptr, 10), -kFarPastTheSheet,
                                    kFarPastTheSheet) - 1;
      // The first cell without a reference then lands in column 0.
      column_ = -1;
      if (row_ >= 0 && row_ < kSheetRows && isTrue(element.attribute("hidden"))) {
        sheet_.hiddenRows.insert(static_cast<uint32_t>(row_));
      }
    } else if (name == "col" && isTrue(element.attribute("hidden"))) {
      const unsigned long min = std::strtoul(std::string(element.attribute("min")).c_str(), nullptr, 10);
      const unsigned long max = std::strtoul(std::string(element.attribute("max")).c_str(), nullptr, 10);
      // min and max count from 1 and are both included: 2 to 4 hides columns 1, 2 and 3 from 0.
      // Stopping at kSheetColumns bounds the loop whatever max says, and a missing or zero min
      // hides nothing.
      for (unsigned long column = min; column >= 1 && column <= max && column <= kSheetColumns; ++column) {
        sheet_.hiddenColumns.insert(static_cast<uint32_t>(column - 1));
      }
    }
  }

  void close(std::string_view, std::string_view name) override {
    if (!inCell_) return;
    if (name == "v") inValue_ = false;
    if (name == "f") closeFormula();
    if (inInline_) inline_.close(name);
    if (name == "is") inInline_ = false;
    // The cell is stored last, after the formula and the inline text have been closed, since
    // closeCell() uses both.
    if (name == "c") closeCell();
  }

  void text(std::string_view characters) override {
    // Characters are appended, so a value delivered in several pieces adds up; openCell() empties
    // value_ and formula_ for the next cell.
    if (inValue_) appendXmlText(characters, &value_);
    if (inFormula_) formula_ += characters;
    if (inInline_) inline_.text(characters);
  }

 private:
  // A shared formula is written once, in its group's first cell.
  void closeFormula() {
    // The group's first cell records the answer under its si, and a later cell with an empty <f>
    // of that si looks it up. A group not yet recorded counts as giving no date.
    inFormula_ = false;
    if (!formula_.empty()) {
      formulaGivesDate_ = formulaGivesDate(formula_);
      if (!formulaGroup_.empty()) groupGivesDate_[formulaGroup_] = formulaGivesDate_;
    } else if (!formulaGroup_.empty()) {
      const auto group = groupGivesDate_.find(formulaGroup_);
      formulaGivesDate_ = group != groupGivesDate_.end() && group->second;
    }
  }

  void openCell(const XmlElement& element) {
    inCell_ = true;
    value_.clear();
    formula_.clear();
    formulaGivesDate_ = false;
    type_ = std::string(element.attribute("t"));
    const std::string_view style = element.attribute("s");
    // A cell without a style uses format 0.
    xf_ = style.empty() ? 0 : std::strtoul(std::string(style).c_str(), nullptr, 10);
    uint32_t row = 0;
    uint32_t column = 0;
    const std::string_view reference = element.attribute("r");
    // A well-formed reference outside the sheet refuses the workbook, even for an empty cell. A
    // malformed one is not refused: the cell is placed by counting, as if it had none.
    if (!reference.empty() && !parseCellReference(reference, &row, &column) &&
        isReferencePastTheSheet(reference)) {
      refuseAsTooComplex();
    }
    if (!reference.empty() && parseCellReference(reference, &row, &column)) {
      // The reference also moves the counters, so a following cell without one continues from
      // here: after C5 comes D5.
      row_ = row;
      column_ = column;
    } else {
      ++column_;
      // A cell met before any row has set a position goes into the first row.
      if (row_ < 0) row_ = 0;
    }
  }

  void closeCell() {
    inCell_ = false;
    inValue_ = false;
    inInline_ = false;
    // References were checked in openCell(), so this catches positions reached by counting or by a
    // row number past the sheet. Empty cells there are dropped quietly, and the check comes before
    // the casts to 32 bits below.
    if (row_ >= kSheetRows || column_ >= kSheetColumns) {
      if (!value_.empty() || type_ == "inlineStr") refuseAsTooComplex();  // a value past XFD1048576
      return;
    }
    if (row_ < 0 || column_ < 0) return;
    const auto row = static_cast<uint32_t>(row_);
    const auto column = static_cast<uint32_t>(column_);
    if (type_ == "inlineStr") {
      // The text of an inline string is in inline_, not value_, so this case must come before the
      // test for an empty value.
      std::string text = inline_.take();
      if (!text.empty()) sheet_.put(row, column, CellKind::kText, std::move(text));
      return;
    }
    if (value_.empty()) return;  // no value, or a formula whose result is not kept
    if (type_ == "s") {
      const size_t index = std::strtoul(value_.c_str(), nullptr, 10);
      // An index past the shared strings, or one to an empty string, leaves the cell out.
      if (index < strings_.size() && !strings_[index].empty()) {
        sheet_.put(row, column, CellKind::kText, strings_[index]);
      }
    } else if (type_ == "str") {
      sheet_.put(row, column, CellKind::kText, decodedXlsxText(value_));
    } else if (type_ == "b") {
      sheet_.put(row, column, CellKind::kBoolean, isTrue(value_) ? "TRUE" : "FALSE");
    } else if (type_ == "e") {
      sheet_.put(row, column, CellKind::kError, value_);
    } else if (type_ == "d") {
      std::string date = isoDateText(value_);
      if (date.empty()) {
        // A value that isoDateText() cannot turn into a date is kept as the text it was.
        sheet_.put(row, column, CellKind::kText, value_);
      } else {
        sheet_.put(row, column, CellKind::kDate, std::move(date));
      }
    } else {
      char* end = nullptr;
      const double number = std::strtod(value_.c_str(), &end);
      // The whole value must be a number: "12" is one, while "12abc" stops strtod early and stays
      // text.
      if (end == value_.c_str() || *end != '\0') {
        sheet_.put(row, column, CellKind::kText, value_);
      } else if (showsDate() && !dates_.dateText(number).empty()) {
        sheet_.put(row, column, CellKind::kDate, dates_.dateText(number));
      } else {
        // Also taken by a number under a date format for which the date system has no date text.
        sheet_.put(row, column, CellKind::kNumber, numberText(number));
      }
    }
  }

  // A number shows a date by its format, or by a formula's date under General.
  bool showsDate() const {
    // A format index past the list counts as General, so a formula's date still shows there. An
    // explicit number format overrides the formula: its result stays a number.
    const Shown shown = xf_ < xfShown_.size() ? xfShown_[xf_] : Shown::kGeneral;
    return shown == Shown::kDate || (shown == Shown::kGeneral && formulaGivesDate_);
  }

  WorkbookSheet& sheet_;
  const std::vector<std::string>& strings_;
  const std::vector<Shown>& xfShown_;
  const DateSystem& dates_;
  // The current position from 0, or -1 before the first row or cell. Signed and 64 bits wide, so
  // that -1 and counts past the sheet both fit without wrapping.
  int64_t row_ = -1;
  int64_t column_ = -1;
  bool inCell_ = false;
  bool inValue_ = false;
  bool inInline_ = false;
  std::string type_;
  size_t xf_ = 0;
  std::string value_;
  StringItem inline_;
  bool inFormula_ = false;
  std::string formula_;
  std::string formulaGroup_;
  bool formulaGivesDate_ = false;
  // Whether each shared formula gives a date, by its si; kept for the whole sheet, unlike the
  // fields openCell() resets.
  std::map<std::string, bool> groupGivesDate_;
};

// The first relationship of the type wins; the pointer is into `relationships` and lasts only as
// long as that vector stays unchanged.
const Relationship* relationshipOfType(const std::vector<Relationship>& relationships,
                                       std::string_view type) {
  for (const Relationship& relationship : relationships) {
    if (relationship.type == type) return &relationship;
  }
  return nullptr;
}

}  // namespace

// Decoding is a single pass, and what it writes is not read again: in "_x005F_x000D_" the first
// seven characters give "_", the remaining "x000D_" is copied, and the result is the literal
// "_x000D_".
std::string decodedXlsxText(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const std::optional<uint32_t> unit = escapedUnit(text, at);
    if (!unit) {
      out += text[at++];
      continue;
    }
    if (*unit >= 0xD800 && *unit < 0xDC00) {  // a pair of surrogates is one character
      const std::optional<uint32_t> low = escapedUnit(text, at + 7);
      if (low && *low >= 0xDC00 && *low < 0xE000) {
        // For _xD83D__xDE00_ this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both escapes,
        // 14 characters, are consumed.
        appendUtf8(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00), &out);
        at += 14;
        continue;
      }
    }
    if (*unit >= 0xD800 && *unit < 0xE000) {  // a lone surrogate has no character: kept as written
      out.append(text.substr(at, 7));
    } else {
      appendUtf8(*unit, &out);
    }
    at += 7;
  }
  return out;
}

// Tells a reference of the right shape that parseCellReference() turns down from one that is no
// reference at all. XFE1 is true, as its column is 16385; "12" and "A" are false. The runs of
// letters and digits are scanned without a length limit, so an overlong one such as AAAAA1 is also
// true.
bool isReferencePastTheSheet(std::string_view reference) {
  size_t at = reference.substr(0, 1) == "$" ? 1 : 0;
  const size_t lettersFrom = at;
  while (at < reference.size() && std::isalpha(static_cast<unsigned char>(reference[at]))) ++at;
  if (at == lettersFrom) return false;
  if (at < reference.size() && reference[at] == '$') ++at;
  const size_t digitsFrom = at;
  while (at < reference.size() && std::isdigit(static_cast<unsigned char>(reference[at]))) ++at;
  uint32_t row = 0, column = 0;
  return at == reference.size() && at > digitsFrom && !parseCellReference(reference, &row, &column);
}

// Letters are digits of base 26 with A as 1, so AB12 gives 1 * 26 + 2 = 28 and sets column 27 and
// row 11. The outputs are written only on success.
bool parseCellReference(std::string_view reference, uint32_t* row, uint32_t* column) {
  size_t at = 0;
  uint64_t letters = 0;
  if (at < reference.size() && reference[at] == '$') ++at;
  const size_t lettersFrom = at;
  // Four letters and, below, eight digits are one more than the sheet's last cell needs. The caps
  // keep the sums from overflowing, and what is left over fails the checks that follow.
  for (; at < reference.size() && at - lettersFrom < 4; ++at) {
    const char c = reference[at];
    const int letter = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' : -1;
    if (letter < 0) break;
    letters = letters * 26 + static_cast<uint64_t>(letter) + 1;
  }
  if (at == lettersFrom) return false;
  if (at < reference.size() && reference[at] == '$') ++at;
  uint64_t number = 0;
  const size_t digitsFrom = at;
  for (; at < reference.size() && at - digitsFrom < 8; ++at) {
    if (reference[at] < '0' || reference[at] > '9') return false;
    number = number * 10 + static_cast<uint64_t>(reference[at] - '0');
  }
  if (at != reference.size() || at == digitsFrom || number == 0 || number > kSheetRows ||
      letters > kSheetColumns) {
    return false;
  }
  *row = static_cast<uint32_t>(number - 1);
  *column = static_cast<uint32_t>(letters - 1);
  return true;
}

bool readXlsx(const WorkbookFile& file, WorkbookSheets* sheets) {
  sheets->clear();
  if (file.parts() == nullptr) return false;
  const PackageParts& parts = *file.parts();
  PartBytes xml;
  // The usual place, used when the package has no relationships or names no officeDocument among
  // them.
  std::string workbookPart = "xl/workbook.xml";
  if (parts.read(relationshipsPartOf(""), &xml)) {
    const std::vector<Relationship> package = parseRelationships("", viewOf(xml));
    if (const Relationship* office = relationshipOfType(package, "officeDocument")) {
      workbookPart = office->target;
    }
  }
  WorkbookXml workbook;
  if (!readPartXml(parts, workbookPart, workbook)) return false;
  // Stays empty when the workbook has no relationships part; its sheets are then listed by name
  // without cells.
  std::vector<Relationship> relationships;
  if (parts.read(relationshipsPartOf(workbookPart), &xml)) {
    relationships = parseRelationships(workbookPart, viewOf(xml));
  }

  SharedStringsXml strings;
  if (const Relationship* shared = relationshipOfType(relationships, "sharedStrings")) {
    // The result is not checked, so the workbook is read even when this part fails: cells whose
    // index finds no string are left out. Styles are treated alike, and formats not listed count
    // as General.
    readPartXml(parts, shared->target, strings);
  }
  StylesXml styles;
  if (const Relationship* styling = relationshipOfType(relationships, "styles")) {
    readPartXml(parts, styling->target, styles);
  }
  const std::vector<Shown> xfShown = styles.xfShown();
  const DateSystem dates = workbook.date1904 ? DateSystem::from1904() : DateSystem::from1900();

  for (const SheetEntry& entry : workbook.sheets) {
    WorkbookSheet sheet;
    sheet.name = entry.name;
    sheet.hidden = entry.hidden;
    for (const Relationship& relationship : relationships) {
      // A sheet whose id matches no relationship is still handed back, empty, which keeps the
      // workbook's order and names whole.
      if (relationship.id != entry.relationship) continue;
      WorksheetXml cells(sheet, strings.strings, xfShown, dates);
      // One worksheet that cannot be read or parsed fails the whole workbook, rather than passing
      // for an empty sheet.
      if (!readPartXml(parts, relationship.target, cells)) return false;
      break;
    }
    sheets->push_back(std::move(sheet));
  }
  return !sheets->empty();
}

}  // namespace qingwu
