#pragma once
// What a value of each field of a record is, and the ways a value is read,
// side by side. Every rule of a field stands here and in field_rules.cc;
// the names people see stand with the dialogs (commands/field_prompts.h)
// and the spreadsheet (spreadsheet/cells/field_names.h). Texts are GBK.
//
//   field     value                    typed answer     roster file         import / checked answer
//   姓名 name  text, 1..4096 bytes,      the word as      the field as it     blanks around dropped;
//   性别 sex   no blank, no control      typed (typed-    stands              inside: removed (import)
//             byte                     Text: its first                      or refused (answer); a
//                                      4096 bytes)                          line break refuses it
//   学号 number 32-bit signed integer   leadingDigits    parseNumberField    an integer in range, in
//   宿舍号 dorm                          (clamped, 0 if   (sign, digits,      ASCII or full-width
//                                       no digit)        range: or a fault)  digits, or the reason
//   出生日期    as a number; a date is   leadingDigits    parseNumberField    the same, or a date in
//   birth      yyyymmdd (20050917)                                         dateAsNumber's forms
//
// A typed answer is never refused (the dialogs keep what the leading digits
// give); the roster file's reader stops at a fault; an import or a checked
// answer says what is wrong with the value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qingwu {

enum class Field : uint8_t { kName, kNumber, kSex, kDorm, kBirth };

enum class FieldKind : uint8_t { kText, kNumber };

struct FieldInfo {
  Field field;
  FieldKind kind;
};

// In the order of the roster file, the record row and the entry dialog.
inline constexpr std::array<FieldInfo, 5> kFields = {{
    {Field::kName, FieldKind::kText},
    {Field::kNumber, FieldKind::kNumber},
    {Field::kSex, FieldKind::kText},
    {Field::kDorm, FieldKind::kNumber},
    {Field::kBirth, FieldKind::kNumber},
}};

inline constexpr size_t kFieldCount = kFields.size();

constexpr const FieldInfo& infoOf(Field field) { return kFields[static_cast<size_t>(field)]; }

// A field longer than this is a format fault in the roster file and a bad
// cell in an import: no record of the program has one, and a damaged file
// (one giant field, a sparse file of zeros) then fails at once instead of
// filling the memory.
inline constexpr size_t kLongestField = 4096;

// The blank bytes of the roster file, which separate its fields: space and
// 0x09 to 0x0D.
constexpr bool isBlankByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// --- A typed answer -------------------------------------------------------

// A typed number: an optional sign, then the run of decimal digits that
// follows; the rest is ignored. No digit there gives 0, and a value beyond
// the 32-bit signed range is clamped to its nearer end.
int32_t leadingDigits(std::string_view word);

// A typed text as a record keeps it: the word, cut after kLongestField bytes
// (before a GBK character the cut would split), since the roster file could
// not be read back with a longer field.
std::string typedText(std::string word);

// --- The roster file ------------------------------------------------------

// A number field: an optional sign and one or more ASCII digits, whose value
// lies in the 32-bit signed range. `saved` tells whether a save writes the
// value so: no plus sign, no leading zero, no minus zero.
bool parseNumberField(std::string_view field, int32_t* value);
bool parseNumberField(std::string_view field, int32_t* value, bool* saved);

// --- An import, or an answer that is checked ------------------------------

// What is wrong with a value; kNone when nothing is.
enum class ValueFault : uint8_t {
  kNone,
  kEmpty,
  kBlank,       // a blank inside a text, where blanks are refused
  kLineBreak,   // a line break inside a text
  kControl,     // a control byte in a text
  kTooLong,     // a text longer than kLongestField
  kNotAnInteger,
  kTooLarge,    // an integer above the 32-bit range
  kTooSmall,    // an integer below it
  kNotADate,    // a birth date that is neither an integer nor a real date
  kNoGbkForm,   // a character with no GBK form, found before the rule (the
                // value is shown with a '?' for it)
};

// What blanks inside a text become: an import removes them (lists line up
// names with them: 李　四 is 李四); a checked answer refuses them.
enum class InnerBlanks : uint8_t { kRemoved, kRefused };

// Reads the GBK `value` strictly as a value of `field`. Blanks around it
// (ASCII blanks and the ideographic space) are dropped. A text goes to
// `text`, a number to `number`; the other is left as it was. A number may be
// typed with full-width digits and signs; a birth date also as a date
// (dateAsNumber).
ValueFault readValue(Field field, std::string_view value, InnerBlanks blanks, std::string* text,
                     int32_t* number);

// Whether readValue takes the text `gbk` as it stands: not empty, no longer
// than kLongestField, and no byte that could be part of a blank, a line
// break or a control byte. The import's fast way for most names: a text it
// holds needs no second reading.
bool isPlainText(std::string_view gbk);

// What is wrong, in words, after the field's name, with the value as it was
// shown between 「」: "「3号楼304」不是整数", "为空".
std::string describeFault(ValueFault fault, std::string_view value);

// `gbk` without the blanks around it: ASCII blanks and ideographic spaces.
std::string_view withoutBlanksAround(std::string_view gbk);

// A birth date as people type it, in ASCII or full-width digits:
// 2005-9-17, 2005/9/17, 2005.9.17, 2005年9月17日 (GBK); 20050917 when it is
// a real date. nullopt for anything else.
std::optional<int32_t> dateAsNumber(std::string_view gbk);


// Whether `day`.`month`.`year` is a day of the Gregorian calendar.
constexpr bool isRealDate(int year, int month, int day) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace qingwu
