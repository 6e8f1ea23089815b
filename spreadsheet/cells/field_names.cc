#include "spreadsheet/cells/field_names.h"

#include <cctype>
#include <string>

#include "charset/gbk_character.h"

namespace qingwu {
namespace {

// A header cell or a field's name as they are compared: GBK without blanks
// (the full-width one too) and with ASCII letters in lower case.
std::string comparable(std::string_view gbk) {
  std::string out;
  for (size_t at = 0; at < gbk.size(); ++at) {
    if (gbkCharacterAt(gbk, at) == 2) {
      if (gbk.substr(at, 2) != "\xA1\xA1") out += gbk.substr(at, 2);
      ++at;
      continue;
    }
    if (!isBlankByte(gbk[at])) out += static_cast<char>(std::tolower(static_cast<unsigned char>(gbk[at])));
  }
  return out;
}

}  // namespace

std::optional<Field> fieldNamed(std::string_view gbkCell) {
  const std::string cell = comparable(gbkCell);
  if (cell.empty()) return std::nullopt;
  for (const FieldNames& names : kFieldNames) {
    if (cell == comparable(names.header)) return names.field;
    for (const char* name : names.otherNames) {
      if (name != nullptr && cell == comparable(name)) return names.field;
    }
  }
  return std::nullopt;
}

Naming namingOf(std::string_view gbkCell, Field field) {
  const std::string cell = comparable(gbkCell);
  if (cell.empty()) return Naming::kNone;
  const FieldNames& names = kFieldNames[static_cast<size_t>(field)];
  if (cell == comparable(names.header)) return Naming::kHeader;
  for (const char* name : names.otherNames) {
    if (name != nullptr && cell == comparable(name)) return Naming::kOtherName;
  }
  return Naming::kNone;
}

}  // namespace qingwu
