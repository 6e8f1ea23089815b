#include "roster/field_rules.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "charset/gbk_character.h"

namespace qingwu {
namespace {

// The ideographic space, U+3000, in GBK.
constexpr std::string_view kIdeographicSpace = "\xA1\xA1";

// The length of the blank at `at` (an ASCII blank byte or an ideographic
// space), or 0.
size_t blankAt(std::string_view gbk, size_t at) {
  if (isBlankByte(gbk[at])) return 1;
  return gbk.substr(at, 2) == kIdeographicSpace ? 2 : 0;
}

// The bytes a text is looked at for, byte by byte: blanks, line breaks and
// control bytes, and 0xA1, which may start an ideographic space.
struct MayNeedALook {
  bool table[256] = {};
  constexpr MayNeedALook() {
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table[' '] = table[0x7F] = table[0xA1] = true;
  }
  bool operator()(char c) const { return table[static_cast<unsigned char>(c)]; }
};
constexpr MayNeedALook kMayNeedALook;

constexpr bool isLineBreak(char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The ASCII form of a number's text: full-width digits and signs (GBK 0xA3
// 0xA1 to 0xFE are U+FF01 to U+FF5E, the full-width forms of ASCII 0x21 to
// 0x7E) become their ASCII forms; anything else stays.
std::string asciiForms(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size());
  for (size_t at = 0; at < gbk.size();) {
    const size_t size = gbkCharacterAt(gbk, at);
    const auto second = static_cast<unsigned char>(size == 2 ? gbk[at + 1] : 0);
    if (size == 2 && gbk[at] == '\xA3' && second >= 0xA1 && second <= 0xFE) {
      out += static_cast<char>(second - 0x80);
    } else {
      out.append(gbk, at, size);
    }
    at += size;
  }
  return out;
}

bool hasByteAbove0x7F(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// A text as the import or a checked answer takes it: `value` has no blank
// around it.
ValueFault readText(std::string_view value, InnerBlanks blanks, std::string* text) {
  if (isPlainText(value)) {
    text->assign(value);
    return ValueFault::kNone;
  }
  text->clear();
  bool control = false;
  for (size_t at = 0; at < value.size();) {
    if (isLineBreak(value[at])) return ValueFault::kLineBreak;
    if (const size_t blank = blankAt(value, at)) {
      if (blanks == InnerBlanks::kRefused) return ValueFault::kBlank;
      at += blank;
      continue;
    }
    const auto byte = static_cast<unsigned char>(value[at]);
    control = control || byte < 0x20 || byte == 0x7F;
    const size_t size = gbkCharacterAt(value, at);
    text->append(value, at, size);
    at += size;
  }
  if (control) return ValueFault::kControl;
  return text->size() > kLongestField ? ValueFault::kTooLong : ValueFault::kNone;
}

// An integer: a sign and digits, nothing else; its fault when it is out of
// range.
ValueFault readInteger(std::string_view ascii, int32_t* number) {
  if (parseNumberField(ascii, number)) return ValueFault::kNone;
  const size_t sign = !ascii.empty() && (ascii[0] == '+' || ascii[0] == '-');
  if (ascii.size() == sign) return ValueFault::kNotAnInteger;
  for (size_t at = sign; at < ascii.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(ascii[at]))) return ValueFault::kNotAnInteger;
  }
  return ascii[0] == '-' ? ValueFault::kTooSmall : ValueFault::kTooLarge;
}

// The parts of a date in one of dateAsNumber's forms; false when the text
// has no such form. Each part is digits: the year four, month and day one
// or two.
bool dateParts(std::string_view text, int* year, int* month, int* day) {
  size_t at = 0;
  auto digits = [&](int* value, size_t most) {
    const size_t start = at;
    *value = 0;
    while (at < text.size() && at - start < most &&
           std::isdigit(static_cast<unsigned char>(text[at]))) {
      *value = *value * 10 + (text[at++] - '0');
    }
    return at > start;
  };
  auto literal = [&](std::string_view what) {
    if (text.substr(at, what.size()) != what) return false;
    at += what.size();
    return true;
  };
  if (!digits(year, 4) || at != 4) return false;
  std::string_view separator;
  for (std::string_view candidate : {"-", "/", ".", "年"}) {
    if (text.substr(at, candidate.size()) == candidate) separator = candidate;
  }
  if (separator.empty()) return false;
  const bool chinese = separator == "年";
  at += separator.size();
  if (!digits(month, 2) || !literal(chinese ? "月" : separator) || !digits(day, 2)) return false;
  if (chinese && !literal("日")) return false;
  return at == text.size();
}

// The bytes of a value that a message shows at most.
constexpr size_t kShownBytes = 40;

// A value as a message shows it: without the blanks around it, on one line
// (each line break written \n), cut after kShownBytes with an ellipsis.
std::string shownValue(std::string_view value) {
  value = withoutBlanksAround(value);
  std::string shown;
  for (size_t at = 0; at < value.size();) {
    if (shown.size() >= kShownBytes) return shown + "…";
    if (isLineBreak(value[at])) {
      shown += "\\n";
      at += value.substr(at, 2) == "\r\n" ? 2 : 1;
      continue;
    }
    const size_t size = gbkCharacterAt(value, at);
    shown.append(value, at, size);
    at += size;
  }
  return shown;
}

}  // namespace

