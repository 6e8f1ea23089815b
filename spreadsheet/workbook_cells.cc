#include "spreadsheet/workbook_cells.h"

#include <freexl.h>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace qingwu {
namespace {

namespace ss = orcus::spreadsheet;
using ss::col_t;
using ss::row_t;

// The first sheet's cells as texts: whole numbers in decimal, dates as
// yyyymmdd, strings in UTF-8.
using SheetCells = std::map<row_t, std::map<col_t, std::string>>;

std::string wholeNumberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string dateText(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

// A spreadsheet's day number (1 is 1900-01-01, with its 1900-02-29) as a date.
std::string serialDateText(double serial) {
  long days = static_cast<long>(std::floor(serial));
  if (days < 61) days += 1;  // before the day that never was
  // Days since 1899-12-30 to a civil date.
  long z = days - 25569 + 719468;  // to days since 0000-03-01
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return dateText(year, month, day);
}

// Whether a number format shows a date: the built-in date formats (the
// Chinese ones among them) and codes with a year or a day outside quotes.
bool isDateFormat(size_t id, const std::string& code) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
    return true;
  }
  bool quoted = false;
  for (char c : code) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == 'y' || c == 'Y' || c == 'd' || c == 'D')) return true;
  }
  return false;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class SharedStrings : public ss::iface::import_shared_strings {
 public:
  size_t append(std::string_view s) override {
    strings_.emplace_back(s);
    return strings_.size() - 1;
  }
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t font_index) override {}
  void set_segment_bold(bool b) override {}
  void set_segment_italic(bool b) override {}
  void set_segment_font_name(std::string_view s) override {}
  void set_segment_font_size(double point) override {}
  void set_segment_font_color(ss::color_elem_t alpha, ss::color_elem_t red, ss::color_elem_t green,
                              ss::color_elem_t blue) override {}
  void append_segment(std::string_view s) override { segments_ += s; }
  size_t commit_segments() override {
    const size_t index = append(segments_);
    segments_.clear();
    return index;
  }

  const std::string& at(size_t index) const {
    static const std::string kNone;
    return index < strings_.size() ? strings_[index] : kNone;
  }

 private:
  std::vector<std::string> strings_;
  std::string segments_;
};

// Only which cell formats show dates is of use here.
class Styles : public ss::iface::import_styles {
 public:
  bool showsADate(size_t xf) const { return xf < xfIsDate_.size() && xfIsDate_[xf]; }

  void set_number_format_identifier(size_t id) override { formatId_ = id; }
  void set_number_format_code(std::string_view s) override { formatCode_ = s; }
  size_t commit_number_format() override {
    codes_[formatId_] = formatCode_;
    formatCode_.clear();
    return formatId_;
  }
  void set_xf_number_format(size_t index) override { xfFormat_ = index; }
  size_t commit_cell_xf() override {
    const auto code = codes_.find(xfFormat_);
    xfIsDate_.push_back(isDateFormat(xfFormat_, code == codes_.end() ? "" : code->second));
    xfFormat_ = 0;
    return xfIsDate_.size() - 1;
  }

