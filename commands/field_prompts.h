#pragma once
// How the dialogs name the five fields: their headings and columns in the
// tables, and what the entry dialog and the field editor ask. Texts are GBK.
// What a value of a field is stands in roster/field_rules.h.

#include <array>
#include <cstddef>

#include "roster/field_rules.h"

namespace qingwu {

struct FieldPrompts {
  Field field;
  const char* heading;       // over its column of the search results table
  size_t width;              // its column in the record row, in bytes
  const char* editorChoice;  // offered by the field editor: "1.姓名"
  const char* entryPrompt;   // asked for a new record
  const char* editorPrompt;  // asked when the field is changed
};

// In the order of kFields; the field editor offers them as 1 to 5.
inline constexpr std::array<FieldPrompts, kFieldCount> kFieldPrompts = {{
    {Field::kName, " ·姓名·", 8, "姓名", "请输入姓名：", "输入名字："},
    {Field::kNumber, " ·学号·", 15, "学号", "请输入学号：", "输入学号："},
    {Field::kSex, "·性别·", 8, "性别", "请输入性别：", "输入性别："},
    {Field::kDorm, "·宿舍号·", 10, "宿舍号", "请输入宿舍号：", "输入宿舍号："},
    {Field::kBirth, "·出生日期·", 10, "出生日期", "请输入出生日期：", "请输入出生日期："},
}};

constexpr const FieldPrompts& promptsOf(Field field) {
  return kFieldPrompts[static_cast<size_t>(field)];
}

}  // namespace qingwu
