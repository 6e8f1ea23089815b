// Excel 95 workbooks (BIFF5/BIFF7) read by the .xls reader: their byte
// strings in the codepage the workbook names. The workbooks are made here,
// record by record, in a compound file of the plainest form. (This file's
// plain literals are GBK, its u8 literals UTF-8.)

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "charset/charset_converter.h"
#include "spreadsheet/workbooks/xls_reader.h"

namespace qingwu {
namespace {

using namespace std::string_literals;

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

std::string record(uint16_t type, const std::string& data) { return le16(type) + le16(static_cast<uint32_t>(data.size())) + data; }

// A compound file (version 3, 512-byte sectors) of one stream named `name`:
// the header, one FAT sector, one directory sector, then the stream, which
// is padded to 4096 bytes so that it lies in the FAT's sectors, not the
// mini stream's.
std::string compoundFile(const std::string& name, std::string stream) {
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
  if (stream.size() < 4096) stream.resize(4096, '\0');
  const uint32_t sectors = static_cast<uint32_t>((stream.size() + 511) / 512);
  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(16, '\0') + le16(0x3E) + le16(3) +
                       le16(0xFFFE) + le16(9) + le16(6) + std::string(6, '\0') + le32(0) + le32(1) +
                       le32(1) /* the directory's sector */ + le32(0) + le32(4096) + le32(kEnd) + le32(0) +
                       le32(kEnd) + le32(0) + le32(0) /* the FAT's sector */;
  while (header.size() < 512) header += le32(kFree);
  std::string fat = le32(kFatSector) + le32(kEnd);
  for (uint32_t i = 0; i < sectors; ++i) fat += le32(i + 1 < sectors ? 3 + i : kEnd);
  while (fat.size() < 512) fat += le32(kFree);
  auto entry = [&](const std::string& entryName, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string utf16;
    for (char c : entryName) utf16 += std::string{c, '\0'};
    utf16.resize(64, '\0');
    return utf16 + le16(static_cast<uint32_t>(entryName.size() + 1) * 2) + std::string{static_cast<char>(type), 1} +
           le32(kFree) + le32(kFree) + le32(child) + std::string(16 + 4 + 16, '\0') + le32(start) + le32(size) +
           le32(0);
  };
  std::string directory = entry("Root Entry", 5, 1, kEnd, 0) +
                          entry(name, 2, kFree, 2, static_cast<uint32_t>(stream.size()));
  directory.resize(512, '\0');
  stream.resize(sectors * 512, '\0');
  return header + fat + directory + stream;
}

constexpr uint16_t kBiff5 = 0x0500;  // Excel 95
constexpr uint16_t kBiff8 = 0x0600;  // Excel 97 and later

// A workbook stream of one sheet named `sheet` (ASCII) holding `cells`
// (LABEL, NUMBER, ... records), its globals with `globals` after the BOF:
// Excel 95's by default, or of the BIFF `version` given.
std::string workbookStream(const std::string& globals, const std::string& sheet, const std::string& cells,
                           uint16_t version = kBiff5) {
  const std::string bof = record(0x0809, le16(version) + le16(0x0005) + le16(0) + le16(0));
  const std::string eof = record(0x000A, "");
  // BIFF8 names the sheet in a string with its flags (0: one byte a character).
  const std::string name = static_cast<char>(sheet.size()) + (version == kBiff8 ? "\0"s : ""s) + sheet;
  auto boundSheet = [&](uint32_t offset) { return record(0x0085, le32(offset) + "\0\0"s + name); };
  const size_t before = bof.size() + globals.size() + boundSheet(0).size() + eof.size();
  const std::string sheetBof = record(0x0809, le16(version) + le16(0x0010) + le16(0) + le16(0));
  return bof + globals + boundSheet(static_cast<uint32_t>(before)) + eof + sheetBof + cells + eof;
}

std::string excel95(const std::string& globals, const std::string& sheet, const std::string& cells) {
  return workbookStream(globals, sheet, cells);
}

std::string codepage(uint16_t number) { return record(0x0042, le16(number)); }

std::string label(uint16_t row, uint16_t column, const std::string& bytes) {
  return record(0x0204, le16(row) + le16(column) + le16(0) + le16(static_cast<uint32_t>(bytes.size())) + bytes);
}

// A NUMBER record: `value` at `row`, `column` in the format of cell format `xf`.
std::string number(uint16_t row, uint16_t column, uint16_t xf, double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return record(0x0203, le16(row) + le16(column) + le16(xf) + bytes);
}

// A FORMAT record giving the number format `id` the code `code` (ASCII),
// and an XF record, a cell format, of the number format `id`.
std::string format(uint16_t version, uint16_t id, const std::string& code) {
  const std::string counted = version == kBiff8 ? le16(static_cast<uint32_t>(code.size())) + "\0"s + code
                                                : static_cast<char>(code.size()) + code;
  return record(0x041E, le16(id) + counted);
}
std::string cellFormat(uint16_t version, uint16_t id) {
  return record(0x00E0, le16(0) + le16(id) + std::string(version == kBiff8 ? 16 : 12, '\0'));
}

// Reads `file` as the import does: a converter made first from its charset.
bool readExcel95(const std::string& file, WorkbookSheets* sheets) {
  const std::string charset = xlsByteCharset(file);
  WorkbookFile workbook(file);
  if (charset.empty()) return readXls(workbook, sheets);
  CharsetConverter toUtf8("UTF-8", charset.c_str(), "\xEF\xBF\xBD");
  workbook.setByteStrings(&toUtf8);
  return readXls(workbook, sheets);
}

TEST(Excel95, StringsInGbkComeAsUtf8WithFormulaResultsAndHiddenRows) {
  const std::string cells =
      label(0, 0, "姓名") +
      // a formula whose text result (a STRING record) is 王五
      record(0x0006, le16(1) + le16(0) + le16(0) + "\0\0\0\0\0\0\xFF\xFF"s + le16(0) + le32(0) + le16(0)) +
      record(0x0207, le16(4) + "王五") +
      record(0x0203, le16(1) + le16(1) + le16(0) + "\0\0\0\0\0\0\x08\x40"s) +  // the number 3
      record(0x0208, le16(2) + le16(0) + le16(1) + le16(0xFF) + le16(0) + le16(0) + le16(0x0120)) +
      label(2, 0, "赵六");
  const std::string file = compoundFile("Book", excel95(codepage(936), "名单", cells));
  EXPECT_EQ(xlsByteCharset(file), "GBK");
  WorkbookSheets sheets;
  ASSERT_TRUE(readExcel95(file, &sheets));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].name, u8"名单");
  ASSERT_EQ(sheets[0].rows.size(), 3u);
  EXPECT_EQ(sheets[0].rows.at(0).at(0).text, u8"姓名");
  EXPECT_EQ(sheets[0].rows.at(1).at(0).text, u8"王五");
  EXPECT_EQ(sheets[0].rows.at(1).at(1).text, "3");
  EXPECT_EQ(sheets[0].rows.at(1).at(1).kind, CellKind::kNumber);
  EXPECT_EQ(sheets[0].rows.at(2).at(0).text, u8"赵六");
  EXPECT_EQ(sheets[0].hiddenRows.count(2), 1u);
}