  void set_font_count(size_t n) override {}
  void set_font_bold(bool b) override {}
  void set_font_italic(bool b) override {}
  void set_font_name(std::string_view s) override {}
  void set_font_size(double point) override {}
  void set_font_underline(ss::underline_t e) override {}
  void set_font_underline_width(ss::underline_width_t e) override {}
  void set_font_underline_mode(ss::underline_mode_t e) override {}
  void set_font_underline_type(ss::underline_type_t e) override {}
  void set_font_underline_color(ss::color_elem_t alpha, ss::color_elem_t red, ss::color_elem_t green, ss::color_elem_t blue) override {}
  void set_font_color(ss::color_elem_t alpha, ss::color_elem_t red, ss::color_elem_t green, ss::color_elem_t blue) override {}
  void set_strikethrough_style(ss::strikethrough_style_t s) override {}
  void set_strikethrough_type(ss::strikethrough_type_t s) override {}
  void set_strikethrough_width(ss::strikethrough_width_t s) override {}
  void set_strikethrough_text(ss::strikethrough_text_t s) override {}
  size_t commit_font() override { return 0; }
  void set_fill_count(size_t n) override {}
  void set_fill_pattern_type(ss::fill_pattern_t fp) override {}
  void set_fill_fg_color(ss::color_elem_t alpha, ss::color_elem_t red, ss::color_elem_t green, ss::color_elem_t blue) override {}
  void set_fill_bg_color(ss::color_elem_t alpha, ss::color_elem_t red, ss::color_elem_t green, ss::color_elem_t blue) override {}
  size_t commit_fill() override { return 0; }
  void set_border_count(size_t n) override {}
  void set_border_style(ss::border_direction_t dir, ss::border_style_t style) override {}
  void set_border_color( ss::border_direction_t dir, ss::color_elem_t alpha, ss::color_elem_t red, ss::color_elem_t green, ss::color_elem_t blue) override {}
  void set_border_width(ss::border_direction_t dir, double width, orcus::length_unit_t unit) override {}
  size_t commit_border() override { return 0; }
  void set_cell_hidden(bool b) override {}
  void set_cell_locked(bool b) override {}
  void set_cell_print_content(bool b) override {}
  void set_cell_formula_hidden(bool b) override {}
  size_t commit_cell_protection() override { return 0; }
  void set_number_format_count(size_t n) override {}
  void set_cell_xf_count(size_t n) override {}
  void set_cell_style_xf_count(size_t n) override {}
  void set_dxf_count(size_t n) override {}
  void set_xf_font(size_t index) override {}
  void set_xf_fill(size_t index) override {}
  void set_xf_border(size_t index) override {}
  void set_xf_protection(size_t index) override {}
  void set_xf_style_xf(size_t index) override {}
  void set_xf_apply_alignment(bool b) override {}
  void set_xf_horizontal_alignment(ss::hor_alignment_t align) override {}
  void set_xf_vertical_alignment(ss::ver_alignment_t align) override {}
  size_t commit_cell_style_xf() override { return 0; }
  size_t commit_dxf() override { return 0; }
  void set_cell_style_count(size_t n) override {}
  void set_cell_style_name(std::string_view s) override {}
  void set_cell_style_xf(size_t index) override {}
  void set_cell_style_builtin(size_t index) override {}
  void set_cell_style_parent_name(std::string_view s) override {}
  size_t commit_cell_style() override { return 0; }

 private:
  std::map<size_t, std::string> codes_;
  size_t formatId_ = 0;
  std::string formatCode_;
  size_t xfFormat_ = 0;
  std::vector<bool> xfIsDate_;
};

class Sheet;

// A formula cell: its cached result is its value.
class Formula : public ss::iface::import_formula {
 public:
  explicit Formula(Sheet& sheet) : sheet_(sheet) {}
  void set_position(row_t row, col_t col) override {
    row_ = row;
    col_ = col;
    result_.clear();
  }
  void set_formula(ss::formula_grammar_t grammar, std::string_view formula) override {}
  void set_shared_formula_index(size_t index) override {}
  void set_result_string(std::string_view value) override { result_ = value; }
  void set_result_value(double value) override { result_ = wholeNumberText(value); }
  void set_result_bool(bool value) override { result_ = value ? "1" : "0"; }
  void set_result_empty() override { result_.clear(); }
  void commit() override;

 private:
  Sheet& sheet_;
  row_t row_ = 0;
  col_t col_ = 0;
  std::string result_;
};

class Sheet : public ss::iface::import_sheet {
 public:
  Sheet(SheetCells* cells, const SharedStrings& strings, const Styles& styles)
      : cells_(cells), strings_(strings), styles_(styles), formula_(*this) {}

  ss::iface::import_formula* get_formula() override { return &formula_; }

