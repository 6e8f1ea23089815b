#include "spreadsheet/import/merge_report.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

namespace qingwu {
namespace {

const char kAlreadyThere[] = "姓名和学号已在名册中";

// The rows whose name and number are in the roster already.
std::vector<BadRow> rowsInTheRoster(const StudentList& roster, const ImportedRecords& imported) {
  std::set<std::pair<std::string_view, int32_t>> present;
  for (const Student* r = roster.first(); r != nullptr; r = r->next()) {
    present.emplace(r->name(), r->number());
  }
  std::vector<BadRow> found;
  if (present.empty()) return found;
  size_t at = 0;
  for (const Student* r = imported.records.first(); r != nullptr; r = r->next(), ++at) {
    if (present.count({r->name(), r->number()}) != 0) {
      found.push_back({imported.sources[at].row, kAlreadyThere});
    }
  }
  return found;
}

// Rows whose number an earlier row has, in the order of the later rows.
std::vector<RepeatedNumber> repeatedNumbers(const std::vector<RecordSource>& sources) {
  // Each record as its number (made unsigned, in order) and its place, in
  // one word: sorted, records of one number stand together, first first.
  std::vector<uint64_t> keys(sources.size());
  for (uint32_t at = 0; at < sources.size(); ++at) {
    keys[at] = (uint64_t{static_cast<uint32_t>(sources[at].number) ^ 0x80000000u} << 32) | at;
  }
  // By the number alone, keeping the order of places: a stable radix sort
  // of its four bytes, which for a million records takes a fraction of
  // what a comparison sort does.
  std::vector<uint64_t> sorted(keys.size());
  for (int shift = 32; shift < 64; shift += 8) {
    size_t counts[257] = {};
    for (uint64_t key : keys) ++counts[((key >> shift) & 0xFF) + 1];
    for (size_t i = 1; i < 257; ++i) counts[i] += counts[i - 1];
    for (uint64_t key : keys) sorted[counts[(key >> shift) & 0xFF]++] = key;
    keys.swap(sorted);
  }
  std::vector<RepeatedNumber> repeats;
  for (size_t i = 1; i < keys.size(); ++i) {
    size_t first = i - 1;
    while (i < keys.size() && (keys[i] >> 32) == (keys[first] >> 32)) {
      repeats.push_back({sources[keys[i] & 0xFFFFFFFFu].row, sources[keys[first] & 0xFFFFFFFFu].row});
      ++i;
    }
  }
  std::sort(repeats.begin(), repeats.end(), [](const RepeatedNumber& a, const RepeatedNumber& b) {
    return a.row < b.row;
  });
  return repeats;
}

}  // namespace

MergeReport mergeReport(const StudentList& roster, const ImportedRecords& imported, bool replace) {
  MergeReport report;
  report.refusedRows = imported.badRows;
  report.refusedCount = imported.badRowCount;
  if (!replace) {
    std::vector<BadRow> found = rowsInTheRoster(roster, imported);
    report.alreadyThere = found.size();
    if (!found.empty()) {
      report.refusedCount += found.size();
      found.insert(found.end(), imported.badRows.begin(), imported.badRows.end());
      std::stable_sort(found.begin(), found.end(),
                       [](const BadRow& a, const BadRow& b) { return a.row < b.row; });
      if (found.size() > ImportedRecords::kReportedBadRows) {
        found.resize(ImportedRecords::kReportedBadRows);
      }
      report.refusedRows = std::move(found);
    }
  }
  report.newRecords = imported.recordCount() - report.alreadyThere;
  report.allAlreadyThere = !replace && imported.badRowCount == 0 && imported.recordCount() > 0 &&
                           report.alreadyThere == imported.recordCount();
  if (report.canWrite()) report.repeats = repeatedNumbers(imported.sources);
  return report;
}

}  // namespace qingwu
