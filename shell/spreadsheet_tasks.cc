#include "shell/spreadsheet_tasks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "commands/roster_messages.h"
#include "files/file_identity.h"
#include "files/file_io.h"
#include "files/file_location.h"
#include "files/unique_fd.h"
#include "roster/roster_command.h"
#include "roster/roster_file.h"
#include "roster/undo_file.h"
#include "spreadsheet/export/csv_export.h"
#include "spreadsheet/export/xlsx_export.h"
#include "spreadsheet/import/merge_report.h"
#include "spreadsheet/import/roster_import.h"
#include "spreadsheet/import/spreadsheet_input.h"
#include "spreadsheet/workbooks/workbook_formats.h"

namespace qingwu {
namespace {

bool isStandardStream(const std::string& file) { return file.empty() || file == "-"; }

// How a file is read: as anything the system can open (the command line,
// where a pipe or a process's output may be named), or only as a regular
// file, opened without waiting for a writer (the menu, where a FIFO would
// hold the session).
enum class Opening { kAnything, kRegularFileOnly };

enum class ReadOutcome { kRead, kUnopenable, kNotRegular };

ReadOutcome readSpreadsheet(const std::string& file, SpreadsheetInput* input,
                            SpreadsheetText::Encoding encoding, Opening opening) {
  if (file == "-") {
    return readSpreadsheetInput(STDIN_FILENO, input, encoding) ? ReadOutcome::kRead
                                                               : ReadOutcome::kUnopenable;
  }
  const int nonBlocking = opening == Opening::kRegularFileOnly ? O_NONBLOCK : 0;
  UniqueFd opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC | nonBlocking));
  if (!opened.valid()) return ReadOutcome::kUnopenable;
  struct stat info;
  if (opening == Opening::kRegularFileOnly &&
      (::fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
    return ReadOutcome::kNotRegular;
  }
  return readSpreadsheetInput(opened.get(), input, encoding) ? ReadOutcome::kRead
                                                             : ReadOutcome::kUnopenable;
}

// An import waits as long as it must, saying so on standard error.
class ErrorStreamWaiter : public LockWaiter {
 public:
  explicit ErrorStreamWaiter(std::ostream& err) : err_(err) {}
  void waiting(const LockHolder& holder) override { writeRosterBusy(err_, holder, false); }