TEST(Excel95, WithoutACodepageItsStringsAreWindows1252) {
  const std::string file = compoundFile("Book", excel95("", "Sheet1", label(0, 0, "Ren\xE9")));
  EXPECT_EQ(xlsByteCharset(file), "CP1252");
  WorkbookSheets sheets;
  ASSERT_TRUE(readExcel95(file, &sheets));
  EXPECT_EQ(sheets.at(0).rows.at(0).at(0).text, u8"René");
}

TEST(Excel95, ACodepageOfNoKnownCharsetOrNoConverterLeavesItUnread) {
  const std::string unknown = compoundFile("Book", excel95(codepage(12345), "Sheet1", label(0, 0, "x")));
  EXPECT_EQ(xlsByteCharset(unknown), "");
  WorkbookSheets sheets;
  EXPECT_FALSE(readExcel95(unknown, &sheets));
  const std::string gbk = compoundFile("Book", excel95(codepage(936), "Sheet1", label(0, 0, "x")));
  EXPECT_FALSE(readXls(WorkbookFile(gbk), &sheets));
  EXPECT_TRUE(sheets.empty());
}

// A date format of a single code, the day alone ("d") or the month alone
// ("m"), shows a date: the number under it is read as the date, in Excel
// 95's workbooks and in Excel 97's. The same number under a format that
// shows a number stays a number.
TEST(XlsDates, AFormatOfOneCharacterShowsADate) {
  for (const uint16_t version : {kBiff5, kBiff8}) {
    for (const char* code : {"d", "m"}) {
      SCOPED_TRACE(std::string(version == kBiff8 ? "Excel 97, " : "Excel 95, ") + code);
      const std::string globals = (version == kBiff5 ? codepage(1252) : "") + format(version, 164, code) +
                                  format(version, 165, "0") + cellFormat(version, 0) +
                                  cellFormat(version, 164) + cellFormat(version, 165);
      const std::string cells = number(0, 0, 1, 38611) + number(0, 1, 2, 38611) + number(0, 2, 0, 38611);
      const std::string file = compoundFile(version == kBiff8 ? "Workbook" : "Book",
                                            workbookStream(globals, "Sheet1", cells, version));
      WorkbookSheets sheets;
      ASSERT_TRUE(version == kBiff8 ? readXls(WorkbookFile(file), &sheets) : readExcel95(file, &sheets));
      ASSERT_EQ(sheets.size(), 1u);
      const auto& row = sheets[0].rows.at(0);
      EXPECT_EQ(row.at(0).kind, CellKind::kDate);
      EXPECT_EQ(row.at(0).text, "20050916");
      EXPECT_EQ(row.at(1).kind, CellKind::kNumber) << "under the format 0";
      EXPECT_EQ(row.at(2).kind, CellKind::kNumber) << "under General";
    }
  }
}

// A fuzzer's file: records shorter than the strings they claim (a LABEL of
// four bytes, one whose count passes its end) are read as far as they go.
TEST(Excel95, RecordsShorterThanTheirStringsAreReadAsFarAsTheyGo) {
  const std::string cells = record(0x0204, le16(0) + le16(0)) +
                            record(0x0204, le16(1) + le16(0) + le16(0) + le16(200) + "ab");
  const std::string file = compoundFile("Book", excel95(codepage(1252), "Sheet1", cells));
  WorkbookSheets sheets;
  ASSERT_NO_THROW(readExcel95(file, &sheets));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].rows.at(1).at(0).text, "ab");
}

}  // namespace
}  // namespace qingwu
