#include "commands/roster_messages.h"

#include <cassert>

#include "roster/lock_file.h"

namespace qingwu {

void writeRosterFailure(std::ostream& out, const RosterStatus& status) {
  assert(!status.ok());
  switch (status.kind) {
    case RosterStatus::kOk:
      break;
    case RosterStatus::kOpenFailed:
      out << "文件打开失败\n";
      break;
    case RosterStatus::kWriteFailed:
      out << "文件写入失败\n";
      break;
    case RosterStatus::kFormatFault:
      out << "文件格式错误，第" << status.line << "行\n";
      break;
    case RosterStatus::kChangedElsewhere:
      out << "名册已在别处被改动，本次修改没有保存\n";
      break;
    case RosterStatus::kOutOfMemory:
      out << "内存不足，文件未改动\n";
      break;
    case RosterStatus::kLockNotTrusted:
      out << "锁文件 " << status.lockName << " 属于 " << loginName(status.owner) << "，名册没有改动\n";
      break;
    case RosterStatus::kBeingSaved:
      out << "名册正在保存，请稍后再试\n";
      break;
    case RosterStatus::kGaveUp:
      break;  // the user knows
  }
}

void writeRosterBusy(std::ostream& out, const std::string& holder, bool canGiveUp) {
  // A login name stands apart from the words around it; "another session"
  // is one of them.
  out << (holder.empty() ? std::string("名册正被另一个会话使用") : "名册正被 " + holder + " 使用")
      << (canGiveUp ? "，请稍候（按 Enter 放弃）……\n" : "，请稍候……\n") << std::flush;
}

void writeUndoNotKept(std::ostream& out, const std::string& undoName) {
  out << "注意：没能保留撤销文件 " << undoName << "\n";
}

void writeRosterReadOnly(std::ostream& out) { out << "名册是只读的，不能修改\n"; }

}  // namespace qingwu