 private:
  std::ostream& err_;
};

// The failure's line, and the second one with the file and the system's
// reason; `file` is the file of the failure where it is not the roster.
int fail(TerminalStreams& streams, const RosterStatus& status,
         const std::string& file = kRosterFileName) {
  writeRosterFailure(streams.err(), status);
  writeFailureReason(streams.err(), status, streams.toGbk(file));
  return 1;
}

void reportBadRows(std::ostream& err, const std::vector<BadRow>& shown, uint64_t count) {
  for (const BadRow& bad : shown) err << "第" << bad.row << "行：" << bad.reason << '\n';
  if (count > shown.size()) err << "另有" << count - shown.size() << "行有误\n";
}

// A spreadsheet's column name: A, B, ..., Z, AA, ...
std::string columnName(size_t column) {
  std::string name;
  for (size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

// 5、6、7: the first ten of `items`, and how many there are when more.
template <typename Items, typename Name>
void writeList(std::ostream& err, const Items& items, Name name) {
  constexpr size_t kListed = 10;
  for (size_t at = 0; at < items.size() && at < kListed; ++at) {
    err << (at == 0 ? "" : "、") << name(items[at]);
  }
  if (items.size() > kListed) err << "等" << items.size();
}

// What the reading took and what it left out.
void writeNotices(std::ostream& err, const ImportedRecords& imported) {
  const ListNotices& notices = imported.notices;
  if (!imported.sheetName.empty()) err << "读取工作表「" << imported.sheetName << "」\n";
  if (!notices.hiddenRows.empty()) {
    err << "第";
    writeList(err, notices.hiddenRows, [](uint64_t row) { return std::to_string(row); });
    err << "行是隐藏的，没有导入\n";
  }
  if (!notices.hiddenColumns.empty()) {
    err << "第";
    writeList(err, notices.hiddenColumns, columnName);
    err << "列是隐藏的，没有导入\n";
  }
  if (notices.footerRow != 0) err << "第" << notices.footerRow << "行起是表尾，没有导入\n";
}

void noteRepeatedNumbers(std::ostream& err, const MergeReport& report) {
  for (const RepeatedNumber& repeat : report.repeats) {
    err << "注意：第" << repeat.row << "行的学号与第" << repeat.firstRow << "行相同\n";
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

// A file with bad rows is refused whatever the roster holds: the roster is
// only looked at, without the lock, for the rows already in it, so that one
// pass says every row that stands in the way. A roster that cannot be read
// leaves the file's own rows to say.
int refuseBadRows(std::ostream& err, RosterCommand& command, const ImportedRecords& imported,
                  bool replace) {
  StudentList present;
  const StudentList none;
  const bool loaded = !replace && !command.missing() && command.load(present).ok();
  const MergeReport report = mergeReport(loaded ? present : none, imported, replace);
  reportBadRows(err, report.refusedRows, report.refusedCount);
  return 1;
}

// The roster the records go into: with `dryRun` as it is now, without the
// lock, where there is none yet an empty one (nothing is made); else
// locked for the whole import. Its records are loaded unless they are
// replaced.
RosterStatus takeTheRoster(RosterCommand& command, bool replace, bool dryRun, LockWaiter& waiter,
                           StudentList* list) {
  RosterStatus status = command.begin(dryRun    ? RosterWork::kLooksUp
                                      : replace ? RosterWork::kReplaces
                                                : RosterWork::kChanges,
                                      waiter);
  if (!status.ok() || replace || (dryRun && command.missing())) return status;
  return command.load(*list);
}

}  // namespace

int readClassList(TerminalStreams& streams, const std::string& file,
                  SpreadsheetText::Encoding encoding, bool regularFileOnly,
                  ImportedRecords* imported) {
  {
    SpreadsheetInput input;
    switch (readSpreadsheet(file, &input, encoding,
                            regularFileOnly ? Opening::kRegularFileOnly : Opening::kAnything)) {
      case ReadOutcome::kRead: break;
      case ReadOutcome::kUnopenable:
        streams.err() << "qingwu: 打不开 " << streams.toGbk(file) << "\n";
        return 1;
      case ReadOutcome::kNotRegular:
        streams.err() << "qingwu: " << streams.toGbk(file) << ": 不是普通文件\n";
        return 1;
    }
    if (!importRecords(input, imported, encoding)) {
      return fail(streams, {RosterStatus::kOutOfMemory, 0});
    }
  }
  switch (imported->unreadable) {
    case ImportedRecords::Unreadable::kNo: break;
    case ImportedRecords::Unreadable::kReadFailed:
      streams.err() << "qingwu: 打不开 " << streams.toGbk(file) << "\n";
      return 1;
    case ImportedRecords::Unreadable::kNotASpreadsheet:
      streams.err() << "不是能读的表格文件（CSV、制表符分隔的文本、" << formatNames(" 或 ") << "）\n";
      return 1;
    case ImportedRecords::Unreadable::kReaderFailed:
      streams.err() << "不是能读的表格文件（读取时出错）\n";
      return 1;
    case ImportedRecords::Unreadable::kAnotherCharset:
      streams.err() << "文件可能不是 UTF-8 或 GBK 编码的（像是以 Windows-1252 等西文编码另存的，"
                       "这样存的中文都成了问号）：请另存为 UTF-8 或 GBK 的 CSV，"
                       "或用 --encoding 指明它的编码（utf-8、gbk 或 utf-16）\n";
      return 1;
    case ImportedRecords::Unreadable::kTooLarge:
      streams.err() << "表格文件太大或太复杂，没有导入\n";
      return 1;
  }
  writeNotices(streams.err(), *imported);
  return 0;
}

int importClassList(TerminalStreams& streams, ImportedRecords& imported, bool replace,
                    bool dryRun, LockWaiter& waiter) {
  RosterFile roster(kRosterFileName);
  RosterCommand command(roster);
  if (imported.badRowCount > 0) return refuseBadRows(streams.err(), command, imported, replace);
  if (replace && imported.recordCount() == 0) {
    streams.err() << "文件中没有记录，名册没有改动\n";
    return 1;
  }
  StudentList list;
  RosterStatus status = takeTheRoster(command, replace, dryRun, waiter, &list);
  if (status.kind == RosterStatus::kGaveUp) {
    writeWaitGivenUp(streams.err());
    return 1;
  }
  if (!status.ok()) return fail(streams, status);
  const MergeReport report = mergeReport(list, imported, replace);
  if (report.allAlreadyThere) {
    streams.err() << "文件中的" << imported.recordCount() << "条记录都已在名册中，名册没有改动\n";
    return 1;
  }
  if (!report.canWrite()) {
    reportBadRows(streams.err(), report.refusedRows, report.refusedCount);
    return 1;
  }
  noteRepeatedNumbers(streams.err(), report);
  if (dryRun) {
    streams.out() << "可以导入" << imported.recordCount() << "条记录（没有写入）\n";
    return 0;
  }
  const uint64_t count = imported.recordCount();
  list.appendAll(imported.records);
  status = command.save(list);
  if (status.ok()) streams.out() << "已导入" << count << "条记录\n";
  const int exitStatus = status.ok() ? 0 : fail(streams, status);
  // What the save has to say, as a teacher's command says it.
  writeRosterNotices(streams.err(), command.takeNotices());
  return exitStatus;
}

int importSpreadsheet(TerminalStreams& streams, const std::string& file, bool replace,
                      bool dryRun, SpreadsheetText::Encoding encoding) {
  ImportedRecords imported;
  if (const int refused = readClassList(streams, file, encoding, false, &imported)) return refused;
  ErrorStreamWaiter waiter(streams.err());
  return importClassList(streams, imported, replace, dryRun, waiter);
}

int exportSpreadsheet(TerminalStreams& streams, const std::string& file) {
  // A file whose ending names a workbook is written as one, where the
  // program writes that format; any other as CSV.
  const WorkbookFormat* workbook = isStandardStream(file) ? nullptr : formatEndingAs(file);
  if (workbook != nullptr && workbook->write == nullptr) {
    streams.err() << "只能导出为 " << formatNames(" 或 ", true) << " 或 CSV\n";
    return 2;
  }
  if (!isStandardStream(file) && isTheRosterOrItsUndoFile(file)) {
    streams.err() << "不能导出到名册或它的撤销文件\n";
    return 1;
  }
  RosterFile roster(kRosterFileName);
  RosterCommand command(roster);
  if (command.missing()) {
    streams.err() << "没有名册 " << kRosterFileName << "，没有导出\n";
    return 1;
  }
  StudentList list;
  const RosterStatus status = command.load(list);
  if (!status.ok()) return fail(streams, status);
  const uint64_t records = countOf(list);
  if (workbook != nullptr && records > kMostRecordsInASheet) {
    streams.err() << "名册有" << records << "条记录，一张 " << workbook->name << " 工作表最多放"
                  << kMostRecordsInASheet << "条，请导出为 CSV\n";
    return 1;
  }
  const ExportResult result = isStandardStream(file) ? exportToDescriptor(list, STDOUT_FILENO)
                              : workbook != nullptr  ? workbook->write(list, file)
                                                     : exportToFile(list, file);
  if (!result.status.ok()) return fail(streams, result.status, file);
  if (!isStandardStream(file)) streams.err() << "已导出" << records << "条记录\n";
  if (result.replacements > 0) {
    streams.err() << "qingwu: 名册中有" << result.replacements
                  << "处字节没有对应的 Unicode 字符，已写作 U+FFFD\n";
  }
  return 0;
}

}  // namespace qingwu
