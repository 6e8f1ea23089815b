#pragma once
// How spreadsheets name the five fields: the header a file's header row
// gives each (what an export writes, and what the import's reasons call
// it), and the other names a header row may give it. Texts are GBK.

#include <array>
#include <optional>
#include <string_view>

#include "roster/field_rules.h"

namespace qingwu {

struct FieldNames {
  Field field;
  const char* header;
  // Other names a header row may give it, compared without blanks and case;
  // the unused end is null.
  std::array<const char*, 6> otherNames;
};

// In the order of kFields, which is the order an export writes.
inline constexpr std::array<FieldNames, kFieldCount> kFieldNames = {{
    {Field::kName, "姓名", {"name", "学生姓名", "名字"}},
    {Field::kNumber, "学号", {"number", "学籍号", "学生编号", "student number", "id"}},
    {Field::kSex, "性别", {"sex", "gender"}},
    {Field::kDorm, "宿舍号", {"dorm", "宿舍", "寝室", "寝室号", "room"}},
    {Field::kBirth, "出生日期",
     {"birth", "出生年月日", "出生年月", "生日", "birthday", "date of birth"}},
}};

constexpr const char* headerOf(Field field) {
  return kFieldNames[static_cast<size_t>(field)].header;
}

// How a header cell (GBK) names `field`: by its header, by one of its other
// names (compared as fieldNamed() compares), or not at all. A header row's
// cell that gives the header wins over one that gives another name.
enum class Naming : uint8_t { kNone, kOtherName, kHeader };
Naming namingOf(std::string_view gbkCell, Field field);

// The field a header cell (GBK) names: a field's header or one of its other
// names, compared without blanks (the ideographic space too) and case.
std::optional<Field> fieldNamed(std::string_view gbkCell);

}  // namespace qingwu
