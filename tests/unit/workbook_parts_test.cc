// The .xlsx and .ods readers on parts written here, each a case a maker
// writes: absolute part names, rich and phonetic runs, inline strings,
// formula results of every kind, shared formulas, the 1904 date system,
// hidden sheets, rows and columns; nested spans, spaces and line breaks,
// comments, repeat counts and null dates of .ods. (Literals are u8: the
// sources are compiled to GBK, the readers speak UTF-8.)

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/workbooks/ods_reader.h"
#include "spreadsheet/workbooks/package_parts.h"
#include "spreadsheet/workbooks/workbook_limits.h"
#include "spreadsheet/workbooks/xlsx_reader.h"
#include "spreadsheet/workbooks/zip_parts.h"

namespace qingwu {
namespace {

// Every cell as "A1=kind:text", rows and columns from 1 and A.
std::string cellsOf(const WorkbookSheet& sheet) {
  // Indexed by the numeric value of cell.kind, so the names must stay in the order of that
  // enumeration. A kind added in its middle would shift the names after it.
  static const char* const kKinds[] = {"empty", "untyped", "text", "number", "date", "boolean", "error"};
  std::string out;
  for (const auto& [row, cells] : sheet.rows) {
    for (const auto& [column, cell] : cells) {
      std::string name;
      // Column letters have no zero digit, hence the minus one at each step. Column 27 from zero
      // starts as c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A in front of it, so the
      // name is AB.
      for (uint32_t c = column + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
      out += name + std::to_string(row + 1) + "=" + kKinds[static_cast<int>(cell.kind)] + ":" + cell.text + "\n";
    }
  }
  return out;
}

const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace of the r:id attributes in the workbook part, and as the stem of
// each relationship's Type, to which relationship() adds a slash and the kind.
const char kRelations[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string relationships(const std::string& body) {
  return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelations + "/" + type + "\" Target=\"" + target + "\"/>";
}

// A package as openpyxl lays it out: every target from the root.
PartsInMemory xlsxWith(const std::string& sheetData, const std::string& sharedStrings = "",
                       const std::string& workbookPr = "") {
  PartsInMemory parts;
  parts.add("_rels/.rels", relationships(relationship("rId1", "officeDocument", "/xl/workbook.xml")));
  // The ids are crossed with the workbook's list on purpose: rId1 leads to sheet1.xml, which the
  // workbook names second. A reader that went by the order of relationships or of part names would
  // give the sheets the wrong way round.
  parts.add("xl/_rels/workbook.xml.rels",
            relationships(relationship("rId1", "worksheet", "/xl/worksheets/sheet1.xml") +
                          relationship("rId2", "worksheet", "/xl/worksheets/sheet2.xml") +
                          relationship("rId3", "sharedStrings", "/xl/sharedStrings.xml") +
                          relationship("rId4", "styles", "/xl/styles.xml")));
  // The very hidden sheet comes first, so the sheetData a test passes in is found at sheets[1],
  // and sheets[0] is the fixed sheet2.xml. The optional workbookPr goes before the sheets, where
  // the date system is set.
  parts.add("xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelations + "\">" +
                                   workbookPr +
                                   u8"<sheets><sheet name=\"选项\" sheetId=\"1\" state=\"veryHidden\" r:id=\"rId2\"/>"
                                   u8"<sheet name=\"名单\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>");
  // A cell's s attribute counts the xf elements of cellXfs from zero: 0 is General, 1 a number
  // format whose [Red] holds a d that is no day, 2 a date with quoted Chinese words, 3 the
  // built-in date format 14, 4 the plain number format 1. The xf in cellStyleXfs must not be
  // counted; if it were, s="2" would find format 164 and B2 would come out as a number.
  parts.add("xl/styles.xml",
            std::string("<styleSheet xmlns=\"") + kMain + "\"><numFmts>" +
                u8"<numFmt numFmtId=\"164\" formatCode=\"0;[Red]-0\"/>"
                u8"<numFmt numFmtId=\"165\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
                "<xf numFmtId=\"1\"/></cellXfs></styleSheet>");
  parts.add("xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMain + "\">" + sharedStrings + "</sst>");
  parts.add("xl/worksheets/sheet1.xml",
            std::string("<worksheet xmlns=\"") + kMain + "\">" + sheetData + "</worksheet>");
  parts.add("xl/worksheets/sheet2.xml", std::string("<worksheet xmlns=\"") + kMain +
                                            u8"\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>男</t></is></c>"
                                            "</row></sheetData></worksheet>");
  return parts;
}

TEST(XlsxReader, EveryKindOfCellSheetsInTheWorkbooksOrder) {
  // The second shared string is made of two runs and a phonetic run; the runs are joined and the
  // phonetic text is left out. The cells without an r attribute follow the one before them, so the
  // cell after A5 is B5, and the row without a number after row 5 is row 6.
  const PartsInMemory parts = xlsxWith(
      u8"<cols><col min=\"4\" max=\"5\" hidden=\"1\"/><col min=\"6\" max=\"6\" width=\"9\"/></cols>"
      u8"<sheetData>"
      u8"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><r><t>王</t></r><r><t xml:space=\"preserve\">五 </t></r></is></c></row>"
      u8"<row r=\"2\" hidden=\"1\"><c r=\"A2\" s=\"1\"><v>2023001</v></c><c r=\"B2\" s=\"2\"><v>38611</v></c><c r=\"C2\" t=\"str\"><f>\"王\"&amp;\"五\"</f><v>王五</v></c>"
      u8"<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"F2\" t=\"d\"><v>2005-09-16T00:00:00</v></c></row>"
      u8"<row r=\"4\"><c r=\"A4\"><f t=\"shared\" ref=\"A4:A5\" si=\"0\">DATE(2005,9,17)</f><v>38612</v></c><c r=\"B4\" s=\"4\"><f>DATE(2005,9,17)</f><v>38612</v></c>"
      u8"<c r=\"C4\"><f>SUM(1,2)</f><v>3</v></c><c r=\"D4\"><f>DATE(1,2,3)</f></c><c r=\"E4\" t=\"s\"><v>99</v></c><c r=\"F4\" s=\"3\"><v>0.5</v></c></row>"
      u8"<row r=\"5\"><c r=\"A5\"><f t=\"shared\" si=\"0\"/><v>38613</v></c><c t=\"inlineStr\"><is><t>no r: B5</t></is></c><c r=\"C5\"><v>3.25</v></c></row>"
      u8"<row><c t=\"inlineStr\"><is><t>a_x000D_b&#13;&#10;c\r\nd</t></is></c></row>"
      u8"</sheetData>",
      u8"<si><t>张三</t></si><si><r><t>李</t></r><r><rPr><b/></rPr><t>　四</t></r><rPh sb=\"0\" eb=\"1\"><t>リ</t></rPh></si>");
  WorkbookSheets sheets;
  ASSERT_TRUE(readXlsx(WorkbookFile(parts), &sheets));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, u8"选项");
  EXPECT_TRUE(sheets[0].hidden);
  EXPECT_EQ(cellsOf(sheets[0]), u8"A1=text:男\n");
  EXPECT_EQ(sheets[1].name, u8"名单");
  EXPECT_FALSE(sheets[1].hidden);
  // Hidden rows and columns are counted from zero while the XML counts from one: row 2 is kept as
  // 1, and columns 4 to 5 as 3 and 4. Column 6 has a width but no hidden attribute, so it is not
  // among them.
  EXPECT_EQ(sheets[1].hiddenRows, (std::set<uint32_t>{1}));
  EXPECT_EQ(sheets[1].hiddenColumns, (std::set<uint32_t>{3, 4}));
  // D4, a formula with no stored value, and E4, whose shared string 99 does not exist, give no
  // cell at all. C4 shows that a formula alone makes no date: SUM stays a number. F4 holds half a
  // day, and the time is dropped, which leaves day zero, 1899-12-30.
  EXPECT_EQ(cellsOf(sheets[1]),
            u8"A1=text:张三\nB1=text:李　四\nC1=text:王五 \n"
            u8"A2=number:2023001\nB2=date:20050916\nC2=text:王五\nD2=boolean:TRUE\nE2=error:#DIV/0!\nF2=date:20050916\n"
            // General shows a formula's date; a number format keeps the number; the shared
            // formula's group gives its date to A5.
            u8"A4=date:20050917\nB4=number:38612\nC4=number:3\nF4=date:18991230\n"
            u8"A5=date:20050918\nB5=text:no r: B5\nC5=number:3.25\n"
            // _x000D_ is a carriage return of the text; a line end in the XML is one line feed.
            u8"A6=text:a\rb\nc\nd\n");
}

TEST(XlsxReader, The1904DateSystem) {
  // Both spellings of an XML boolean must switch the date system. Its day zero lies 1462 days
  // after that of the 1900 system, so 37149 is the day that 38611 is there, 2005-09-16.
  for (const char* pr : {"<workbookPr date1904=\"1\"/>", "<workbookPr date1904=\"true\"/>"}) {
    const PartsInMemory parts = xlsxWith("<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"><v>37149</v></c></row></sheetData>", "", pr);
    WorkbookSheets sheets;
    ASSERT_TRUE(readXlsx(WorkbookFile(parts), &sheets));
    EXPECT_EQ(cellsOf(sheets[1]), "A1=date:20050916\n") << pr;
  }
}

TEST(XlsxReader, RelativeTargetsAndPrefixedElements) {
  PartsInMemory parts;
  parts.add("_rels/.rels", relationships(relationship("rId1", "officeDocument", "xl/workbook.xml")));
  // A relative target is resolved from the folder of the part it belongs to, here xl/, and its
  // dots are worked out: worksheets/../worksheets/s.xml becomes xl/worksheets/s.xml. A plain
  // lookup of the written name would find no part.
  parts.add("xl/_rels/workbook.xml.rels", relationships(relationship("rId7", "worksheet", "worksheets/../worksheets/s.xml")));
  // The prefixes x and rel stand where other makers write none and r. The elements and the id must
  // be known by their namespace, not by the prefix. This package also has no styles and no shared
  // strings, and it is read all the same.
  parts.add("xl/workbook.xml", std::string("<x:workbook xmlns:x=\"") + kMain + "\" xmlns:rel=\"" + kRelations +
                                   "\"><x:sheets><x:sheet name=\"S\" rel:id=\"rId7\"/></x:sheets></x:workbook>");
  parts.add("xl/worksheets/s.xml", std::string("<x:worksheet xmlns:x=\"") + kMain +
                                       "\"><x:sheetData><x:row r=\"3\"><x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t>ok</x:t></x:is></x:c>"
                                       "</x:row></x:sheetData></x:worksheet>");
  WorkbookSheets sheets;
  ASSERT_TRUE(readXlsx(WorkbookFile(parts), &sheets));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(cellsOf(sheets[0]), "C3=text:ok\n");
}

TEST(XlsxReader, ABrokenOrMissingPartIsNoWorkbook) {
  // The c element is never closed, so the sheet is not well-formed XML. The second call gets a
  // package with no parts at all. Both return false instead of throwing, and the list of sheets is
  // still empty after them.
  PartsInMemory broken = xlsxWith("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>");
  WorkbookSheets sheets;
  EXPECT_FALSE(readXlsx(WorkbookFile(broken), &sheets));
  EXPECT_FALSE(readXlsx(WorkbookFile(PartsInMemory()), &sheets));
  EXPECT_TRUE(sheets.empty());
}

// liborcus trips an assertion on a reference past U+10FFFF and reads a
// sign as part of the number: such a sheet is refused before it gets there.
TEST(XlsxReader, ACharacterReferenceOutsideUnicodeIsNoWorkbook) {
  const std::string cell = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
  const std::string end = "</t></is></c></row></sheetData>";
  // The accepted cases are an ordinary character, U+59D3, and the very last code point. The
  // refused ones are a capital X, which XML does not take as the mark of hexadecimal, the first
  // number past the end in both bases (1114112 is 0x110000), a number too long for 32 bits, a
  // sign, missing digits, and a missing semicolon.
  struct Case {
    const char* reference;
    bool read;
  } cases[] = {
      {"&#22995;", true},     {"&#x10FFFF;", true},   {"&#X41;", false},   {"&#x110000;", false},
      {"&#1114112;", false},  {"&#99999999999;", false}, {"&#-5;", false},  {"&#x;", false},
      {"&#;", false},         {"&#12", false},
  };
  for (const Case& c : cases) {
    WorkbookSheets sheets;
    EXPECT_EQ(readXlsx(WorkbookFile(xlsxWith(cell + c.reference + end)), &sheets), c.read)
        << c.reference;
  }
}

// A row number past any integer is past the sheet, and so are the rows
// after it: a value there is refused, not wrapped round into the first row.
TEST(XlsxReader, ARowNumberPastAnyIntegerIsPastTheSheet) {
  const std::string value = "<c t=\"inlineStr\"><is><t>x</t></is></c>";
  // The numbers are the largest signed 64-bit integer, one that no 64-bit integer holds, and one
  // just past 32 signed bits. The value stands two unnumbered rows further on, so a counter that
  // simply added one for each would overflow before reaching it. The refusal is an exception here,
  // not a false result.
  for (const char* r : {"9223372036854775807", "99999999999999999999999", "2147483649"}) {
    const PartsInMemory parts = xlsxWith(std::string("<sheetData><row r=\"") + r + "\"/><row/><row>" +
                                         value + "</row></sheetData>");
    WorkbookSheets sheets;
    EXPECT_THROW(readXlsx(WorkbookFile(parts), &sheets), WorkbookTooComplex) << r;
  }
  // A row number below the first is no row: its cells go to the first, as ever.
  for (const char* r : {"0", "-5", "-9223372036854775808"}) {
    // The last of these numbers is the smallest signed 64-bit integer, from which the step to
    // counting from zero cannot be taken without overflow. All three must end in row 1.
    const PartsInMemory parts = xlsxWith(std::string("<sheetData><row r=\"") + r + "\">" + value +
                                         "</row></sheetData>");
    WorkbookSheets sheets;
    ASSERT_TRUE(readXlsx(WorkbookFile(parts), &sheets)) << r;
    EXPECT_EQ(cellsOf(sheets[1]), "A1=text:x\n") << r;
  }
}

// A zip file of one part stored as it is, whose central directory says
// `method`, `compressed` and `inflated` (its true sizes where zero).
std::string zipOfOnePart(const std::string& name, const std::string& content, uint16_t method = 0,
                         uint32_t compressed = 0, uint32_t inflated = 0) {
  // The usual CRC-32 of zip files, worked out bit by bit: it starts from all ones and is inverted
  // at the end. 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
  // polynomial is mixed in only for a set bit.
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : content) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  // Zip numbers are little-endian, low byte first: u16(20) gives the bytes 14 00 in hexadecimal.
  // The string is built from a braced list, so that zero bytes are kept and do not end it.
  auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const auto size = static_cast<uint32_t>(content.size());
  // The local header always tells the truth: method 0 and the real size twice. What a test
  // declares falsely goes into the central directory alone.
  const std::string local = "PK\x03\x04" + u16(20) + u16(0) + u16(0) + u32(0) + u32(crc) + u32(size) +
                            u32(size) + u16(static_cast<uint32_t>(name.size())) + u16(0) + name + content;
  // A zero argument means the true size, so a declared size of zero cannot be asked for. The last
  // number before the name is the offset of the local header, zero because the file begins with
  // it.
  const std::string central = "PK\x01\x02" + u16(20) + u16(20) + u16(0) + u16(method) + u32(0) + u32(crc) +
                              u32(compressed != 0 ? compressed : size) + u32(inflated != 0 ? inflated : size) +
                              u16(static_cast<uint32_t>(name.size())) + u16(0) + u16(0) + u16(0) + u16(0) +
                              u32(0) + u32(0) + name;
  // The end record names one entry and says where the central directory starts, which is right
  // after the local part, at local.size().
  return local + central + "PK\x05\x06" + u16(0) + u16(0) + u16(1) + u16(1) +
         u32(static_cast<uint32_t>(central.size())) + u32(static_cast<uint32_t>(local.size())) + u16(0);
}

// A part is inflated only where its headers could be true: the compressed
// bytes they declare lie within the file. liborcus makes room for them
// before it reads them.
TEST(ZipParts, APartWhoseCompressedBytesPassTheFilesEndIsRefusedUnread) {
  const std::string honest = zipOfOnePart("a.xml", "<a/>");
  ZipParts parts(honest);
  ASSERT_TRUE(parts.opened());
  PartBytes content;
  ASSERT_TRUE(parts.read("a.xml", &content));
  EXPECT_EQ(std::string(viewOf(content)), "<a/>");

  // The whole file is 112 bytes long (39 for the local part, 51 for the directory, 22 for the end
  // record), so both declared lengths, 1 MiB and 200 MiB, run far past its end. The declared
  // inflated size stays the true 4, which leaves the compressed size as the one impossible length.
  for (const uint32_t compressed : {uint32_t{1} << 20, uint32_t{200} << 20}) {
    const std::string lying = zipOfOnePart("a.xml", "<a/>", 8, compressed, 4);
    ZipParts liar(lying);
    EXPECT_THROW(liar.read("a.xml", &content), WorkbookTooComplex) << compressed;
  }
}

// Declares the prefixes the tests use and leaves the root element open, so each content.xml built
// on it has to close office:document-content itself.
const char kOdsHead[] =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">";

TEST(OdsReader, ParagraphsSpansRepeatsAndHiddenParts) {
  PartsInMemory parts;
  parts.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  // The 1048000 empty rows after the first must move the row number on without adding cells: the
  // repeated pair that follows stands in rows 1048002 and 1048003. The cells in it come after
  // three empty ones, so they start at D. Serial numbers count from the null date 1904-01-01,
  // which makes 37149 the day 2005-09-16.
  parts.add("content.xml", std::string(kOdsHead) +
      u8"<office:automatic-styles>"
      u8"<number:date-style style:name=\"N37\"><number:year/></number:date-style>"
      u8"<number:number-style style:name=\"N1\"><number:number/></number:number-style>"
      u8"<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N37\"/>"
      u8"<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
      u8"<style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties table:display=\"false\"/></style:style>"
      u8"</office:automatic-styles><office:body><office:spreadsheet>"
      u8"<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/></table:calculation-settings>"
      u8"<table:table table:name=\"选项\" table:style-name=\"ta2\"><table:table-row><table:table-cell office:value-type=\"string\"><text:p>男</text:p></table:table-cell></table:table-row></table:table>"
      u8"<table:table table:name=\"名单\">"
      u8"<table:table-column table:number-columns-repeated=\"2\"/><table:table-column table:visibility=\"collapse\" table:number-columns-repeated=\"2\"/>"
      u8"<table:table-row>"
      u8"<table:table-cell office:value-type=\"string\"><text:p>李<text:span text:style-name=\"T1\"><text:span>　</text:span>四</text:span></text:p></table:table-cell>"
      u8"<table:table-cell office:value-type=\"string\"><text:p>张</text:p><text:p>三<text:line-break/>x<text:tab/>y<text:s text:c=\"3\"/>z<text:s/></text:p></table:table-cell>"
      u8"<table:table-cell office:value-type=\"string\"><office:annotation><text:p>a comment</text:p></office:annotation><text:p>王<text:a xlink:href=\"x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">五</text:a></text:p></table:table-cell>"
      u8"<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>"
      u8"</table:table-row>"
      u8"<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>"
      u8"<table:table-row table:visibility=\"collapse\" table:number-rows-repeated=\"2\">"
      u8"<table:table-cell table:number-columns-repeated=\"3\"/>"
      u8"<table:table-cell office:value-type=\"date\" office:date-value=\"2005-09-16T00:00:00\"><text:p>x</text:p></table:table-cell>"
      u8"<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"37149\"><text:p>x</text:p></table:table-cell>"
      u8"<table:table-cell table:formula=\"of:=DATE(2005;9;17)\" office:value-type=\"float\" office:value=\"37150\"><text:p>x</text:p></table:table-cell>"
      u8"<table:table-cell table:style-name=\"ce2\" table:formula=\"of:=DATE(2005;9;17)\" office:value-type=\"float\" office:value=\"37150\"/>"
      u8"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
      u8"<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
      u8"<table:table-cell table:formula=\"of:=&quot;王&quot;\" office:value-type=\"string\" office:string-value=\"王\"><text:p>王</text:p></table:table-cell>"
      u8"</table:table-row>"
      u8"</table:table></office:spreadsheet></office:body></office:document-content>");
  EXPECT_TRUE(isOpenDocumentSpreadsheet(WorkbookFile(parts)));
  WorkbookSheets sheets;
  ASSERT_TRUE(readOds(WorkbookFile(parts), &sheets));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, u8"选项");
  EXPECT_TRUE(sheets[0].hidden);
  EXPECT_FALSE(sheets[1].hidden);
  // Two visible columns come first and then two collapsed ones, so the hidden ones are 2 and 3
  // counted from zero. The rows are likewise one less than the numbers in the cell names below.
  EXPECT_EQ(sheets[1].hiddenColumns, (std::set<uint32_t>{2, 3}));
  EXPECT_EQ(sheets[1].hiddenRows, (std::set<uint32_t>{1048001, 1048002}));
  // What is expected of both repeated rows, with {0} for the row number. E is a date by its style,
  // F by its DATE formula alone, while G has the same formula under a number style and stays a
  // number. The text starts after the name of the first cell, which the loop puts in front.
  const std::string hiddenRow =
      u8"=date:20050916\nE{0}=date:20050916\nF{0}=date:20050917\nG{0}=number:37150\nH{0}=boolean:FALSE\n"
      u8"I{0}=error:#DIV/0!\nJ{0}=text:王\n";
  std::string rows;
  for (const char* row : {"1048002", "1048003"}) {
    std::string line = "D" + std::string(row) + hiddenRow;
    // Each pass replaces the first {0} left and searches again from the start. It comes to an end
    // because the digits put in contain no {0}.
    for (size_t at; (at = line.find("{0}")) != std::string::npos;) line.replace(at, 3, row);
    rows += line;
  }
  // In B1 the paragraphs and the line break each give one line feed, text:s with a count of 3
  // gives three spaces, and one without a count gives a single space. In C1 the comment's own
  // paragraph is left out and the link's text is kept.
  EXPECT_EQ(cellsOf(sheets[1]), u8"A1=text:李　四\nB1=text:张\n三\nx\ty   z \nC1=text:王五\nD1=number:7\nE1=number:7\n" + rows);
}

// A table inside a cell (which a text document may hold) is no sheet of its
// own and no part of the cell: the sheet around it is read whole.
TEST(OdsReader, ATableInsideACellIsPassedOver) {
  // Only the opening tag of a text cell; whoever uses it must add the closing one.
  const std::string string = u8"<table:table-cell office:value-type=\"string\">";
  // The inner table has a row and a cell of its own, so their closing tags come while the outer
  // cell is still open. A reader that did not keep track of the nesting would end the outer row
  // there and lose or misplace 丁.
  const std::string inner = u8"<table:table table:name=\"inner\"><table:table-row>" + string +
                            u8"<text:p>inner</text:p></table:table-cell></table:table-row></table:table>";
  PartsInMemory parts;
  parts.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  parts.add("content.xml", std::string(kOdsHead) +
      u8"<office:body><office:spreadsheet><table:table table:name=\"名单\">"
      u8"<table:table-row>" + string + u8"<text:p>甲</text:p></table:table-cell>" + string +
      u8"<table:table table:name=\"empty\"/><text:p>乙</text:p></table:table-cell></table:table-row>"
      u8"<table:table-row>" + string + u8"<text:p>丙</text:p></table:table-cell>" + string + inner +
      u8"<text:p>丁</text:p></table:table-cell></table:table-row>"
      u8"<table:table-row>" + string + u8"<text:p>戊</text:p></table:table-cell></table:table-row>"
      u8"</table:table></office:spreadsheet></office:body></office:document-content>");
  WorkbookSheets sheets;
  ASSERT_TRUE(readOds(WorkbookFile(parts), &sheets));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].name, u8"名单");
  // The row after the nested table shows that counting goes on as before: 戊 is at A3, not lower by
  // the inner table's row.
  EXPECT_EQ(cellsOf(sheets[0]), u8"A1=text:甲\nB1=text:乙\nA2=text:丙\nB2=text:丁\nA3=text:戊\n");
}

TEST(OdsReader, ToldByItsManifestWhereverTheMimetypeStands) {
  PartsInMemory manifest;
  // The entry for the path "/" gives the media type of the package as a whole. There is no
  // mimetype part here, so the manifest alone has to tell the kind.
  manifest.add("META-INF/manifest.xml",
               "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
               "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
               "</manifest:manifest>");
  EXPECT_TRUE(isOpenDocumentSpreadsheet(WorkbookFile(manifest)));
  PartsInMemory text;
  text.add("mimetype", "application/vnd.oasis.opendocument.text");
  EXPECT_FALSE(isOpenDocumentSpreadsheet(WorkbookFile(text)));
  EXPECT_FALSE(isOpenDocumentSpreadsheet(WorkbookFile(PartsInMemory())));
  WorkbookSheets sheets;
  // Being told as a spreadsheet and being readable are separate questions: the same package that
  // was recognised above is refused here.
  EXPECT_FALSE(readOds(WorkbookFile(manifest), &sheets));  // no content.xml
}

}  // namespace
}  // namespace qingwu
