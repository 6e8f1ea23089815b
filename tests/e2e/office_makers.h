#pragma once
// Workbooks made by the programs and libraries offices use, for the tests of
// the import: LibreOffice headless, Gnumeric's ssconvert, Python's openpyxl
// and xlsxwriter (Debian's python3 packages, run with /usr/bin/python3), and
// SheetJS and ExcelJS from npm, installed on first use into a folder of the
// build tree. Each maker returns the made file's path, or an empty path and
// the reason it cannot make one here (a test then skips with that reason,
// or fails when the maker is here and failed).

#include <string>

namespace qingwu::test {

struct Made {
  std::string path;    // empty when nothing was made
  std::string reason;  // why not, when nothing was made
  bool failed = false; // the maker is here but made nothing (not a reason to skip)
  explicit operator bool() const { return !path.empty(); }
};

// The start of a LibreOffice flat XML spreadsheet (.fods) in the 1904 date
// system, up to its first table: the styles the tests' lists use (N1 a
// red-negative number, N2 a 年月日 date, N3 an ISO date; ta1 a visible and
// ta2 a hidden table).
inline const std::string kFlatOdsPrologue = u8R"xml(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:number-style style:name="N1P0" style:volatile="true"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>
 <number:number-style style:name="N1"><style:text-properties fo:color="#ff0000"/><number:text>-</number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/><style:map style:condition="value()&gt;=0" style:apply-style-name="N1P0"/></number:number-style>
 <number:date-style style:name="N2"><number:year number:style="long"/><number:text>年</number:text><number:month/><number:text>月</number:text><number:day/><number:text>日</number:text></number:date-style>
 <number:date-style style:name="N3"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
 <style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
 <style:style style:name="ta1" style:family="table"><style:table-properties table:display="true"/></style:style>
 <style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>
)xml";

// LibreOffice converts `file` (in `dir`) to `filter` (xlsx, ods, xls, or a
// filter with options); the result ends in `ending`. `inputFilter` reads
// the file when its own kind does not tell how (CSV:44,34,76 for UTF-8 CSV).
Made libreOfficeConverted(const std::string& dir, const std::string& file, const std::string& filter,
                          const std::string& ending, const std::string& inputFilter = "");

// Gnumeric's ssconvert converts `from` to `to` (both in `dir`), the kind of
// file told by `to`'s ending.
Made gnumericConverted(const std::string& dir, const std::string& from, const std::string& to);

// An Excel 95 workbook (BIFF7) of `from` (in `dir`), `to`, as Gnumeric
// writes it for Chinese Windows: its strings in codepage 936 (GBK).
// LibreOffice reads Excel 95 but has no filter that writes it.
Made gnumericExcel95(const std::string& dir, const std::string& from, const std::string& to);

// /usr/bin/python3 runs `script` in `dir`, which writes `made`; `module` is
// the Debian package's module it needs (openpyxl, xlsxwriter).
Made pythonMade(const std::string& dir, const std::string& module, const std::string& script,
                const std::string& made);

// node runs `script` in `dir` with SheetJS (require('xlsx')) and ExcelJS
// (require('exceljs')) at hand; it writes `made`.
Made nodeMade(const std::string& dir, const std::string& script, const std::string& made);

}  // namespace qingwu::test
