#pragma once
// The five fields of a record, described once: their order in the roster
// file, whether they hold text or a number, and how every part of the
// program names them (the table, the entry dialog, the field editor, the
// spreadsheet header). Texts are GBK.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qingwu {

enum class Field : uint8_t { kName, kNumber, kSex, kDorm, kBirth };

enum class FieldKind : uint8_t { kText, kNumber };

struct FieldInfo {
  Field field;
  FieldKind kind;
  const char* heading;       // over its column of the search results table
  size_t width;              // its column in the record row, in bytes
  const char* header;        // in a spreadsheet's header row, and in reasons
  const char* entryPrompt;   // asked for a new record
  const char* editorPrompt;  // asked when the field is changed
  // Other names a spreadsheet's header row may give it, compared without
  // blanks and case; the unused end is null.
  std::array<const char*, 6> otherNames;
};

// In the order of the roster file, the record row and the entry dialog; the
// field editor offers them as 1 to 5 in the same order.
inline constexpr std::array<FieldInfo, 5> kFields = {{
    {Field::kName, FieldKind::kText, " ·姓名·", 8, "姓名", "请输入姓名：", "输入名字：",
     {"name", "学生姓名", "名字"}},
    {Field::kNumber, FieldKind::kNumber, " ·学号·", 15, "学号", "请输入学号：", "输入学号：",
     {"number", "学籍号", "学生编号", "student number", "id"}},
    {Field::kSex, FieldKind::kText, "·性别·", 8, "性别", "请输入性别：", "输入性别：",
     {"sex", "gender"}},
    {Field::kDorm, FieldKind::kNumber, "·宿舍号·", 10, "宿舍号", "请输入宿舍号：", "输入宿舍号：",
     {"dorm", "宿舍", "寝室", "寝室号", "room"}},
    {Field::kBirth, FieldKind::kNumber, "·出生日期·", 10, "出生日期", "请输入出生日期：",
     "请输入出生日期：", {"birth", "出生年月日", "出生年月", "生日", "birthday", "date of birth"}},
}};

inline constexpr size_t kFieldCount = kFields.size();

constexpr const FieldInfo& infoOf(Field field) { return kFields[static_cast<size_t>(field)]; }

}  // namespace qingwu
