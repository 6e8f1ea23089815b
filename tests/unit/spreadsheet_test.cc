// Spreadsheet text: CSV fields, the roster's CSV, reading CSV rows, the
// encodings of spreadsheet files, and the rules of an import.

#include <gtest/gtest.h>

#include "charset/charset_converter.h"
#include "roster/roster_format.h"
#include "roster/saved_form.h"
#include "spreadsheet/cells/cell_charset.h"
#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/export/roster_csv.h"
#include "spreadsheet/import/roster_import.h"
#include "spreadsheet/text/charset_hint.h"
#include "spreadsheet/text/csv_rows.h"
#include "spreadsheet/text/text_charset.h"

namespace qingwu {
namespace {

// The Chinese literals in this file are GBK bytes, so expected or input text in UTF-8 has to pass
// through here. The converter takes the target encoding first and the source second.
std::string utf8(const std::string& gbk) { return CharsetConverter("UTF-8", "GBK").convertAll(gbk); }
std::string gbk(const std::string& utf8Text) {
  return CharsetConverter("GBK", "UTF-8").convertAll(utf8Text);
}

TEST(CsvField, QuotedOnlyWhenItMustBe) {
  for (auto [text, field] : {std::pair{"张三", "张三"},
                             {"a,b", "\"a,b\""},
                             {"say \"hi\"", "\"say \"\"hi\"\"\""},
                             {"two\nlines", "\"two\nlines\""},
                             {"cr\rhere", "\"cr\rhere\""},
                             {"", ""}}) {
    // appendCsvField adds to the end of what it is given, so each case needs a fresh row for the
    // comparison to see one field alone.
    std::string row;
    appendCsvField(row, text);
    EXPECT_EQ(row, field) << text;
  }
}

// A name from anywhere (a roster made elsewhere, Ctrl-Space typed in the
// add dialog) must not reach a spreadsheet as a formula: a NUL or an ESC in
// front once hid an = from the guard, and LibreOffice ran the HYPERLINK.
TEST(CsvField, WhatLooksLikeAFormulaAfterControlsAndBlanksIsMarked) {
  // Text with a NUL in it is built with an explicit length, or it would end at the NUL. The blanks
  // skipped include the ideographic space in GBK (A1 A1) and in UTF-8 (E3 80 80). A tab or a
  // carriage return in front is enough for a mark by itself, while an ESC counts only if a formula
  // character follows. Literals such as "\x1B" "a" are split because the a would otherwise be read
  // as part of the hex escape.
  const std::pair<std::string, bool> cases[] = {
      {"=1+1", true},         {"+1", true},           {"-1", true},
      {"@SUM(A1)", true},     {"\t1", true},          {"\r1", true},
      {"'q", true},           {std::string("\0=1", 3), true},
      {"\x1B=1", true},       {"\x1B\x01 @x", true},   {" =1", true},
      {"\xA1\xA1=1", true},   {"\xE3\x80\x80+1", true}, {"\x7F-1", true},
      {"a=1", false},         {"\xA3\xBD" "1", false}, {"\x1B" "a", false},
      {"", false},            {std::string("\0", 1), false},
  };
  for (const auto& [text, marked] : cases) {
    EXPECT_EQ(needsTextMark(text), marked) << testing::PrintToString(text);
    std::string row;
    appendCsvField(row, text);
    // The mark goes inside the quotes when the field needs them: "\r1" must be quoted for its
    // carriage return, so its row begins with a quote and then the apostrophe.
    EXPECT_EQ(!row.empty() && (row[0] == '\'' || row.substr(0, 2) == "\"'"), marked)
        << testing::PrintToString(row);
  }
}

TEST(CsvField, ControlCharactersAreShownAsTheirPictures) {
  // A control character becomes the code point U+2400 plus its own value, so ESC, 1B, turns into
  // U+241B, or E2 90 9B in UTF-8. DEL lies outside that range and has U+2421. The tab is left as
  // it is, which is why hasControlCharacter does not count it either.
  EXPECT_EQ(withControlPictures(std::string("\0a\tb\x1B\r\x7F", 7)),
            "\xE2\x90\x80" "a\tb\xE2\x90\x9B\xE2\x90\x8D\xE2\x90\xA1");
  EXPECT_TRUE(hasControlCharacter(std::string("a\0", 2)));
  EXPECT_FALSE(hasControlCharacter("a\tb"));
}

std::string csvOf(const StudentList& list, size_t* replacements = nullptr) {
  RosterCsv csv(list);
  std::string out;
  // An empty block is the end of the output, and each block is copied into out before the next one
  // is asked for.
  for (std::string_view block = csv.next(); !block.empty(); block = csv.next()) out += block;
  // Read only after the last block, since the count covers what has been converted up to then.
  if (replacements != nullptr) *replacements = csv.replacements();
  return out;
}

TEST(RosterCsv, ByteOrderMarkHeaderAndOneCrLfRowPerRecord) {
  StudentList list;
  // linkAfter returns the node it linked, which serves as the place to link the next record after.
  // The list's head stands before the first record.
  Student* tail = list.linkAfter(list.head(), Student("张三", 12, "男", 3, -5));
  list.linkAfter(tail, Student("A,\"b", -2147483648, "M", 0, 7));
  // Number columns get no text mark: -5 and -2147483648 are written bare, although needsTextMark
  // is true for the text "-1". The byte order mark stays outside utf8(), which would take its
  // bytes for GBK characters.
  EXPECT_EQ(csvOf(list), "\xEF\xBB\xBF" + utf8("姓名,学号,性别,宿舍号,出生日期\r\n张三,12,男,3,-5\r\n") +
                             "\"A,\"\"b\",-2147483648,M,0,7\r\n");
  StudentList empty;
  EXPECT_EQ(csvOf(empty), "\xEF\xBB\xBF" + utf8("姓名,学号,性别,宿舍号,出生日期\r\n"));
}

TEST(RosterCsv, GbkWithoutUnicodeFormIsWrittenAsReplacementCharacter) {
  StudentList list;
  // A byte that begins no character, a lead byte cut off by the comma, and a
  // pair of the right shape that is no character.
  list.linkAfter(list.head(), Student("\xFF" "a\x81", 1, "\xD7\xFA", 1, 1));
  size_t replacements = 0;
  const std::string csv = csvOf(list, &replacements);
  EXPECT_NE(csv.find("\xEF\xBF\xBD" "a\xEF\xBF\xBD,1,\xEF\xBF\xBD,1,1\r\n"), std::string::npos)
      << csv;
  // Two in the name, for FF and for the cut-off 81, and one in the sex: the pair D7 FA counts
  // once, not once a byte. The comma after 81 must survive as the delimiter.
  EXPECT_EQ(replacements, 3u);
}

TEST(RosterCsv, NoControlCharacterButATabIsWritten) {
  StudentList list;
  Student* tail = list.linkAfter(list.head(), Student(std::string("\0=HYPERLINK(1)", 14), 1, "M", 1, 1));
  list.linkAfter(tail, Student("a\x1B" "b", 2, "\x01", 1, 1));
  const std::string csv = csvOf(list);
  EXPECT_EQ(csv.find('\0'), std::string::npos);
  // The line end in front of the apostrophe pins the mark to the very start of the row, before the
  // picture of the NUL. The = behind that NUL is still recognised, so showing the control
  // character does not replace marking the text.
  EXPECT_NE(csv.find("\r\n'\xE2\x90\x80=HYPERLINK(1),1,M,1,1\r\n"
                     "a\xE2\x90\x9B" "b,2,\xE2\x90\x81,1,1\r\n"),
            std::string::npos)
      << csv;
}

using Rows = std::vector<std::pair<uint64_t, std::vector<std::string>>>;

// The rows of a table, each with its cells' texts.
Rows rowsIn(const CellTable& table) {
  Rows rows;
  for (size_t row = 0; row < table.rowCount(); ++row) {
    std::vector<std::string> cells;
    for (size_t column = 0; column < table.cellCount(row); ++column) {
      // CSV carries no cell types, so its reader must leave every cell untyped.
      EXPECT_EQ(table.cell(row, column).kind, CellKind::kUntyped);
      // The text is copied into a string of its own, so that the rows can outlive the table, as
      // they do in rowsOf.
      cells.emplace_back(table.cell(row, column).text);
    }
    // The row number is the one a spreadsheet shows, not the index in the table; the two part as
    // soon as an empty line is left out.
    rows.emplace_back(table.rowNumber(row), std::move(cells));
  }
  return rows;
}

Rows rowsOf(const std::string& text) {
  CellTable table;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
  // stand in a function that returns one.
  EXPECT_TRUE(readCsv(text, detectDelimiter(text), &table));
  return rowsIn(table);
}

TEST(CsvRows, RowsAreNumberedAsASpreadsheetShowsThem) {
  // An empty line gives no row but uses up a number, so c,d is row 3. A line break inside quotes
  // uses up none: the row after "two\r\nlines" is row 2.
  EXPECT_EQ(rowsOf("a,b\r\n\r\nc,d\r\n"), (Rows{{1, {"a", "b"}}, {3, {"c", "d"}}}));
  EXPECT_EQ(rowsOf("a,b\n\n\nc,d"), (Rows{{1, {"a", "b"}}, {4, {"c", "d"}}}));
  EXPECT_EQ(rowsOf("\"two\r\nlines\",x\r\nnext,y\r\n"),
            (Rows{{1, {"two\r\nlines", "x"}}, {2, {"next", "y"}}}));
}

TEST(CsvRows, QuotesBlanksAndEmptyCells) {
  // Blanks around a cell go, also those outside its quotes, and a doubled quote becomes one. The
  // line ends in two commas, which makes two empty cells and five cells in all.
  EXPECT_EQ(rowsOf(" a , \"b,c\" ,\"d\"\"e\",,\n"), (Rows{{1, {"a", "b,c", "d\"e", "", ""}}}));
}

TEST(CsvRows, DelimiterIsTheOneOfTheFirstRow) {
  EXPECT_EQ(detectDelimiter("a\tb\tc\n1,2,3\n"), '\t');
  // The first row has two commas against one tab, so the comma wins.
  EXPECT_EQ(detectDelimiter("a,b\tc,d\n"), ',');
  EXPECT_EQ(detectDelimiter("\"x\tx\",y\n"), ',') << "a tab inside quotes does not count";
  EXPECT_EQ(detectDelimiter("\n\nname\tnumber\n"), '\t') << "empty lines come first";
  // Only blanks at the edges of a cell are dropped; the one inside "a b" stays and does not split
  // the cell.
  EXPECT_EQ(rowsOf("a b\t c\n"), (Rows{{1, {"a b", "c"}}}));
}

// Everything the reader put in the table, as one text.
std::string callsOf(const std::string& text, char delimiter, CsvReading reading) {
  CellTable table;
  EXPECT_TRUE(readCsv(text, delimiter, &table, reading));
  std::string calls;
  for (const auto& [row, cells] : rowsIn(table)) {
    for (const std::string& cell : cells) calls += "cell [" + cell + "]\n";
    calls += "row " + std::to_string(row) + "\n";
  }
  return calls;
}

// The lines split at once, at each place where they meet libcsv's reading.
TEST(CsvRows, LinesSplitAtOnceTellWhatLibcsvTells) {
  const std::string longCell(70000, 'x');  // longer than a piece given to libcsv
  const std::string cases[] = {
      "",
      "a,b",
      "a,b\n",
      "a,b\r\nc,d\r\n",
      "a\rb\rc",
      "a,b\n\r\n\n\rc",
      "a,\n,\n,,\n",
      "   \n \t \nx",
      "  ",
      " \t",
      "\t\t\n",
      " a , b\t,\tc \n",
      "a b\tc d\n",
      "\"q\",plain\nplain,after\n",
      "\"two\nlines\",x\nnext,y",
      "\"three\nplain middle\nlines\"\nafter\n",
      "\"open\nnever closed\n",
      "a\"b,c\nd,e\n",
      "\"q\"\r\nnext\r\n",
      "x,\"\"\n\n",
      longCell + "\n" + longCell,
      "\"" + longCell + "\"\nafter",
      "a,b\n\"" + longCell + "\n" + longCell + "\",c\nd",
      std::string("a\0b,c\n", 7),
  };
  for (const std::string& text : cases) {
    // Each text is read with both delimiters, so a tab is tried as a separator and also as a blank
    // within comma-separated text.
    for (char delimiter : {',', '\t'}) {
      // The reading through libcsv is the reference here; a change to the fast path must keep
      // cells, row ends and row numbers equal to it. The message shows 80 bytes at most because
      // some texts hold cells of 70000.
      EXPECT_EQ(callsOf(text, delimiter, CsvReading::kPlainLinesSplitAtOnce),
                callsOf(text, delimiter, CsvReading::kAllThroughLibcsv))
          << "delimiter " << int{delimiter} << ", text: " << text.substr(0, 80);
    }
  }
}

// The encoding is the one found for the whole text, not guessed again for the cell. A failed
// conversion gives nullopt, never the part converted so far.
std::optional<std::string> gbkOf(const SpreadsheetText& text, const std::string& cell) {
  std::string gbk;
  CellCharset charset(text.encoding());
  if (!charset.toGbk(cell, &gbk)) return std::nullopt;
  return gbk;
}

TEST(SpreadsheetText, Utf8WithOrWithoutMarkAndGbkCellsBecomeGbk) {
  const std::string file = "\xEF\xBB\xBF" + utf8("张三,1");
  SpreadsheetText marked(file);
  EXPECT_EQ(marked.csv(), utf8("张三,1")) << "the mark is no cell's";
  EXPECT_EQ(gbkOf(marked, utf8("张三")), "张三");
  const std::string plainFile = utf8("张三,1");
  SpreadsheetText plain(plainFile);
  EXPECT_EQ(gbkOf(plain, utf8("张三")), "张三");
  SpreadsheetText gbkFile("张三,1");  // GBK is no valid UTF-8
  EXPECT_EQ(gbkOf(gbkFile, "张三"), "张三");
  SpreadsheetText ascii("name,1");
  EXPECT_EQ(gbkOf(ascii, "name"), "name");
}

TEST(SpreadsheetText, CellWithoutAGbkFormHasNone) {
  const std::string file = utf8("张三,1");
  SpreadsheetText utf8File(file);
  // U+1F600 has no GBK code, and that one character refuses the whole cell although the a and the
  // Chinese character beside it would convert.
  EXPECT_EQ(gbkOf(utf8File, "a\xF0\x9F\x98\x80" + utf8("张")), std::nullopt);
  EXPECT_EQ(gbkOf(utf8File, "a\xFF"), std::nullopt) << "malformed UTF-8";
  SpreadsheetText gbkFile("张三,1");
  EXPECT_EQ(gbkOf(gbkFile, "张\xFF"), std::nullopt) << "a byte that begins no GBK character";
  // The same pair is replaced and counted when RosterCsv writes it. An import refuses it instead,
  // so no replacement character gets into a record.
  EXPECT_EQ(gbkOf(gbkFile, "\xD7\xFA"), std::nullopt) << "a code that is no character";
  EXPECT_EQ(gbkOf(gbkFile, "\x80"), "\x80") << "the euro sign";
}

struct ImportCase {
  // Also the name of the generated test, so it may hold only letters and digits.
  std::string name;
  std::string file;  // as the spreadsheet program wrote it
  std::string roster;  // the saved form of the records, or empty
  // The spreadsheet's row number and the reason in GBK. A reason quotes the offending cell: a line
  // break appears as \n, a byte without a character as ?, and a long name is cut after 40
  // characters.
  std::vector<std::pair<uint64_t, std::string>> badRows;
};

// gtest prints a parameter through this operator, so a failure shows the case's name and not the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ImportCase& c) { return out << c.name; }

class Import : public testing::TestWithParam<ImportCase> {};

TEST_P(Import, FollowsTheRules) {
  ImportedRecords imported;
  // Bad rows do not make the import fail: it returns true for them too and reports them in the
  // result.
  ASSERT_TRUE(importRecords(GetParam().file, &imported));
  const std::string saved = SavedForm::of(imported.records);
  std::vector<std::pair<uint64_t, std::string>> bad;
  for (const BadRow& row : imported.badRows) bad.emplace_back(row.row, row.reason);
  EXPECT_EQ(bad, GetParam().badRows);
  // The count equals the size of the list only because no case here has more than twenty bad rows,
  // the number that is kept.
  EXPECT_EQ(imported.badRowCount, GetParam().badRows.size());
  // Records are compared only when no row is bad; in the other cases the roster is left empty and
  // is not looked at.
  if (GetParam().badRows.empty()) EXPECT_EQ(saved, GetParam().roster);
}

// Saved form of a record: name, number, sex, dorm and birth with tabs between them, then two line
// feeds. Different spellings in the files must all come down to this text.
const std::string kZhang = "张三\t12\t男\t3\t-5\n\n";
const std::string kLi = "李四\t7\t女\t2\t20000101\n\n";
// Blanks that GBK has no form for, in UTF-8.
const std::string kNoBreakSpace = "\xC2\xA0";
const std::string kEmSpace = "\xE2\x80\x83";
const std::string kZeroWidthSpace = "\xE2\x80\x8B";
// Unlike the three above it counts as a line break and not as a blank: inside a sex it refuses the
// row, and the reason shows it as \n.
const std::string kLineSeparator = "\xE2\x80\xA8";

// A header may name the columns in another order and add others; without one the first five are
// taken. Numbers are normalised, so +7 becomes 7, 0002 becomes 2, and the full-width date becomes
// 20000101. A row of nothing but blanks is skipped, not bad. A cell missing at the end counts as
// empty. The limits are tried one step beyond: 2147483648 for an int and 4097 bytes for a name.
INSTANTIATE_TEST_SUITE_P(
    Rules, Import,
    testing::Values(
        ImportCase{"NoHeaderTakesTheFirstFiveColumns", "张三,12,男,3,-5,extra\r\n李四,7,女,2,20000101\r\n",
                   kZhang + kLi, {}},
        ImportCase{"ChineseHeader", "姓名,学号,性别,宿舍号,出生日期\r\n张三,12,男,3,-5\r\n", kZhang, {}},
        ImportCase{"EnglishHeaderInAnotherOrderWithAnExtraColumn",
                   "Birth,NAME,note,dorm,Sex,number\r\n-5,张三,班长,3,男,12\r\n", kZhang, {}},
        ImportCase{"BlanksAroundCellsAndEmptyRowsGo",
                   "\r\n  张三 , 12 ,男,\t3, -5 \r\n,,,,\r\n\r\n李四,+7,女,0002,20000101\r\n",
                   kZhang + kLi, {}},
        ImportCase{"TabSeparated", "name\tnumber\tsex\tdorm\tbirth\n张三\t12\t男\t3\t-5\n", kZhang,
                   {}},
        ImportCase{"QuotedCommaStays", "\"张,三\",12,男,3,-5\r\n", "张,三\t12\t男\t3\t-5\n\n", {}},
        ImportCase{"EmptyFileHasNoRecords", "", "", {}},
        // No list has a row this wide; a line of endless short cells once
        // cost 39 bytes of memory a byte. The rows after it are read on.
        ImportCase{"RowsWiderThanAnyListAreBadRowsAndReadingGoesOn",
                   "姓名,学号,性别,宿舍号,出生日期\r\n" + [] {
                     std::string wide;
                     // 1001 cells and the empty one after the last comma exceed the 1000 allowed,
                     // yet the line is only about 2000 bytes, so the limit on a row's bytes is not
                     // what refuses it.
                     for (int i = 0; i < 1001; ++i) wide += "a,";
                     return wide;
                   }() + "\r\n" + std::string(5000, 'y') + ",1,男,3,1" +
                       "\r\n" + [] {
                         std::string longCells;
                         // 20 times 4001 bytes is 80020, above the 65536 of 64 KiB, while each
                         // cell stays below 4096 bytes and the row has few cells. Only the limit
                         // on the whole row can apply.
                         for (int i = 0; i < 20; ++i) longCells += std::string(4000, 'z') + ",";
                         return longCells;
                       }() + "\r\n李四,x,女,2,1\r\n",
                   "",
                   {{2, "这一行超过 1000 个单元格"},
                    {3, "姓名「" + std::string(40, 'y') + "…」超过 4096 字节"},
                    {4, "这一行超过 64 KiB"},
                    {5, "学号「x」不是整数"}}},
        ImportCase{"EveryReason",
                   "姓名,学号,性别,宿舍号,出生日期\r\n"
                   "\"张\r\n三\",12,男,3,-5\r\n"
                   ",12,男,3,-5\r\n"
                   "王五,12a,男,3,-5\r\n"
                   "赵六,1,男,2147483648,1\r\n"
                   "钱七,1,,3,1\r\n"
                   "孙八,1,男,3\r\n"
                   "a\xFF,1,男,3,1\r\n" +
                       std::string(4097, 'x') + ",1,男,3,1\r\n",
                   "",
                   {{2, "姓名「张\\n三」含有换行"},
                    {3, "姓名为空"},
                    {4, "学号「12a」不是整数"},
                    {5, "宿舍号「2147483648」超出范围（最大 2147483647）"},
                    {6, "性别为空"},
                    {7, "出生日期为空"},
                    {8, "姓名「a?」含有 GBK 中没有的字符"},
                    {9, "姓名「" + std::string(40, 'x') + "…」超过 4096 字节"}}},
        // Blanks as lists type them, in UTF-8: ideographic spaces line up
        // names and pad cells, no-break and zero-width spaces come from web
        // pages, full-width digits from a Chinese input method.
        ImportCase{"UnicodeBlanksAndFullWidthDigitsInUtf8",
                   utf8("姓　名,学") + kNoBreakSpace + utf8("号,性别 ,宿舍号,出生日期\r\n") +
                       utf8("李　四,") + kNoBreakSpace + "7" + kEmSpace + utf8(",女　,２,２０００年１月１日\r\n") +
                       utf8("　张三　,１２,男,3") + kZeroWidthSpace + ",-5\r\n" +
                       utf8("　,") + kNoBreakSpace + ",,,\r\n",
                   kLi + kZhang, {}},
        ImportCase{"IdeographicSpacesInGbk", "姓　名,学号,性别,宿舍号,出生日期\r\n李　四,7,女　,2,20000101\r\n",
                   kLi, {}},
        ImportCase{"LineBreaksInANameOrASexRefuseTheRow",
                   utf8("姓名,学号,性别,宿舍号,出生日期\r\n"
                        "\"张\n三\",12,男,3,-5\r\n"
                        "李四,7,\"女\r\n\",2,1\r\n") +
                   utf8("王五,8,\"男") + kLineSeparator + utf8("女\",2,1\r\n"),
                   "",
                   {{2, "姓名「张\\n三」含有换行"}, {4, "性别「男\\n女」含有换行"}}},
        ImportCase{"HeaderWithoutAColumn", "name,number,dorm,birth\r\n张三,12,3,-5\r\n", "",
                   {{1, "表头缺少“性别”一栏"}}}),
    [](const testing::TestParamInfo<ImportCase>& info) { return info.param.name; });

TEST(Import, OnlyTheFirstTwentyBadRowsAreKeptButAllAreCounted) {
  std::string file;
  // The first line is no header, so it is row 1, and the x in place of a number makes each row
  // bad.
  for (int i = 0; i < 25; ++i) file += "甲,x,男,1,1\r\n";
  ImportedRecords imported;
  ASSERT_TRUE(importRecords(file, &imported));
  EXPECT_EQ(imported.badRows.size(), 20u);
  EXPECT_EQ(imported.badRowCount, 25u);
  // Row 20 at the end shows that the earliest bad rows are kept; keeping the latest would end in
  // row 25.
  EXPECT_EQ(imported.badRows.back().row, 20u);
}

struct CharsetCase {
  const char* what;
  std::string csv;
  bool another;
};

// What reads like a list saved in another character set, and what does not.
TEST(CharsetHint, QuestionMarksOrBytesNeitherUtf8NorGbk) {
  // E9 before a comma is neither UTF-8, where it needs continuation bytes, nor GBK, where a comma
  // is no second byte. With 65535 letters in front, a cut at 65536 bytes leaves one byte of the
  // three-byte character, and that incomplete end must not count as malformed. A lone question
  // mark in the sex is not enough when the name is readable.
  const CharsetCase cases[] = {
      {"a header of question marks", "??,??,??,???,????\r\n??,12,?,3,1\r\n", true},
      {"names and sexes of question marks", "\r\n??,12,?,3,1\r\n", true},
      {"quoted, tab-separated", "\"??\"\t12\t\" ? \"\t3\t1\n", true},
      {"accented letters of Windows-1252", "Jos\xE9,12,M,3,1\r\n", true},
      {"after ten lines no more", std::string(10 * 6, 'x').replace(0, 0, "a\na\na\na\na\na\na\na\na\na\n") + "??,?,1\n", false},
      {"a single question mark", "张三,12,?,3,1\r\n", false},
      {"GBK", "张三,12,男,3,1\r\n", false},
      {"UTF-8", utf8("张三,12,男,3,1\r\n"), false},
      {"UTF-8 cut in a character at 64 KiB", std::string(65535, 'a') + utf8("张"), false},
      {"nothing", "", false},
  };
  for (const CharsetCase& c : cases) EXPECT_EQ(readsLikeAnotherCharset(c.csv), c.another) << c.what;
}

}  // namespace
}  // namespace qingwu
