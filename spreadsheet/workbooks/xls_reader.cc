#include "spreadsheet/workbooks/xls_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "spreadsheet/workbooks/compound_file.h"
#include "spreadsheet/workbooks/formula_date.h"
#include "spreadsheet/workbooks/number_format.h"
#include "spreadsheet/workbooks/number_text.h"
#include "spreadsheet/workbooks/serial_date.h"
#include "spreadsheet/workbooks/utf8_append.h"

namespace qingwu {
namespace {

enum Record : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kCodepage = 0x0042,
  kContinue = 0x003C,
  kColumnInfo = 0x007D,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRichString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRow = 0x0208,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
  kArrayFormula = 0x0221,
  kDataTable = 0x0236,
  kSharedFormula = 0x04BC,
};

// An .xls sheet's columns: A to IV.
constexpr uint16_t kXlsColumns = 256;

// The versions a BOF record names.
constexpr uint16_t kBiff5 = 0x0500;  // and BIFF7: Excel 5.0 and 95
constexpr uint16_t kBiff8 = 0x0600;

uint16_t u16(std::string_view bytes, size_t at) {
  if (at + 2 > bytes.size()) return 0;
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t u32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(u16(bytes, at)) | static_cast<uint32_t>(u16(bytes, at + 2)) << 16;
}

double f64(std::string_view bytes, size_t at) {
  double value = 0;
  if (at + 8 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 8);
  return value;
}

double rkValue(uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&value, &bits, 8);
  }
  return (rk & 1) ? value / 100 : value;
}

std::string errorText(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

// A record's data with its CONTINUE records after it. A string's
// characters may go on in the next piece, which then starts with the
// string's flags again (one byte or two per character).
class RecordData {
 public:
  void start(std::string_view data) {
    data_.assign(data);
    ends_.assign(1, data_.size());
    at_ = 0;
  }
  void append(std::string_view data) {
    data_.append(data);
    ends_.push_back(data_.size());
  }

  size_t left() const { return data_.size() - at_; }
  uint8_t byte() { return at_ < data_.size() ? static_cast<uint8_t>(data_[at_++]) : 0; }
  uint16_t word() {
    const uint16_t value = u16(data_, at_);
    at_ += 2;
    return value;
  }
  uint32_t dword() {
    const uint32_t value = u32(data_, at_);
    at_ += 4;
    return value;
  }
  void skip(size_t bytes) { at_ = bytes > left() ? data_.size() : at_ + bytes; }

  // A string of Excel 95: `count` bytes in the workbook's codepage, as
  // many of them as the record has.
  std::string_view byteString(size_t count) {
    const size_t from = std::min(at_, data_.size());
    at_ = from;
    skip(count);
    return std::string_view(data_).substr(from, at_ - from);
  }

  // An XLUnicodeString's flags and characters, `count` of them, and the
  // rich-text runs and extended data after them, which are skipped.
  std::string unicodeString(size_t count) {
    uint8_t flags = byte();
    const size_t runs = (flags & 0x08) ? word() : 0;
    const size_t extended = (flags & 0x04) ? dword() : 0;
    std::string text;
    uint32_t high = 0;  // a first surrogate waiting for its second
    for (size_t i = 0; i < count && at_ < data_.size(); ++i) {
      if (atPieceStart() && i > 0) flags = byte();
      const uint32_t unit = (flags & 0x01) ? word() : byte();
      if (unit >= 0xD800 && unit < 0xDC00) {
        high = unit;
        continue;
      }
      if (unit >= 0xDC00 && unit < 0xE000 && high != 0) {
        appendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), &text);
      } else if (unit < 0xD800 || unit >= 0xE000) {
        appendUtf8(unit, &text);
      }
      high = 0;
    }
    skip(runs * 4 + extended);
    return text;
  }

 private:
  bool atPieceStart() const {
    for (const size_t end : ends_) {
      if (end == at_) return true;
      if (end > at_) break;
    }
    return false;
  }

  std::string data_;
  std::vector<size_t> ends_;
  size_t at_ = 0;
};

struct SheetEntry {
  uint32_t offset;  // of its BOF in the stream
  bool hidden;
  std::string name;
};

class WorkbookStream {
 public:
  // `byteStrings` converts the strings of an Excel 95 workbook; may be null.
  WorkbookStream(std::string_view stream, CharsetConverter* byteStrings)
      : stream_(stream), byteStrings_(byteStrings) {}

  bool read(WorkbookSheets* sheets) {
    size_t at = 0;
    if (!next(&at) || type_ != kBof || data_.size() < 4) return false;
    const uint16_t version = u16(data_, 0);
    if (version != kBiff8 && (version != kBiff5 || byteStrings_ == nullptr)) return false;
    biff5_ = version == kBiff5;
    if (!readGlobals(&at)) return false;
    for (const SheetEntry& entry : sheetEntries_) {
      WorkbookSheet sheet;
      sheet.name = entry.name;
      sheet.hidden = entry.hidden;
      size_t from = entry.offset;
      if (!next(&from) || type_ != kBof) return false;
      if (u16(data_, 2) == 0x0010) readSheet(&from, sheet);  // a worksheet, not a chart
      if (broken_) return false;
      sheets->push_back(std::move(sheet));
    }
    return !sheets->empty();
  }

