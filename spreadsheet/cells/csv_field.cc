/*
 * Writes text as CSV fields and guards against a spreadsheet program taking it for a formula, by a
 * leading ' that withoutTextMark() takes off again. Control characters can also be found, or
 * turned into visible pictures.
 */
#include "spreadsheet/cells/csv_field.h"

namespace qingwu {

namespace {

constexpr char kTextMark = '\'';

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

}  // namespace

bool needsTextMark(std::string_view text) {
  // Text that already starts with the mark gets a second one: 'a is written as ''a, and taking one
  // off gives 'a back.
  if (!text.empty() && text.front() == kTextMark) return true;
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  constexpr std::string_view kFullWidthBlanks[] = {"\xA1\xA1", "\xE3\x80\x80"};  // GBK, UTF-8
  for (size_t at = 0; at < text.size();) {
    // Tested before the skip below, since a carriage return is also a control character and would
    // be passed over. For " =1" the space is skipped and the = found.
    if (kFormulaStarts.find(text[at]) != std::string_view::npos) return true;
    if (isControl(text[at]) || text[at] == ' ') {
      ++at;
      continue;
    }
    const std::string_view rest = text.substr(at);
    bool blank = false;
    for (std::string_view fullWidth : kFullWidthBlanks) {
      if (rest.substr(0, fullWidth.size()) == fullWidth) {
        at += fullWidth.size();
        blank = true;
        break;
      }
    }
    if (!blank) return false;
  }
  return false;
}

void appendCsvField(std::string& row, std::string_view text) {
  appendCsvField(row, text, needsTextMark(text));
}

void appendCsvField(std::string& row, std::string_view text, bool marked) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) row += '"';
  // The mark goes inside the quotes, as part of the field's value: =1,2 becomes "'=1,2".
  if (marked) row += kTextMark;
  if (!quoted) {
    row += text;
    return;
  }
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

bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    if (isControl(c)) return true;
  }
  return false;
}

std::string withControlPictures(std::string_view utf8) {
  std::string shown;
  // Each control character grows from one byte to three, so the spare room covers four of them.
  shown.reserve(utf8.size() + 8);
  for (char c : utf8) {
    if (!isControl(c)) {
      shown += c;
      continue;
    }
    // U+2400 + c (U+2421 for DEL) in UTF-8: E2 90 80+c, E2 90 A1.
    const auto byte = static_cast<unsigned char>(c);
    shown += "\xE2\x90";
    shown += static_cast<char>(byte == 0x7F ? 0xA1 : 0x80 + byte);
  }
  return shown;
}

}  // namespace qingwu
