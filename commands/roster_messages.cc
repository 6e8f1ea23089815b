#include "commands/roster_messages.h"

#include <cassert>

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
  }
}

void writeRosterBusy(std::ostream& out) { out << "名册正被另一个会话使用，请稍候……\n" << std::flush; }

}  // namespace qingwu
