#include "spreadsheet/csv_field.h"

namespace qingwu {

namespace {

constexpr char kTextMark = '\'';

// What a spreadsheet program would take as the start of a formula (or a
// text mark it would drop).
bool startsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
}

}  // namespace

void appendCsvField(std::string& row, std::string_view text) {
  std::string marked;
  if (startsLikeAFormula(text)) {
    marked = kTextMark;
    marked += text;
    text = marked;
  }
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    row += text;
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

std::string_view withoutTextMark(std::string_view cell) {
  if (!cell.empty() && cell.front() == kTextMark) cell.remove_prefix(1);
  return cell;
}

}  // namespace qingwu
