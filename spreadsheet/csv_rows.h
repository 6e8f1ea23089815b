#pragma once
// The rows of CSV or tab-separated text, read with libcsv.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

struct CsvRow {
  uint64_t number = 0;  // as a spreadsheet program counts it: empty lines too
  std::vector<std::string> cells;
};

// The delimiter of `text`: a tab when its first row holds more tabs than
// commas outside quotes, else a comma.
char detectDelimiter(std::string_view text);

// Calls `take` for every row that holds a field, in order, and stops when it
// returns false. The row and its cells hold only during the call. Blanks
// around an unquoted field are dropped. Returns false when libcsv fails
// (out of memory).
bool readCsvRows(std::string_view text, char delimiter,
                 const std::function<bool(const CsvRow&)>& take);

}  // namespace qingwu