std::string typedText(std::string word) {
  if (word.size() <= kLongestField) return word;
  size_t kept = 0;
  while (kept < word.size()) {
    const size_t width = gbkCharacterAt(word, kept);
    if (kept + width > kLongestField) break;
    kept += width;
  }
  word.resize(kept);
  return word;
}

int32_t leadingDigits(std::string_view word) {
  // As strtol reads it, but without its skipping of leading blanks, which a
  // word never has: a sign, the digits after it, saturated at the range's
  // ends.
  size_t at = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) ++at;
  constexpr int64_t kMost = int64_t{1} << 31;  // beyond either end
  int64_t magnitude = 0;
  for (; at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])); ++at) {
    magnitude = std::min(kMost, magnitude * 10 + (word[at] - '0'));
  }
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool parseNumberField(std::string_view field, int32_t* value) {
  bool saved = false;
  return parseNumberField(field, value, &saved);
}

bool parseNumberField(std::string_view field, int32_t* value, bool* saved) {
  const char* p = field.data();
  const char* end = p + field.size();
  const bool negative = p != end && *p == '-';
  const bool signed_ = p != end && (*p == '+' || *p == '-');
  p += signed_;
  if (p == end) return false;
  // Leading zeros, as many as there are, change nothing but the form.
  const char* zeros = p;
  while (end - p > 1 && *p == '0') ++p;
  if (end - p > 10) return false;
  uint64_t magnitude = 0;
  for (const char* digit = p; digit != end; ++digit) {
    const unsigned digitValue = static_cast<unsigned char>(*digit) - unsigned{'0'};
    if (digitValue > 9) return false;
    magnitude = magnitude * 10 + digitValue;
  }
  constexpr uint64_t kLargest = uint64_t{1} << 31;  // of the most negative value
  if (magnitude > kLargest || (!negative && magnitude == kLargest)) return false;
  *value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
  *saved = p == zeros && (!signed_ || (negative && magnitude != 0));
  return true;
}

bool isPlainText(std::string_view gbk) {
  return !gbk.empty() && gbk.size() <= kLongestField &&
         std::none_of(gbk.begin(), gbk.end(), [](char c) { return kMayNeedALook(c); });
}

std::string_view withoutBlanksAround(std::string_view gbk) {
  size_t start = 0;
  while (start < gbk.size()) {
    const size_t blank = blankAt(gbk, start);
    if (blank == 0) break;
    start += blank;
  }
  gbk.remove_prefix(start);
  while (!gbk.empty() && isBlankByte(gbk.back())) gbk.remove_suffix(1);
  // An ideographic space ends in 0xA1; anything else ends no blank.
  if (gbk.empty() || gbk.back() != '\xA1') return gbk;
  // The last blank: found walking forward, since the second byte of a GBK
  // pair may look like the first of another.
  size_t end = 0;
  for (size_t at = 0; at < gbk.size();) {
    const size_t blank = blankAt(gbk, at);
    at += blank != 0 ? blank : gbkCharacterAt(gbk, at);
    if (blank == 0) end = at;
  }
  return gbk.substr(0, end);
}

ValueFault readValue(Field field, std::string_view value, InnerBlanks blanks, std::string* text,
                     int32_t* number) {
  value = withoutBlanksAround(value);
  if (value.empty()) return ValueFault::kEmpty;
  if (infoOf(field).kind == FieldKind::kText) return readText(value, blanks, text);
  // Most cells are plain ASCII digits: read as they stand.
  const std::string wide = hasByteAbove0x7F(value) ? asciiForms(value) : std::string();
  const std::string_view ascii = wide.empty() ? value : std::string_view(wide);
  int32_t read = 0;
  ValueFault fault = readInteger(ascii, &read);
  if (field == Field::kBirth && fault == ValueFault::kNotAnInteger) {
    const std::optional<int32_t> date = dateAsNumber(ascii);
    fault = date ? ValueFault::kNone : ValueFault::kNotADate;
    read = date.value_or(0);
  }
  if (fault == ValueFault::kNone) *number = read;
  return fault;
}

std::string describeFault(ValueFault fault, std::string_view value) {
  const std::string shown = "「" + shownValue(value) + "」";
  switch (fault) {
    case ValueFault::kNone:
      return "";
    case ValueFault::kEmpty:
      return "为空";
    case ValueFault::kBlank:
      return shown + "含有空白";
    case ValueFault::kLineBreak:
      return shown + "含有换行";
    case ValueFault::kControl:
      return shown + "含有控制字符";
    case ValueFault::kTooLong:
      return shown + "超过 " + std::to_string(kLongestField) + " 字节";
    case ValueFault::kNotAnInteger:
      return shown + "不是整数";
    case ValueFault::kTooLarge:
      return shown + "超出范围（最大 " + std::to_string(std::numeric_limits<int32_t>::max()) + "）";
    case ValueFault::kTooSmall:
      return shown + "超出范围（最小 " + std::to_string(std::numeric_limits<int32_t>::min()) + "）";
    case ValueFault::kNotADate:
      return shown + "不是日期";
    case ValueFault::kNoGbkForm:
      return shown + "含有 GBK 中没有的字符";
  }
  return "";
}

std::optional<int32_t> dateAsNumber(std::string_view gbk) {
  const std::string ascii = asciiForms(gbk);
  int year = 0, month = 0, day = 0;
  if (!dateParts(ascii, &year, &month, &day) || !isRealDate(year, month, day)) {
    return std::nullopt;
  }
  return year * 10000 + month * 100 + day;
}

}  // namespace qingwu
