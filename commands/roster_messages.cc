/*
 * Turns roster statuses, lock holders and save notices into the lines a user reads.
 * Session::check() reports most failures in two steps: writeRosterFailure() names the kind of
 * failure on the console, then writeFailureReason() adds the system's reason on the error stream
 * where there is one. While another session holds the roster, writeRosterBusy() describes the
 * holder, and since() shortens the start time for it. writeRosterNotices() passes on what a
 * command's saves left to tell. No function here keeps state between calls.
 */
#include "commands/roster_messages.h"

#include <cassert>
#include <cstdio>
#include <ctime>

#include "charset/system_error_words.h"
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
      out << "锁文件 " << status.lockName << " 属于 " << loginName(status.owner) << "，名册没有改动";
      if (status.sharedDirectory) {
        out << "：在大家都能建文件的目录里，请管理员删除它，或把名册放到只有教师能写的目录";
      }
      out << "\n";
      break;
    case RosterStatus::kLockUnopenable: {
      char mode[8];
      // The mask drops the file type and keeps the permission and special bits, so 0100644 prints
      // as 0644; four digits and the terminator fit the eight bytes.
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.mode & 07777));
      out << "锁文件 " << status.lockName << " 打不开（属于 " << loginName(status.owner) << ":"
          << groupName(status.group) << "，权限 " << mode
          << "）：请它的主人或管理员删除它，下次会重新建立\n";
      break;
    }
    case RosterStatus::kBeingSaved:
      out << "名册正在保存，请稍后再试\n";
      break;
    case RosterStatus::kReadOnly:
      writeRosterReadOnly(out);
      break;
    case RosterStatus::kGaveUp:
      // Session::begin() turns this status into a notice of its own before check() could print it.
      break;  // the user knows
  }
}

namespace {

// "14:02" for a time of today, "2026-12-19 14:02" for one of another day.
std::string since(const LockHolder& holder) {
  // Hours and minutes take five characters; a shorter time gives an empty string, and the busy
  // line then leaves out the start.
  if (holder.time.size() < 5) return "";
  char today[16] = "";
  const std::time_t now = std::time(nullptr);
  struct tm local;
  // If the local time cannot be had, today stays empty, and a recorded date is written in front of
  // the clock.
  if (::localtime_r(&now, &local) != nullptr) std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  // Seconds are cut off: 14:02:37 becomes 14:02.
  const std::string clock = holder.time.substr(0, 5);
  return holder.date == today ? clock : holder.date + " " + clock;
}

}  // namespace

void writeFailureReason(std::ostream& err, const RosterStatus& status,
                        const std::string& rosterName) {
  // The other kinds write nothing here, so a caller may pass a failure of any kind.
  if (status.kind != RosterStatus::kOpenFailed && status.kind != RosterStatus::kWriteFailed) return;
  // An error of 0 gives no reason to print, but a path that is not a regular file has its own
  // words and needs no error value.
  if (status.error == 0 && !status.notRegular) return;
  err << "qingwu: " << (status.file.empty() ? rosterName : status.file) << ": "
      << (status.missing ? "没有这个文件，也不能新建：" : "")
      << (status.notRegular ? std::string("不是普通文件") : systemErrorWords(status.error)) << '\n'
      << std::flush;
}

void writeRosterBusy(std::ostream& out, const LockHolder& holder, bool canGiveUp) {
  // A login name stands apart from the words around it; "another session"
  // is one of them. The terminal and the time tell two sessions of one
  // login apart.
  if (holder.process > 0 && holder.name.empty()) {
    // A lock on the roster by hand: the process is all there is to name.
    out << "名册正被进程 " << holder.process << " 占用";
  } else if (holder.process > 0) {
    out << "名册正被 " << holder.name << "（进程 " << holder.process << "）占用";
  } else if (holder.name.empty()) {
    out << "名册正被另一个会话使用";
  } else {
    out << "名册正被 " << holder.name << " 使用";
    const std::string from = since(holder);
    if (!holder.terminal.empty() && !from.empty()) {
      out << "（终端 " << holder.terminal << "，" << from << " 起）";
    } else if (!holder.terminal.empty()) {
      out << "（终端 " << holder.terminal << "）";
    } else if (!from.empty()) {
      out << "（" << from << " 起）";
    }
  }
  // Flushed because the session waits next, and buffered text could stay unseen until the wait is
  // over.
  out << (canGiveUp ? "，请稍候（按 Enter 放弃）……\n" : "，请稍候……\n") << std::flush;
}

void writeWaitGivenUp(std::ostream& out) { out << "没有等待，名册没有改动\n"; }

void writeIdleReleased(std::ostream& out) { out << "长时间没有操作，名册已放开\n"; }

void writeUndoNotKept(std::ostream& out, const std::string& undoName) {
  out << "注意：没能保留撤销文件 " << undoName << "\n";
}

void writeLockFallback(std::ostream& out, const std::string& lockName) {
  out << "注意：这个目录不能新建锁文件 " << lockName
      << "，只好锁住名册本身（只能读名册的人也能让教师等待）；请管理员照 qingwu(1) 建立它\n";
}

void writeRosterNotYetMade(std::ostream& out) { out << "名册还没有建立，请老师先登录一次\n"; }

void writeRightsKept(std::ostream& out, const RightsKept& kept) {
  const std::string owner = "原来的主人 " + loginName(kept.owner);
  const std::string group = "组 " + groupName(kept.group);
  // The group is the fallback when the owner was not kept, so the sentence holds only if at least
  // one of the two flags is set.
  const std::string who = kept.ownerKept && kept.groupKept ? owner + " 和" + group
                          : kept.ownerKept                ? owner
                                                          : group;
  switch (kept.kind) {
    case RightsKept::kNone:
      break;
    case RightsKept::kInAccessList:
      out << "注意：名册的新文件属于 " << loginName(kept.newOwner) << ":" << groupName(kept.newGroup)
          << "，" << who << " 的权限已写进它的访问控制表（ACL）\n";
      break;
    case RightsKept::kInPlace:
      out << "注意：这里的文件系统没有访问控制表（ACL），换成新文件会让" << who
          << " 不能再改写名册，所以名册在原处改写\n";
      break;
  }
}

void writeRosterReadOnly(std::ostream& out) { out << "名册是只读的，不能修改\n"; }

void writeRosterNotices(std::ostream& out, const RosterNotices& notices) {
  // A kind of kNone or an empty name means there is nothing to say, so a command without notices
  // prints nothing.
  if (notices.rightsKept.kind != RightsKept::kNone) writeRightsKept(out, notices.rightsKept);
  if (!notices.lockFallback.empty()) writeLockFallback(out, notices.lockFallback);
  if (!notices.undoMissed.empty()) writeUndoNotKept(out, notices.undoMissed);
}

}  // namespace qingwu