  // The CODEPAGE of the globals of a workbook of Excel 95; 0 where it
  // names none, -1 for a workbook of another kind.
  int codepage() {
    size_t at = 0;
    if (!next(&at) || type_ != kBof || u16(data_, 0) != kBiff5) return -1;
    while (next(&at) && type_ != kEof) {
      if (type_ == kCodepage) return u16(data_, 0);
    }
    return 0;
  }

 private:
  // The record at `*at`: its type and data, CONTINUE records joined to it
  // in `record_` (data_ is its first piece alone). False at the end.
  bool next(size_t* at) {
    if (*at + 4 > stream_.size()) return false;
    type_ = u16(stream_, *at);
    const size_t length = u16(stream_, *at + 2);
    if (*at + 4 + length > stream_.size()) return false;
    data_ = stream_.substr(*at + 4, length);
    *at += 4 + length;
    record_.start(data_);
    while (*at + 4 <= stream_.size() && u16(stream_, *at) == kContinue) {
      const size_t more = u16(stream_, *at + 2);
      if (*at + 4 + more > stream_.size()) return false;
      record_.append(stream_.substr(*at + 4, more));
      *at += 4 + more;
    }
    return true;
  }

  bool readGlobals(size_t* at) {
    while (next(at)) {
      switch (type_) {
        case kEof: return true;
        case kDateMode: date1904_ = u16(data_, 0) == 1; break;
        case kBoundSheet: {
          SheetEntry entry{record_.dword(), (record_.byte() & 0x03) != 0, ""};
          record_.byte();  // the sheet's type: told by its BOF
          const size_t count = record_.byte();
          entry.name = text(count);
          sheetEntries_.push_back(std::move(entry));
          break;
        }
        case kFormat: {
          const uint16_t id = record_.word();
          const size_t count = biff5_ ? record_.byte() : record_.word();
          formatCodes_[id] = text(count);
          break;
        }
        case kXf: xfFormats_.push_back(u16(data_, 2)); break;
        case kSst: readSharedStrings(); break;
        default: break;
      }
    }
    return false;
  }

  // A string of `count` characters (BIFF8) or bytes (BIFF5), in UTF-8.
  std::string text(size_t count) {
    if (!biff5_) return record_.unicodeString(count);
    return byteStrings_->convertAll(record_.byteString(count));
  }

  void readSharedStrings() {
    record_.skip(4);  // how often strings are used
    const uint32_t unique = record_.dword();
    for (uint32_t i = 0; i < unique && record_.left() >= 3; ++i) {
      const size_t count = record_.word();
      strings_.push_back(record_.unicodeString(count));
    }
  }

  bool xfShowsDate(uint16_t xf) const {
    if (xf >= xfFormats_.size()) return false;
    const uint16_t id = xfFormats_[xf];
    const auto code = formatCodes_.find(id);
    return code != formatCodes_.end() ? formatShowsDate(code->second) : builtInFormatShowsDate(id);
  }

  bool xfIsGeneral(uint16_t xf) const {
    if (xf >= xfFormats_.size()) return true;
    const auto code = formatCodes_.find(xfFormats_[xf]);
    return code != formatCodes_.end() ? formatIsGeneral(code->second) : xfFormats_[xf] == 0;
  }

  // A number shows a date by its format, or as a formula's date under General.
  void putNumber(WorkbookSheet& sheet, uint16_t row, uint16_t column, uint16_t xf, double value,
                 bool formulaDate = false) {
    const DateSystem dates = date1904_ ? DateSystem::from1904() : DateSystem::from1900();
    const bool date = xfShowsDate(xf) || (formulaDate && xfIsGeneral(xf));
    if (date && !dates.dateText(value).empty()) {
      sheet.put(row, column, CellKind::kDate, dates.dateText(value));
    } else {
      sheet.put(row, column, CellKind::kNumber, numberText(value));
    }
  }

  static void putText(WorkbookSheet& sheet, uint16_t row, uint16_t column, std::string text) {
    if (!text.empty()) sheet.put(row, column, CellKind::kText, std::move(text));
  }

  // Where a formula's text result (a STRING record after it) goes.
  struct PendingString {
    bool pending = false;
    uint16_t row = 0;
    uint16_t column = 0;
  };

  void readSheet(size_t* at, WorkbookSheet& sheet) {
    PendingString result;
    int embedded = 0;  // depth inside a chart's records within the sheet
    while (next(at)) {
      if (type_ == kBof) ++embedded;
      if (type_ == kEof && embedded-- == 0) break;
      if (embedded > 0) continue;
      const uint16_t row = u16(data_, 0);
      const uint16_t column = u16(data_, 2);
      if (isCellRecord(type_) && column >= kXlsColumns) broken_ = true;  // past column IV
      switch (type_) {
        case kRow:
          if (u16(data_, 12) & 0x0020) sheet.hiddenRows.insert(row);
          break;
        case kColumnInfo:
          if (u16(data_, 8) & 0x0001) {
            for (uint32_t c = row; c <= column && c < 256; ++c) sheet.hiddenColumns.insert(c);
          }
          break;
        case kFormula:
          result = readFormula(sheet, row, column);
          continue;  // a STRING record may follow
        case kString:
          if (result.pending) {
            const size_t count = record_.word();
            putText(sheet, result.row, result.column, text(count));
          }
          break;
        case kSharedFormula:
        case kArrayFormula:
        case kDataTable:
          continue;  // between a formula and its STRING record
        default:
          readValue(sheet, row, column, u16(data_, 4));
          break;
      }
      result.pending = false;
    }
  }

