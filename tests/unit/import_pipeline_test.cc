// The import's pipeline: which sheet, header and rows a list's tables give,
// what is left out with a notice, and the merge report against the roster.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "charset/charset_converter.h"
#include "roster/saved_form.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/import/merge_report.h"
#include "spreadsheet/import/roster_import.h"

namespace qingwu {
namespace {

// Small lists, built as tables or as comma-separated text, go through importRecords, and the
// records come back in saved form beside the bad rows and notices. The later tests hand such an
// import to mergeReport together with a roster, once to append and once to replace. Expected texts
// are the GBK literals themselves, so sheets are turned into UTF-8 on the way in and must come out
// as GBK again. Rows are counted from 1 with the header included, columns from 0.
std::string utf8(const std::string& gbk) { return CharsetConverter("UTF-8", "GBK").convertAll(gbk); }

using Rows = std::vector<std::vector<std::string>>;  // GBK texts, from row 1

// A workbook's sheet: its rows numbered from 1, texts as a workbook's
// (UTF-8), digits as numbers.
CellTable sheet(const std::string& name, const Rows& rows, std::vector<uint64_t> hiddenRows = {},
                bool hidden = false) {
  CellTable table;
  table.sheetName = utf8(name);
  table.sheetHidden = hidden;
  for (size_t row = 0; row < rows.size(); ++row) {
    for (const std::string& text : rows[row]) {
      // The minus sign counts too, so "-5" becomes a number cell. An empty text is still added as
      // a cell, which keeps the cells after it in their columns.
      const bool number = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
      table.addCell(utf8(text), number ? CellKind::kNumber : CellKind::kText);
    }
    const uint64_t number = row + 1;
    // hiddenRows holds row numbers, not indices into `rows`. A row of no cells still uses up its
    // number, so the rows after it keep theirs.
    table.endRow(number, std::find(hiddenRows.begin(), hiddenRows.end(), number) != hiddenRows.end());
  }
  return table;
}

const Rows kHeader = {{"姓名", "学号", "性别", "宿舍号", "出生日期"}};
const std::vector<std::string> kZhangRow = {"张三", "12", "男", "3", "-5"};
const std::vector<std::string> kLiRow = {"李四", "7", "女", "2", "20000101"};
// kZhangRow as the roster saves it: the fields in the header's order with tabs between, then an
// empty line. The row and this text must be changed together, as must kLiRow and kLi.
const std::string kZhang = "张三\t12\t男\t3\t-5\n\n";
const std::string kLi = "李四\t7\t女\t2\t20000101\n\n";

Rows list(std::vector<std::vector<std::string>> records) {
  // The header takes row 1, so the first of `records` is row 2.
  Rows rows = kHeader;
  rows.insert(rows.end(), records.begin(), records.end());
  return rows;
}

// The records of `sheets`, in an object that lives until the next call.
const ImportedRecords& importedFrom(const std::vector<CellTable>& sheets) {
  static ImportedRecords* imported = nullptr;
  // A reference from an earlier call dangles from here on, so a test must finish with one result
  // before it asks for the next.
  delete imported;
  imported = new ImportedRecords;
  // ASSERT_TRUE would not compile here, since it returns without a value.
  EXPECT_TRUE(importRecords(sheets, imported));
  return *imported;
}

std::vector<std::pair<uint64_t, std::string>> badRowsOf(const ImportedRecords& imported) {
  std::vector<std::pair<uint64_t, std::string>> bad;
  for (const BadRow& row : imported.badRows) bad.emplace_back(row.row, row.reason);
  return bad;
}

TEST(ListSheet, ASecondSheetNeverMixesIntoTheFirst) {
  std::vector<CellTable> sheets;
  sheets.push_back(sheet("名单", list({kZhangRow})));
  // The second sheet has more rows and columns, and a list of its own.
  sheets.push_back(sheet("备注", {{"x", "y", "z", "w", "v", "u"}, {}, kLiRow, kLiRow, kLiRow}));
  const ImportedRecords& imported = importedFrom(sheets);
  EXPECT_EQ(imported.badRowCount, 0u);
  // Any of the second sheet's three 李四 rows slipping in would add a kLi to this text.
  EXPECT_EQ(SavedForm::of(imported.records), kZhang);
  EXPECT_EQ(imported.sheetName, "名单");
}

TEST(ListSheet, HiddenSheetsAndSheetsWithoutAHeaderArePassedOver) {
  std::vector<CellTable> sheets;
  sheets.push_back(sheet("下拉选项", {{"男"}, {"女"}}, {}, true));
  sheets.push_back(sheet("说明", {{"请按表填写"}}));
  sheets.push_back(sheet("名单", list({kLiRow})));
  const ImportedRecords& imported = importedFrom(sheets);
  // The first sheet is hidden and the second, though visible, has no header, which leaves the
  // third.
  EXPECT_EQ(imported.sheetName, "名单");
  EXPECT_EQ(SavedForm::of(imported.records), kLi);
  // Without a header anywhere: the first visible sheet, in column order.
  sheets.clear();
  // Both sheets hold a good record and neither has a header, so only the hidden flag can decide
  // between them.
  sheets.push_back(sheet("隐藏", {kZhangRow}, {}, true));
  sheets.push_back(sheet("可见", {kLiRow}));
  EXPECT_EQ(importedFrom(sheets).sheetName, "可见");
}

TEST(ListSheet, HiddenRowsAndColumnsAreLeftOutAndNamed) {
  std::vector<CellTable> sheets;
  sheets.push_back(sheet("名单", {{"姓名", "学号", "备注", "性别", "宿舍号", "出生日期"},
                                  {"张三", "12", "班长", "男", "3", "-5"},
                                  {"王五", "5", "", "男", "3", "-5"},
                                  {"赵六", "6", "", "男", "3", "-5"},
                                  {"李四", "7", "x", "女", "2", "20000101"}},
                         {3, 4}));
  // Column 2, counted from 0, is 备注, while the hidden rows 3 and 4, counted from 1, are 王五 and 赵六.
  sheets[0].hideColumn(2);
  const ImportedRecords& imported = importedFrom(sheets);
  EXPECT_EQ(SavedForm::of(imported.records), kZhang + kLi);
  EXPECT_EQ(imported.notices.hiddenRows, (std::vector<uint64_t>{3, 4}));
  EXPECT_EQ(imported.notices.hiddenColumns, (std::vector<size_t>{2}));
  // A hidden column that names a field is not the field's.
  sheets[0] = sheet("名单", list({kZhangRow}));
  // Column 1 is 学号. The other names still make row 1 a header, so the fault is told once, at that
  // row, and not again for the record below it.
  sheets[0].hideColumn(1);
  EXPECT_EQ(badRowsOf(importedFrom(sheets)),
            (std::vector<std::pair<uint64_t, std::string>>{{1, "表头缺少“学号”一栏"}}));
}

struct TextCase {
  std::string name;
  std::string file;
  std::string roster;
  std::vector<std::pair<uint64_t, std::string>> badRows;
  // The first row of the footer, or 0 where there is none. In TheFooterIsLeftOut the empty line is
  // row 5 and two closing lines follow, so it is 6.
  uint64_t footerRow;
};

// GoogleTest prints a failing case through this operator; without it the parameter would be shown
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class ListRowsOfText : public testing::TestWithParam<TextCase> {};

TEST_P(ListRowsOfText, FollowTheRules) {
  ImportedRecords imported;
  // True is expected even of the cases with bad rows: those are part of the result, not a failure
  // of the call.
  ASSERT_TRUE(importRecords(GetParam().file, &imported));
  EXPECT_EQ(badRowsOf(imported), GetParam().badRows);
  // Cases that expect bad rows leave `roster` empty, and what the records hold then is not
  // checked.
  if (GetParam().badRows.empty()) EXPECT_EQ(SavedForm::of(imported.records), GetParam().roster);
  EXPECT_EQ(imported.notices.footerRow, GetParam().footerRow);
  EXPECT_EQ(imported.sheetName, "");
}

// A long list: more rows than a table of text is given at a time.
std::string longList(size_t records) {
  // With the header in row 1, 5000 records end at row 5001, and a line added after them is row
  // 5002.
  std::string file = "姓名,学号,性别,宿舍号,出生日期\n";
  // Repeating one student is no fault at this stage: the import keeps each copy and names no bad
  // row.
  for (size_t at = 0; at < records; ++at) file += "张三,12,男,3,-5\n";
  return file;
}

std::string times(const std::string& text, size_t count) {
  std::string out;
  for (size_t at = 0; at < count; ++at) out += text;
  return out;
}

// A row with neither number nor sex is footer only when a record stands before it and none after
// it. Thus 合计 in row 3 is bad because 李四 follows, and a lone 张三 without a number is bad because no
// record precedes it. After longList(4094) the three notes are rows 4096 to 4098, and the record
// in row 4099 turns them all into bad rows. Each name becomes part of a test's name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, ListRowsOfText,
    testing::Values(
        TextCase{"TheOwnNameWinsOverAnotherNameBeforeIt",
                 "学籍号,姓名,学号,性别,宿舍号,出生日期\nG2024001,张三,12,男,3,-5\n", kZhang, {}, 0},
        TextCase{"TheOwnNameWinsOverAnotherNameAfterIt",
                 "姓名,学号,学籍号,性别,宿舍号,出生日期\n张三,12,G2024001,男,3,-5\n", kZhang, {}, 0},
        TextCase{"AnotherNameAloneIsTaken", "姓名,学籍号,性别,宿舍号,出生日期\n张三,12,男,3,-5\n",
                 kZhang, {}, 0},
        TextCase{"TheFooterIsLeftOut",
                 "高一(3)班\n姓名,学号,性别,宿舍号,出生日期\n张三,12,男,3,-5\n李四,7,女,2,20000101\n"
                 "\n合计：2人\n制表人：王老师,,,,2024-09-01\n",
                 kZhang + kLi, {}, 6},
        TextCase{"ARowWithoutNumberAndSexBeforeARecordIsBad",
                 "姓名,学号,性别,宿舍号,出生日期\n张三,12,男,3,-5\n合计,,,3,-5\n李四,7,女,2,20000101\n",
                 "", {{3, "学号为空"}}, 0},
        TextCase{"WithoutARecordThereIsNoFooter", "姓名,学号,性别,宿舍号,出生日期\n张三,,,3,-5\n", "",
                 {{2, "学号为空"}}, 0},
        TextCase{"WithoutAHeaderTheFooterIsFoundByTheColumns",
                 "张三,12,男,3,-5\n合计：1人\n", kZhang, {}, 2},
        TextCase{"AFooterAfterAThousandsOfRows", longList(5000) + "制表人：王老师\n",
                 times(kZhang, 5000), {}, 5002},
        TextCase{"FooterLikeRowsAcrossTablesBeforeARecordAreBad",
                 longList(4094) + "注1\n注2\n注3\n" + "张三,12,男,3,-5\n", "",
                 {{4096, "学号为空"}, {4097, "学号为空"}, {4098, "学号为空"}}, 0},
        TextCase{"TheHeaderAfterManyEmptyRowsOfCommas",
                 times(",,,\n", 5000) + "姓名,学号,性别,宿舍号,出生日期\n张三,12,男,3,-5\n", kZhang, {},
                 0}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

void importText(const std::string& file, ImportedRecords* imported) {
  // A failed ASSERT leaves only this helper; the calling test goes on with whatever `imported`
  // holds.
  ASSERT_TRUE(importRecords(file, imported));
  EXPECT_EQ(imported->badRowCount, 0u);
}

TEST(MergeReport, RecordsAlreadyThereAreRefusedWithTheFilesOrderOfRows) {
  StudentList roster;
  roster.linkAfter(roster.head(), Student("李四", 7, "女", 2, 20000101));
  ImportedRecords imported;
  importText("姓名,学号,性别,宿舍号,出生日期\n张三,12,男,3,-5\n李四,7,女,2,20000101\n", &imported);
  // The last argument tells whether the file replaces the roster. One record already there bars
  // the whole append, though 张三 is still counted as new; when replacing, the old 李四 is no obstacle
  // and both records count as new.
  const MergeReport appended = mergeReport(roster, imported, false);
  EXPECT_FALSE(appended.canWrite());
  ASSERT_EQ(appended.refusedRows.size(), 1u);
  EXPECT_EQ(appended.refusedRows[0].row, 3u);
  EXPECT_EQ(appended.refusedRows[0].reason, "姓名和学号已在名册中");
  EXPECT_EQ(appended.alreadyThere, 1u);
  EXPECT_EQ(appended.newRecords, 1u);
  const MergeReport replaced = mergeReport(roster, imported, true);
  EXPECT_TRUE(replaced.canWrite());
  EXPECT_EQ(replaced.newRecords, 2u);
}

// The same list imported twice is said as a whole; a list only partly in
// the roster, or with a bad row of its own, row by row, in one list by row.
TEST(MergeReport, AWholeFileAlreadyThereIsToldApart) {
  StudentList roster;
  // The record just linked is the place to link the next one after, which keeps 张三 before 李四.
  Student* tail = roster.linkAfter(roster.head(), Student("张三", 12, "男", 3, -5));
  roster.linkAfter(tail, Student("李四", 7, "女", 2, 20000101));
  ImportedRecords whole;
  importText("张三,12,男,3,-5\n李四,7,女,2,20000101\n", &whole);
  const MergeReport again = mergeReport(roster, whole, false);
  EXPECT_TRUE(again.allAlreadyThere);
  EXPECT_FALSE(again.canWrite());
  EXPECT_FALSE(mergeReport(roster, whole, true).allAlreadyThere);

  ImportedRecords part;
  importText("张三,12,男,3,-5\n王五,8,男,1,1\n", &part);
  EXPECT_FALSE(mergeReport(roster, part, false).allAlreadyThere);

  ImportedRecords withABadRow;
  // importText would fail here, as it expects no bad row and row 2 has "x" for its number.
  ASSERT_TRUE(importRecords(std::string_view("张三,12,男,3,-5\n王五,x,男,1,1\n李四,7,女,2,20000101\n"),
                            &withABadRow));
  const MergeReport mixed = mergeReport(roster, withABadRow, false);
  // Both good rows are in the roster, yet the bad one between them is enough to keep this false.
  EXPECT_FALSE(mixed.allAlreadyThere);
  std::vector<std::pair<uint64_t, std::string>> rows;
  for (const BadRow& row : mixed.refusedRows) rows.emplace_back(row.row, row.reason);
  EXPECT_EQ(rows, (std::vector<std::pair<uint64_t, std::string>>{
                      {1, "姓名和学号已在名册中"}, {2, "学号「x」不是整数"}, {3, "姓名和学号已在名册中"}}));
  // The import's own bad row is counted along with the two the roster refuses.
  EXPECT_EQ(mixed.refusedCount, 3u);
}

TEST(MergeReport, RepeatedNumbersAreSaidInTheOrderOfTheLaterRows) {
  StudentList roster;
  ImportedRecords imported;
  importText(
      "姓名,学号,性别,宿舍号,出生日期\n甲,5,男,1,1\n乙,-3,男,1,1\n丙,5,男,1,1\n丁,-3,男,1,1\n"
      "戊,5,男,1,1\n",
      &imported);
  const MergeReport report = mergeReport(roster, imported, false);
  // A number shared by different names is only reported and does not stop the writing.
  ASSERT_TRUE(report.canWrite());
  std::vector<std::pair<uint64_t, uint64_t>> repeats;
  for (const RepeatedNumber& repeat : report.repeats) repeats.emplace_back(repeat.row, repeat.firstRow);
  // Number 5 is in rows 2, 4 and 6, and -3 in rows 3 and 5. Row 6 points back to row 2, the first
  // with its number, not to row 4, and the two numbers interleave because the later row sets the
  // order.
  EXPECT_EQ(repeats, (std::vector<std::pair<uint64_t, uint64_t>>{{4, 2}, {5, 3}, {6, 2}}));
}

}  // namespace
}  // namespace qingwu