  void set_auto(row_t row, col_t col, std::string_view s) override { put(row, col, std::string(s)); }
  void set_string(row_t row, col_t col, ss::string_id_t sindex) override {
    put(row, col, strings_.at(sindex));
  }
  void set_value(row_t row, col_t col, double value) override {
    values_[{row, col}] = value;
    put(row, col, wholeNumberText(value));
  }
  void set_bool(row_t row, col_t col, bool value) override { put(row, col, value ? "1" : "0"); }
  void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                     double second) override {
    put(row, col, dateText(year, month, day));
  }
  // The styles may come after the cells (as in .xlsx): formats are looked
  // at in finish().
  void set_format(row_t row, col_t col, size_t xf_index) override { formats_[{row, col}] = xf_index; }
  void set_format(row_t row_start, col_t col_start, row_t row_end, col_t col_end,
                  size_t xf_index) override {}
  void fill_down_cells(row_t src_row, col_t src_col, row_t range_size) override {}
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

  void put(row_t row, col_t col, std::string text) {
    if (cells_ != nullptr) (*cells_)[row][col] = std::move(text);
  }

  // Numbers in a date format are dates.
  void finish() {
    for (const auto& [at, xf] : formats_) {
      const auto value = values_.find(at);
      if (value != values_.end() && styles_.showsADate(xf)) {
        put(at.first, at.second, serialDateText(value->second));
      }
    }
  }

 private:
  SheetCells* cells_;  // null for a sheet after the first
  const SharedStrings& strings_;
  const Styles& styles_;
  Formula formula_;
  std::map<std::pair<row_t, col_t>, double> values_;
  std::map<std::pair<row_t, col_t>, size_t> formats_;
};

void Formula::commit() { sheet_.put(row_, col_, result_); }

// References as the .xlsx format writes them: A1, or A1:E4 (a sheet
// name before them is not needed here).
class A1References : public ss::iface::import_reference_resolver {
 public:
  ss::src_address_t resolve_address(std::string_view address) override {
    const size_t bang = address.rfind('!');
    if (bang != std::string_view::npos) address.remove_prefix(bang + 1);
    ss::src_address_t at{0, 0, 0};
    size_t i = 0;
    int column = 0;
    for (; i < address.size() && (std::isalpha(static_cast<unsigned char>(address[i])) ||
                                  address[i] == '$');
         ++i) {
      if (address[i] != '$') column = column * 26 + (std::toupper(address[i]) - 'A' + 1);
    }
    int row = 0;
    for (; i < address.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(address[i]))) row = row * 10 + (address[i] - '0');
    }
    at.column = column - 1;
    at.row = row - 1;
    return at;
  }
  ss::src_range_t resolve_range(std::string_view range) override {
    const size_t colon = range.find(':');
    const ss::src_address_t first = resolve_address(range.substr(0, colon));
    const ss::src_address_t last =
        colon == std::string_view::npos ? first : resolve_address(range.substr(colon + 1));
    return {first, last};
  }
};

// The .ods reader reads nothing without it.
class GlobalSettings : public ss::iface::import_global_settings {
 public:
  void set_origin_date(int year, int month, int day) override {}
  void set_default_formula_grammar(ss::formula_grammar_t grammar) override { grammar_ = grammar; }
  ss::formula_grammar_t get_default_formula_grammar() const override { return grammar_; }
  void set_character_set(orcus::character_set_t charset) override {}

 private:
  ss::formula_grammar_t grammar_ = ss::formula_grammar_t::unknown;
};

class Factory : public ss::iface::import_factory {
 public:
  explicit Factory(SheetCells* cells) : cells_(cells) {}

  ss::iface::import_global_settings* get_global_settings() override { return &settings_; }

  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
    return &references_;
  }

  ss::iface::import_shared_strings* get_shared_strings() override { return &strings_; }
  ss::iface::import_styles* get_styles() override { return &styles_; }
  ss::iface::import_sheet* append_sheet(ss::sheet_t sheet_index, std::string_view name) override {
    sheets_.push_back(
        std::make_unique<Sheet>(sheets_.empty() ? cells_ : nullptr, strings_, styles_));
    names_.emplace_back(name);
    return sheets_.back().get();
  }
  ss::iface::import_sheet* get_sheet(std::string_view name) override {
    for (size_t at = 0; at < names_.size(); ++at) {
      if (names_[at] == name) return sheets_[at].get();
    }
    return nullptr;
  }
  ss::iface::import_sheet* get_sheet(ss::sheet_t sheet_index) override {
    return sheet_index >= 0 && static_cast<size_t>(sheet_index) < sheets_.size()
               ? sheets_[static_cast<size_t>(sheet_index)].get()
               : nullptr;
  }
  void finalize() override {
    for (auto& sheet : sheets_) sheet->finish();
  }

  bool hasSheets() const { return !sheets_.empty(); }

 private:
  SheetCells* cells_;
  SharedStrings strings_;
  Styles styles_;
  A1References references_;
  GlobalSettings settings_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<std::string> names_;
};

