#include "shell/spreadsheet_tasks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "commands/roster_messages.h"
#include "files/file_identity.h"
#include "files/file_io.h"
#include "files/file_location.h"
#include "roster/roster_file.h"
#include "roster/undo_file.h"
#include "files/unique_fd.h"
#include "spreadsheet/csv_export.h"
#include "spreadsheet/roster_import.h"
#include "spreadsheet/spreadsheet_input.h"
#include "spreadsheet/xlsx_export.h"

namespace qingwu {
namespace {

bool isStandardStream(const std::string& file) { return file.empty() || file == "-"; }

bool readSpreadsheet(const std::string& file, std::string* bytes) {
  if (file == "-") return readSpreadsheetInput(STDIN_FILENO, bytes);
  UniqueFd input(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  return input.valid() && readSpreadsheetInput(input.get(), bytes);
}

// An import waits as long as it must, saying so on standard error.
class ErrorStreamWaiter : public LockWaiter {
 public:
  explicit ErrorStreamWaiter(std::ostream& err) : err_(err) {}
  void waiting(const LockHolder& holder) override { writeRosterBusy(err_, holder, false); }

 private:
  std::ostream& err_;
};

int fail(TerminalStreams& streams, const RosterStatus& status) {
  writeRosterFailure(streams.err(), status);
  return 1;
}

void reportBadRows(std::ostream& err, const ImportedRecords& imported) {
  for (const BadRow& bad : imported.badRows) {
    err << "第" << bad.row << "行：" << bad.reason << '\n';
  }
  if (imported.badRowCount > imported.badRows.size()) {
    err << "另有" << imported.badRowCount - imported.badRows.size() << "行有误\n";
  }
}

// A record whose name and number are in the roster already is a bad row:
// importing the same list twice changes nothing.
void refuseRecordsInTheRoster(const StudentList& roster, ImportedRecords* imported) {
  std::set<std::pair<std::string_view, int32_t>> present;
  for (const Student* r = roster.first(); r != nullptr; r = r->next()) {
    present.emplace(r->name(), r->number());
  }
  std::vector<BadRow> found;
  size_t at = 0;
  for (const Student* r = imported->records.first(); r != nullptr; r = r->next(), ++at) {
    if (present.count({r->name(), r->number()}) != 0) {
      found.push_back({imported->recordRows[at], "姓名和学号已在名册中"});
    }
  }
  if (found.empty()) return;
  imported->badRowCount += found.size();
  found.insert(found.end(), imported->badRows.begin(), imported->badRows.end());
  std::sort(found.begin(), found.end(),
            [](const BadRow& a, const BadRow& b) { return a.row < b.row; });
  if (found.size() > ImportedRecords::kReportedBadRows) {
    found.resize(ImportedRecords::kReportedBadRows);
  }
  imported->badRows = std::move(found);
}

// Two rows with one number are both imported, and said, in the order of
// the later rows.
void noteRepeatedNumbers(std::ostream& err, const ImportedRecords& imported) {
  // Each record as its number (made unsigned, in order) and its place, in
  // one word: sorted, records of one number stand together, first first.
  const std::vector<int32_t>& numbers = imported.recordNumbers;
  std::vector<uint64_t> keys(numbers.size());
  for (uint32_t at = 0; at < numbers.size(); ++at) {
    keys[at] = (uint64_t{static_cast<uint32_t>(numbers[at]) ^ 0x80000000u} << 32) | at;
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
  std::vector<std::pair<uint64_t, uint64_t>> repeats;  // (row, first row)
  for (size_t i = 1; i < keys.size(); ++i) {
    size_t first = i - 1;
    while (i < keys.size() && (keys[i] >> 32) == (keys[first] >> 32)) {
      repeats.push_back({imported.recordRows[keys[i] & 0xFFFFFFFFu],
                         imported.recordRows[keys[first] & 0xFFFFFFFFu]});
      ++i;
    }
  }
  std::sort(repeats.begin(), repeats.end());
  for (const auto& [row, firstRow] : repeats) {
    err << "注意：第" << row << "行的学号与第" << firstRow << "行相同\n";
  }
}

uint64_t countOf(const StudentList& list) {
  uint64_t count = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) ++count;
  return count;
}

// Whether `file` is, through any links, the roster or its undo file: an
// export there would put CSV in the roster's place.
bool isTheRosterOrItsUndoFile(const std::string& file) {
  struct stat target;
  FileLocation roster;
  if (::stat(file.c_str(), &target) != 0 || !locateFile(kRosterFileName, &roster)) return false;
  for (const std::string& name : {roster.name, undoNameFor(roster.name)}) {
    struct stat info;
    if (::fstatat(roster.directory.get(), name.c_str(), &info, 0) == 0 &&
        FileIdentity::of(info) == FileIdentity::of(target)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int importSpreadsheet(TerminalStreams& streams, const std::string& file, bool replace,
                      bool dryRun, SpreadsheetText::Encoding encoding) {
  std::string bytes;
  if (!readSpreadsheet(file, &bytes)) {
    streams.err() << "qingwu: 打不开 " << streams.toGbk(file) << "\n";
    return 1;
  }
  ImportedRecords imported;
  if (!importRecords(bytes, &imported, encoding)) {
    return fail(streams, {RosterStatus::kOutOfMemory, 0});
  }
  bytes = std::string();
  switch (imported.unreadable) {
    case ImportedRecords::Unreadable::kNo: break;
    case ImportedRecords::Unreadable::kNotASpreadsheet:
      streams.err() << "不是能读的表格文件（CSV、制表符分隔的文本、.xlsx、.ods 或 .xls）\n";
      return 1;
    case ImportedRecords::Unreadable::kReaderFailed:
      streams.err() << "不是能读的表格文件（读取时出错）\n";
      return 1;
    case ImportedRecords::Unreadable::kTooLarge:
      streams.err() << "表格文件太大或太复杂，没有导入\n";
      return 1;
  }
  // A file with bad rows is said before the roster is touched at all.
  if (imported.badRowCount > 0) {
    reportBadRows(streams.err(), imported);
    return 1;
  }
  if (replace && imported.recordCount == 0) {
    streams.err() << "文件中没有记录，名册没有改动\n";
    return 1;
  }

  RosterFile roster(kRosterFileName);
  RosterLock lock;
  StudentList list;
  RosterStatus status;
  if (dryRun) {
    // No lock and no write: the roster as it is now, where there is none
    // yet an empty one, and nothing is made.
    if (!replace && !roster.missing() && !(status = roster.load(list)).ok()) {
      return fail(streams, status);
    }
  } else {
    ErrorStreamWaiter waiter(streams.err());
    if (!(status = roster.lock(&lock, waiter)).ok()) return fail(streams, status);
    if (!replace && !(status = roster.load(lock, list)).ok()) return fail(streams, status);
  }
  if (!replace) refuseRecordsInTheRoster(list, &imported);
  if (imported.badRowCount > 0) {
    reportBadRows(streams.err(), imported);
    return 1;
  }
  noteRepeatedNumbers(streams.err(), imported);
  if (dryRun) {
    streams.out() << "可以导入" << imported.recordCount << "条记录（没有写入）\n";
    return 0;
  }
  list.appendAll(imported.records);
  if (!(status = roster.save(lock, list)).ok()) return fail(streams, status);
  streams.out() << "已导入" << imported.recordCount << "条记录\n";
  if (!roster.undoMissed().empty()) writeUndoNotKept(streams.err(), roster.undoMissed());
  return 0;
}

int exportSpreadsheet(TerminalStreams& streams, const std::string& file) {
  if (!isStandardStream(file) && namesAnotherWorkbook(file)) {
    streams.err() << "只能导出为 .xlsx 或 CSV\n";
    return 2;
  }
  if (!isStandardStream(file) && isTheRosterOrItsUndoFile(file)) {
    streams.err() << "不能导出到名册或它的撤销文件\n";
    return 1;
  }
  RosterFile roster(kRosterFileName);
  if (roster.missing()) {
    streams.err() << "没有名册 " << kRosterFileName << "，没有导出\n";
    return 1;
  }
  StudentList list;
  RosterStatus status = roster.load(list);
  if (!status.ok()) return fail(streams, status);
  const uint64_t records = countOf(list);
  if (!isStandardStream(file) && namesAnXlsxFile(file) && records > kMostRecordsInASheet) {
    streams.err() << "名册有" << records << "条记录，一张 .xlsx 工作表最多放" << kMostRecordsInASheet
                  << "条，请导出为 CSV\n";
    return 1;
  }
  const ExportResult result = isStandardStream(file)  ? exportToDescriptor(list, STDOUT_FILENO)
                              : namesAnXlsxFile(file) ? exportToXlsx(list, file)
                                                      : exportToFile(list, file);
  if (!result.status.ok()) return fail(streams, result.status);
  if (!isStandardStream(file)) streams.err() << "已导出" << records << "条记录\n";
  if (result.replacements > 0) {
    streams.err() << "qingwu: 名册中有" << result.replacements
                  << "处字节没有对应的 Unicode 字符，已写作 U+FFFD\n";
  }
  return 0;
}

}  // namespace qingwu
