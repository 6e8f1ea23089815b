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

// LibreOffice converts `file` (in `dir`) to `filter` (xlsx, ods, xls, or a
// filter with options); the result ends in `ending`. `inputFilter` reads
// the file when its own kind does not tell how (CSV:44,34,76 for UTF-8 CSV).
Made libreOfficeConverted(const std::string& dir, const std::string& file, const std::string& filter,
                          const std::string& ending, const std::string& inputFilter = "");

// Gnumeric's ssconvert converts `from` to `to` (both in `dir`), the kind of
// file told by `to`'s ending.
Made gnumericConverted(const std::string& dir, const std::string& from, const std::string& to);

// /usr/bin/python3 runs `script` in `dir`, which writes `made`; `module` is
// the Debian package's module it needs (openpyxl, xlsxwriter).
Made pythonMade(const std::string& dir, const std::string& module, const std::string& script,
                const std::string& made);

// node runs `script` in `dir` with SheetJS (require('xlsx')) and ExcelJS
// (require('exceljs')) at hand; it writes `made`.
Made nodeMade(const std::string& dir, const std::string& script, const std::string& made);

}  // namespace qingwu::test