#pragma GCC diagnostic pop

// A temporary file holding `bytes`, for a reader that takes only a name;
// removed when it goes.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(std::string_view bytes)
      : path_((std::filesystem::temp_directory_path() / "qingwu-sheet-XXXXXX").string()) {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) return;
    created_ = true;
    const bool written = writeAll(fd, bytes);
    made_ = ::close(fd) == 0 && written;
  }
  ~TemporaryCopy() {
    if (created_) ::unlink(path_.c_str());
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  bool made() const { return made_; }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;  // of the temporary directory ($TMPDIR), made unique
  bool created_ = false;
  bool made_ = false;
};

// An OpenDocument file starts with its media type, stored first in the zip.
bool isOpenDocument(std::string_view zip) {
  constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.spreadsheet";
  return zip.substr(30, 8) == "mimetype" && zip.substr(38, kMediaType.size()) == kMediaType;
}

bool readZipWorkbook(std::string_view bytes, SheetCells* cells) {
  Factory factory(cells);
  try {
    if (isOpenDocument(bytes)) {
      orcus::orcus_ods ods(&factory);
      ods.read_stream(bytes);
    } else {
      orcus::orcus_xlsx xlsx(&factory);
      xlsx.read_stream(bytes);
    }
    return factory.hasSheets();
  } catch (...) {  // liborcus throws on what it cannot read
    cells->clear();
    return false;
  }
}

// FreeXL reads only files: the bytes go to a temporary one.
bool readXls(std::string_view bytes, SheetCells* cells) {
  const void* handle = nullptr;
  bool read = false;
  {
    const TemporaryCopy copy(bytes);
    read = copy.made() && freexl_open(copy.path(), &handle) == FREEXL_OK;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  read = read && freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
         freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK;
  for (unsigned int row = 0; read && row < rows; ++row) {
    for (unsigned short column = 0; column < columns; ++column) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) continue;
      std::string text;
      switch (value.type) {
        case FREEXL_CELL_INT: text = std::to_string(value.value.int_value); break;
        case FREEXL_CELL_DOUBLE: text = wholeNumberText(value.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: text = value.value.text_value; break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME: {
          // "YYYY-MM-DD", with a time after it for a date and time.
          const std::string date(value.value.text_value, 10);
          text = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
          break;
        }
        default: continue;
      }
      (*cells)[static_cast<row_t>(row)][static_cast<col_t>(column)] = std::move(text);
    }
  }
  if (handle != nullptr) freexl_close(handle);
  return read;
}

}  // namespace

WorkbookKind workbookKindOf(std::string_view bytes) {
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return WorkbookKind::kZip;
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    return WorkbookKind::kXls;
  }
  return WorkbookKind::kNone;
}

bool readWorkbook(std::string_view bytes, CsvCells& cells) {
  SheetCells sheet;
  const WorkbookKind kind = workbookKindOf(bytes);
  const bool read = kind == WorkbookKind::kZip ? readZipWorkbook(bytes, &sheet)
                    : kind == WorkbookKind::kXls ? readXls(bytes, &sheet)
                                                 : false;
  if (!read) return false;
  col_t columns = 0;
  for (const auto& [row, values] : sheet) {
    if (!values.empty()) columns = std::max(columns, values.rbegin()->first + 1);
  }
  for (const auto& [row, values] : sheet) {
    for (col_t column = 0; column < columns; ++column) {
      const auto value = values.find(column);
      cells.cell(static_cast<size_t>(column), value == values.end() ? "" : value->second);
    }
    cells.rowEnd(static_cast<uint64_t>(row) + 1);
  }
  cells.end();
  return true;
}

}  // namespace qingwu
