#include "shell/spreadsheet_tasks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/roster_messages.h"
#include "files/file_identity.h"
#include "files/file_io.h"
#include "files/file_location.h"
#include "roster/roster_file.h"
#include "roster/undo_file.h"
#include "files/unique_fd.h"
#include "spreadsheet/csv_export.h"
#include "spreadsheet/roster_import.h"

namespace qingwu {
namespace {

bool isStandardStream(const std::string& file) { return file.empty() || file == "-"; }

bool readSpreadsheet(const std::string& file, std::string* bytes) {
  if (file == "-") return readToEnd(STDIN_FILENO, bytes);
  UniqueFd input(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  return input.valid() && readToEnd(input.get(), bytes);
}

// An import waits as long as it must, saying so on standard error.
class ErrorStreamWaiter : public LockWaiter {
 public:
  explicit ErrorStreamWaiter(std::ostream& err) : err_(err) {}
  void waiting(const std::string& holder) override { writeRosterBusy(err_, holder, false); }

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

}  // namespace

int importSpreadsheet(TerminalStreams& streams, const std::string& file, bool replace) {
  std::string bytes;
  if (!readSpreadsheet(file, &bytes)) return fail(streams, {RosterStatus::kOpenFailed, 0});
  ImportedRecords imported;
  if (!importRecords(bytes, &imported)) return fail(streams, {RosterStatus::kOutOfMemory, 0});
  bytes = std::string();
  if (imported.badRowCount > 0) {
    reportBadRows(streams.err(), imported);
    return 1;
  }

  RosterFile roster(kRosterFileName);
  RosterLock lock;
  ErrorStreamWaiter waiter(streams.err());
  RosterStatus status = roster.lock(&lock, waiter);
  if (!status.ok()) return fail(streams, status);
  StudentList list;
  if (!replace && !(status = roster.load(lock, list)).ok()) return fail(streams, status);
  list.appendAll(imported.records);
  if (!(status = roster.save(lock, list)).ok()) return fail(streams, status);
  streams.out() << "已导入" << imported.recordCount << "条记录\n";
  if (!roster.undoMissed().empty()) writeUndoNotKept(streams.err(), roster.undoMissed());
  return 0;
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

int exportSpreadsheet(TerminalStreams& streams, const std::string& file) {
  if (!isStandardStream(file) && isTheRosterOrItsUndoFile(file)) {
    streams.err() << "不能导出到名册或它的撤销文件\n";
    return 1;
  }
  RosterFile roster(kRosterFileName);
  StudentList list;
  RosterStatus status = roster.load(list);
  if (!status.ok()) return fail(streams, status);
  const ExportResult result =
      isStandardStream(file) ? exportToDescriptor(list, STDOUT_FILENO) : exportToFile(list, file);
  if (!result.status.ok()) return fail(streams, result.status);
  if (result.replacements > 0) {
    streams.err() << "qingwu: 名册中有" << result.replacements
                  << "处字节没有对应的 Unicode 字符，已写作 U+FFFD\n";
  }
  return 0;
}

}  // namespace qingwu