  // The value of a cell record that holds one as it stands: a number, a
  // string, a truth value or an error. Any other record is passed over.
  void readValue(WorkbookSheet& sheet, uint16_t row, uint16_t column, uint16_t xf) {
    switch (type_) {
      case kNumber: putNumber(sheet, row, column, xf, f64(data_, 6)); break;
      case kRk: putNumber(sheet, row, column, xf, rkValue(u32(data_, 6))); break;
      case kMulRk:
        for (size_t i = 4, c = column; i + 6 + 2 <= data_.size() && c < kXlsColumns; i += 6, ++c) {
          putNumber(sheet, row, static_cast<uint16_t>(c), u16(data_, i), rkValue(u32(data_, i + 2)));
        }
        break;
      case kLabelSst: {
        const uint32_t index = u32(data_, 6);
        if (index < strings_.size()) putText(sheet, row, column, strings_[index]);
        break;
      }
      case kLabel:
      case kRichString: {
        record_.skip(6);
        const size_t count = record_.word();
        putText(sheet, row, column, text(count));
        break;
      }
      case kBoolErr:
        if (data_.size() >= 8 && data_[7] != 0) {
          sheet.put(row, column, CellKind::kError, errorText(static_cast<uint8_t>(data_[6])));
        } else if (data_.size() >= 8) {
          sheet.put(row, column, CellKind::kBoolean, data_[6] != 0 ? "TRUE" : "FALSE");
        }
        break;
      default:
        break;
    }
  }

  // A formula's result as the file keeps it: a number, a truth value or an
  // error in the record itself, or a text in the STRING record after it.
  PendingString readFormula(WorkbookSheet& sheet, uint16_t row, uint16_t column) {
    if (data_.size() < 14) return {};
    const uint16_t xf = u16(data_, 4);
    if (u16(data_, 12) != 0xFFFF) {
      // BIFF5's tokens are of other sizes: its formulas are told by their format alone.
      putNumber(sheet, row, column, xf, f64(data_, 6),
                !biff5_ && xlsFormulaGivesDate(data_.substr(std::min<size_t>(22, data_.size()),
                                                            u16(data_, 20))));
    } else if (data_[6] == 0) {
      return {true, row, column};
    } else if (data_[6] == 1) {
      sheet.put(row, column, CellKind::kBoolean, data_[8] != 0 ? "TRUE" : "FALSE");
    } else if (data_[6] == 2) {
      sheet.put(row, column, CellKind::kError, errorText(static_cast<uint8_t>(data_[8])));
    }
    return {};
  }

  static bool isCellRecord(uint16_t type) {
    return type == kNumber || type == kRk || type == kMulRk || type == kLabelSst || type == kLabel ||
           type == kRichString || type == kBoolErr || type == kFormula;
  }

  std::string_view stream_;
  CharsetConverter* byteStrings_;
  bool biff5_ = false;
  bool broken_ = false;  // a cell outside the sheet
  uint16_t type_ = 0;
  std::string_view data_;
  RecordData record_;
  bool date1904_ = false;
  std::vector<SheetEntry> sheetEntries_;
  std::map<uint16_t, std::string> formatCodes_;
  std::vector<uint16_t> xfFormats_;
  std::vector<std::string> strings_;
};

}  // namespace

std::string xlsByteCharset(std::string_view file) {
  std::string stream;
  if (!readCompoundStream(file, "Workbook", &stream) && !readCompoundStream(file, "Book", &stream)) return "";
  const int codepage = WorkbookStream(stream, nullptr).codepage();
  switch (codepage) {
    case -1: return "";
    case 0: return "CP1252";         // none named: Excel's own default
    case 367: return "ASCII";
    case 936: return "GBK";
    case 950: return "BIG5";
    case 1200: return "";            // UTF-16 belongs to BIFF8
    case 10000: case 32768: return "MACINTOSH";
    case 32769: return "CP1252";
    default: break;
  }
  const std::string charset = "CP" + std::to_string(codepage);
  return CharsetConverter("UTF-8", charset.c_str()).valid() ? charset : "";
}

bool readXls(const WorkbookFile& file, WorkbookSheets* sheets) {
  sheets->clear();
  std::string stream;
  // Excel 95 and before name the stream Book.
  if (!readCompoundStream(file.bytes(), "Workbook", &stream) &&
      !readCompoundStream(file.bytes(), "Book", &stream)) {
    return false;
  }
  WorkbookStream workbook(stream, file.byteStrings());
  const bool read = workbook.read(sheets);
  if (!read) sheets->clear();
  return read;
}

}  // namespace qingwu
