// A cell read as a field's value: the fast ways (a cell whose ends start no
// blank, a plain name, an ASCII number) give what the plain way gives, for
// every short cell made of the pieces that matter at the edges.

#include "spreadsheet/import/cell_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/cells/field_names.h"

namespace qingwu {
namespace {

// UTF-8 pieces: ASCII, blanks of every kind, characters whose lead or last
// bytes look like a blank's, and bytes that are no character.
const std::vector<std::string> kUtf8Pieces = {
    "a", "7", "-", " ", "\t", "\n", "'",
    "\xC2\xA0",          // no-break space
    "\xC3\xA9",          // é, another two-byte character
    "\xE3\x80\x80",      // ideographic space
    "\xE3\x80\x81",      // 、 with the ideographic space's lead
    "\xE2\x80\x83",      // em space
    "\xE2\x80\xA8",      // line separator
    "\xE2\x80\x9C",      // “, a lead of the blanks but no blank
    "\xEF\xBB\xBF",      // zero-width no-break space
    "\xEF\xBC\x91",      // full-width 1
    "\xE5\xBC\xA0",      // 张
    "\xF0\x9F\x98\x80",  // beyond the Basic Multilingual Plane, no GBK form
    "\x80", "\xE3", "\xC2",
};

// GBK pieces: ASCII, the ideographic space, pairs whose bytes are 0xA1.
const std::vector<std::string> kGbkPieces = {
    "a", "7", " ", "\t", "\r", "'", "\xA1\xA1", "\xB0\xA1", "\xA1\xA3", "\xA3\xB1", "\xD5\xC5",
    "\xA1", "\xFF",
};

// The blanks of Unicode the import drops around a cell.
bool isBlankCodePoint(uint32_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         c == 0x180E || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// The plain way to drop the blanks around a UTF-8 cell: cut it into
// characters from the start (a byte that starts none is one), then drop
// blank characters at both ends.
std::string_view plainWithoutBlanks(std::string_view cell) {
  struct Character {
    size_t at, size;
    bool blank;
  };
  std::vector<Character> characters;
  for (size_t at = 0; at < cell.size();) {
    const auto lead = static_cast<unsigned char>(cell[at]);
    auto continues = [&](size_t i) {
      return at + i < cell.size() && (static_cast<unsigned char>(cell[at + i]) & 0xC0) == 0x80;
    };
    size_t size = 1;
    uint32_t c = lead;
    if (lead >= 0xC2 && lead <= 0xDF && continues(1)) {
      size = 2;
      c = (lead & 0x1Fu) << 6 | (cell[at + 1] & 0x3F);
    } else if (lead >= 0xE0 && lead <= 0xEF && continues(1) && continues(2)) {
      c = (lead & 0x0Fu) << 12 | (cell[at + 1] & 0x3Fu) << 6 | (cell[at + 2] & 0x3F);
      size = c >= 0x800 ? 3 : 1;
      if (size == 1) c = lead;
    }
    characters.push_back({at, size, (size > 1 || lead < 0x80) && isBlankCodePoint(c)});
    at += size;
  }
  size_t first = 0, last = characters.size();
  while (first < last && characters[first].blank) ++first;
  while (last > first && characters[last - 1].blank) --last;
  if (first == last) return {};
  return cell.substr(characters[first].at,
                     characters[last - 1].at + characters[last - 1].size - characters[first].at);
}

// Every cell of up to `most` pieces.
std::vector<std::string> cellsOf(const std::vector<std::string>& pieces, size_t most) {
  std::vector<std::string> cells = {""};
  size_t from = 0;
  for (size_t length = 1; length <= most; ++length) {
    const size_t to = cells.size();
    for (size_t at = from; at < to; ++at) {
      for (const std::string& piece : pieces) cells.push_back(cells[at] + piece);
    }
    from = to;
  }
  return cells;
}

std::string hex(std::string_view bytes) {
  std::string out;
  char byte[4];
  for (unsigned char c : bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", c);
    out += byte;
  }
  return out;
}

TEST(CellCharset, BlanksAroundAUtf8CellAreDroppedAsThePlainWayDropsThem) {
  const CellCharset charset(CellEncoding::kUtf8);
  for (const std::string& cell : cellsOf(kUtf8Pieces, 4)) {
    ASSERT_EQ(charset.withoutBlanks(cell), plainWithoutBlanks(cell)) << hex(cell);
  }
}

// The plain way to read a cell: its blanks around dropped, the text mark,
// GBK, the field's rule, the reason.
struct Reading {
  bool good;
  std::string text;
  int32_t number;
  std::string reason;
  bool operator==(const Reading& o) const {
    return good == o.good && text == o.text && number == o.number && reason == o.reason;
  }
};

Reading plainReading(CellCharset& charset, Field field, std::string_view cell) {
  Reading reading = {true, "", -1, ""};
  cell = charset.withoutBlanks(cell);
  if (infoOf(field).kind == FieldKind::kText) cell = withoutTextMark(cell);
  std::string gbk;
  if (!charset.toGbk(cell, &gbk)) {
    return {false, "", -1, headerOf(field) + describeFault(ValueFault::kNoGbkForm, charset.shownAsGbk(cell))};
  }
  const ValueFault fault = readValue(field, gbk, InnerBlanks::kRemoved, &reading.text, &reading.number);
  if (fault != ValueFault::kNone) return {false, "", -1, headerOf(field) + describeFault(fault, gbk)};
  return reading;
}

void expectTheFastWaysReadAsThePlainWay(CellEncoding encoding, const std::vector<std::string>& pieces) {
  CellCharset charset(encoding);
  CellValues values(charset);
  for (const std::string& cell : cellsOf(pieces, 3)) {
    for (const FieldInfo& info : kFields) {
      Reading fast = {true, "", -1, ""};
      fast.good = values.read(info.field, cell, &fast.text, &fast.number);
      if (!fast.good) {
        fast = {false, "", -1, values.reason()};
      }
      ASSERT_EQ(fast, plainReading(charset, info.field, cell))
          << hex(cell) << "as " << headerOf(info.field);
    }
  }
}

TEST(CellValues, Utf8CellsReadAsThePlainWayReadsThem) {
  expectTheFastWaysReadAsThePlainWay(CellEncoding::kUtf8, kUtf8Pieces);
}

TEST(CellValues, GbkCellsReadAsThePlainWayReadsThem) {
  expectTheFastWaysReadAsThePlainWay(CellEncoding::kGbk, kGbkPieces);
}

}  // namespace
}  // namespace qingwu
