// The pieces a workbook is read with: which number formats show dates, the
// date systems, the paths of an .xlsx package's relationships, the text
// escapes and cell references of .xlsx. (Text literals are u8: the sources
// are compiled to GBK, the readers speak UTF-8.)

#include <gtest/gtest.h>

#include "spreadsheet/workbooks/formula_date.h"
#include "spreadsheet/workbooks/number_format.h"
#include "spreadsheet/workbooks/number_text.h"
#include "spreadsheet/workbooks/package_relationships.h"
#include "spreadsheet/workbooks/serial_date.h"
#include "spreadsheet/workbooks/xlsx_reader.h"

namespace qingwu {
namespace {

// A letter counts as a date code only where the format would show it as one. An m alone or in mmm
// is a month, but beside h or s it means minutes, so h:mm:ss and mm:ss show no date. An unclosed
// quote or bracket must run to the end of the code without being read as a date.
TEST(NumberFormat, ADateCodeCountsOnlyOutsideQuotesBracketsAndEscapes) {
  const struct {
    const char* code;
    bool date;
  } kCases[] = {
      {"yyyy-mm-dd", true},
      {"m/d/yy", true},
      {"d-mmm", true},
      {u8"yyyy\"年\"m\"月\"d\"日\"", true},
      {"[$-804]yyyy/m/d", true},
      {"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", true},
      {"[Red]yyyy-mm-dd", true},
      {"YYYY-MM-DD", true},
      {"0;[Red]-0", false},  // the d of Red is a colour's
      {"0_);[Red]\\(0\\)", false},
      {"[$-804]0", false},
      {"[$-F800]General", false},
      {u8"0\"年\"", false},
      {u8"\"第\"0\"号\"", false},
      {"\"dd\"0", false},
      {"\\d0", false},  // an escaped d is shown as it stands
      {"0_d", false},   // room as wide as a d
      {"*d0", false},   // d's to fill the cell
      {"General", false},
      {"general", false},
      {"@", false},
      {"0.00E+00", false},
      {"#,##0.00", false},
      {"h:mm:ss", false},  // a time alone is no date
      {"[h]:mm", false},
      {"mm:ss", false},
      {"yyyy-mm-dd hh:mm", true},
      {"mmm", true},  // a month's name
      {"d", true},    // a single code: the day alone
      {"m", true},    // the month alone
      {"y", true},
      {"h", false},
      {"s", false},
      {"", false},
      {"\"unclosed", false},
      {"[unclosed", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(formatShowsDate(c.code), c.date) << c.code;
}

// Ids 18 to 21 and 45 to 47 are times, which count as no date here too. 164 is where a workbook's
// own formats begin, so the built-in ids must not claim it.
TEST(NumberFormat, BuiltInDateFormatsChineseOnesAmongThem) {
  for (size_t id : {14, 15, 16, 17, 22, 27, 31, 36, 50, 57, 58}) EXPECT_TRUE(builtInFormatShowsDate(id)) << id;
  for (size_t id : {0, 1, 2, 9, 10, 11, 18, 19, 20, 21, 37, 45, 46, 47, 49, 59, 164}) {
    EXPECT_FALSE(builtInFormatShowsDate(id)) << id;
  }
}

// Serials 1 to 59 count from 1899-12-31, those from 61 on from 1899-12-30, since 60 is spent on a
// 29 February that 1900 did not have. Zero and below also count from 1899-12-30, so no serial
// gives 18991231. The fraction is the time of day and is cut, not rounded: 38612.75 stays on the
// 17th.
TEST(DateSystem, From1900WithTheDayThatNeverWas) {
  const DateSystem dates = DateSystem::from1900();
  const struct {
    double serial;
    const char* date;
  } kCases[] = {
      {1, "19000101"},      {59, "19000228"},     {60, "19000229"},  // kept as the file means it
      {61, "19000301"},     {38611, "20050916"},  {38612.75, "20050917"},
      {2958465, "99991231"}, {0, "18991230"},     {-1, "18991229"},
  };
  for (const auto& c : kCases) EXPECT_EQ(dates.dateText(c.serial), c.date) << c.serial;
}

TEST(DateSystem, From1904AndAnOdsNullDate) {
  EXPECT_EQ(DateSystem::from1904().dateText(0), "19040101");
  // 1900's day 38611 is 1904's day 38611 - 1462: four years and a day.
  EXPECT_EQ(DateSystem::from1904().dateText(38611 - 1462), "20050916");
  EXPECT_EQ(DateSystem::fromNullDate(1899, 12, 30).dateText(38611), "20050916");
  // A null date counts real days, so 60 is 28 February here but 29 February under from1900(). The
  // two agree from 61 on.
  EXPECT_EQ(DateSystem::fromNullDate(1899, 12, 30).dateText(60), "19000228");
  EXPECT_EQ(DateSystem::fromNullDate(1904, 1, 1).dateText(1), "19040102");
}

TEST(DateSystem, NoDateForANumberNoCalendarHolds) {
  // Converting a double outside an integer's range is undefined in C++, so the range has to be
  // checked before the conversion.
  EXPECT_EQ(DateSystem::from1900().dateText(1e300), "");
  // NaN fails every ordered comparison, so a check for "too small or too large" alone would let it
  // through.
  EXPECT_EQ(DateSystem::from1900().dateText(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(DateSystem::from1900().dateText(std::numeric_limits<double>::infinity()), "");
}

// A time after the date is dropped, but any other tail gives the empty text. Month and day need
// two digits and the year at least four. A longer year is kept whole, so the result can exceed
// eight characters.
TEST(DateSystem, IsoDatesAsFilesKeepThem) {
  EXPECT_EQ(isoDateText("2005-09-16"), "20050916");
  EXPECT_EQ(isoDateText("2005-09-16T00:00:00"), "20050916");
  EXPECT_EQ(isoDateText("1000-01-01"), "10000101");
  EXPECT_EQ(isoDateText("12345-01-02"), "123450102");
  EXPECT_EQ(isoDateText("2005-9-16"), "");
  EXPECT_EQ(isoDateText("2005-09-16x"), "");
  EXPECT_EQ(isoDateText("05-09-16"), "");
  EXPECT_EQ(isoDateText(""), "");
}

// 2023001 has more digits than the six a default stream or %g keeps, which would give 2.023e+06.
// 0.1 must not come out as 0.10000000000000001. 1e20 is whole but beyond 64-bit integers, so it
// takes the exponent form.
TEST(NumberText, WholeNumbersWithoutAPointOthersShortest) {
  EXPECT_EQ(numberText(2023001), "2023001");
  EXPECT_EQ(numberText(-7), "-7");
  EXPECT_EQ(numberText(0), "0");
  EXPECT_EQ(numberText(3.5), "3.5");
  EXPECT_EQ(numberText(0.1), "0.1");
  EXPECT_EQ(numberText(1e20), "1e+20");
}

// A relative target starts from the folder of the part that names it: from xl/workbook.xml,
// ../customXml/item1.xml leaves xl/ and gives customXml/item1.xml. An empty name stands for no
// part.
TEST(PackageRelationships, TargetsRelativeOrFromTheRoot) {
  const struct {
    const char* part;
    const char* target;
    const char* name;
  } kCases[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "/xl/workbook.xml", "xl/workbook.xml"},  // openpyxl
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "./worksheets/./sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "../customXml/item1.xml", "customXml/item1.xml"},
      {"xl/workbook.xml", "../../../sheet.xml", "sheet.xml"},  // never above the package
      {"xl/workbook.xml", "http://example.com/x.xml", ""},
      {"xl/workbook.xml", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(resolvedPartName(c.part, c.target), c.name) << c.part << " -> " << c.target;
  }
  // The package itself has the empty part name, and its relationships lie at the root.
  EXPECT_EQ(relationshipsPartOf(""), "_rels/.rels");
  EXPECT_EQ(relationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
}

TEST(PackageRelationships, ReadWithTheirTypesExternalOnesLeftOut) {
  // Of each type only the last path segment is kept, so the two namespaces used here give the same
  // kind of short word. Targets come back already resolved against the part's folder.
  const std::vector<Relationship> relationships = parseRelationships(
      "xl/workbook.xml",
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"x.xml\" TargetMode=\"External\"/>"
      "</Relationships>");
  // ASSERT, because the lines below index both entries.
  ASSERT_EQ(relationships.size(), 2u);
  EXPECT_EQ(relationships[0].id, "rId1");
  EXPECT_EQ(relationships[0].type, "worksheet");
  EXPECT_EQ(relationships[0].target, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(relationships[1].type, "sharedStrings");
  EXPECT_EQ(relationships[1].target, "xl/sharedStrings.xml");
  EXPECT_TRUE(parseRelationships("", "not xml").empty());
}

TEST(XlsxText, EscapedUnitsBecomeCharacters) {
  EXPECT_EQ(decodedXlsxText("a_x000D_b"), "a\rb");
  // _x005F_ is an escaped underscore. Decoded text must not be scanned again, or the new
  // underscore and the x000D_ after it would turn into a carriage return.
  EXPECT_EQ(decodedXlsxText("_x005F_x000D_"), "_x000D_");
  EXPECT_EQ(decodedXlsxText(u8"_x674E__x3000__x56DB_"), u8"李　四");
  // Each escape is one UTF-16 unit, so a surrogate pair is joined before it becomes UTF-8: 0x10000
  // + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(decodedXlsxText("_xD83D__xDE00_"), u8"\U0001F600");
  EXPECT_EQ(decodedXlsxText("_xD83D_"), "_xD83D_");  // a lone surrogate is no character
  EXPECT_EQ(decodedXlsxText("_x12_ _xZZZZ_ _x"), "_x12_ _xZZZZ_ _x");
}

TEST(XlsxText, CellReferencesInsideTheLargestSheet) {
  uint32_t row = 0;
  uint32_t column = 0;
  ASSERT_TRUE(parseCellReference("A1", &row, &column));
  EXPECT_EQ(row, 0u);
  EXPECT_EQ(column, 0u);
  // Rows and columns come back counted from zero, dollar signs ignored: AB is 1 * 26 + 2 = 28,
  // hence column 27.
  ASSERT_TRUE(parseCellReference("$AB$12", &row, &column));
  EXPECT_EQ(row, 11u);
  EXPECT_EQ(column, 27u);
  ASSERT_TRUE(parseCellReference("XFD1048576", &row, &column));
  EXPECT_EQ(row, 1048575u);
  EXPECT_EQ(column, 16383u);
  // XFE and row 1048577 are each one past the largest sheet. The last reference has a row too big
  // for 32 bits, which must be refused rather than wrapped.
  for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1B", "AAAAA1", "A99999999999"}) {
    EXPECT_FALSE(parseCellReference(bad, &row, &column)) << bad;
  }
}

}  // namespace
}  // namespace qingwu

namespace qingwu {
namespace {

// The bracket closing the date function must end the formula, and a bracket inside quotes does not
// count. Prefixes, letter case and outer blanks are passed over, but the name must match whole:
// DATED is not DATE.
TEST(FormulaDate, TheOutermostFunctionGivesADate) {
  const struct {
    const char* formula;
    bool date;
  } kCases[] = {
      {"DATE(2005,9,16)", true},
      {"of:=DATE(2005;9;16)", true},
      {"=date(MID(A2,7,4),MID(A2,11,2),MID(A2,13,2))", true},
      {"_xlfn.DATEVALUE(\"2005-09-16\")", true},
      {" TODAY() ", true},
      {"DATE(2005,9,16)+1", false},  // a sum is a number to these programs
      {"YEAR(DATE(2005,9,16))", false},
      {"DATE(1,2,3)&\")\"", false},
      {"SUM(A1:A3)", false},
      {"DATED(1)", false},
      {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(formulaGivesDate(c.formula), c.date) << c.formula;
}

// Tokens stand in postfix order, so the outermost function comes last. The s suffix keeps the zero
// bytes, at which a plain literal would be cut.
TEST(FormulaDate, XlsTokensEndingInADateFunction) {
  using namespace std::string_literals;
  // 2005, 9, 16 as integers, then DATE (function 65).
  const std::string date = "\x1E\xD5\x07\x1E\x09\x00\x1E\x10\x00\x41\x41\x00"s;
  EXPECT_TRUE(xlsFormulaGivesDate(date));
  EXPECT_TRUE(xlsFormulaGivesDate("\x19\x01\x00\x00"s + "\x21\xDD\x00"s));  // volatile TODAY()
  EXPECT_FALSE(xlsFormulaGivesDate(date + "\x1E\x01\x00\x03"s));           // DATE(...)+1
  // These bytes end in 41 00 just as DATE's do, so the tokens must be walked from the start and
  // not judged by the tail.
  EXPECT_FALSE(xlsFormulaGivesDate("\x1E\x41\x00"s));                      // the number 65
  EXPECT_FALSE(xlsFormulaGivesDate("\x18\x41\x00"s));                      // a token not read here
  EXPECT_FALSE(xlsFormulaGivesDate(""));
}

}  // namespace
}  // namespace qingwu
