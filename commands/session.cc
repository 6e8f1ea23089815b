#include "commands/session.h"

namespace qingwu {

Session::Session(Console& console, RosterFile& roster) : console_(console), roster_(roster) {
  check(roster_.ensureExists());
}

void Session::lockRoster() {
  check(roster_.lock(&lock_, [this] { out() << "名册正被另一个会话使用，请稍候……\n" << std::flush; }));
}

void Session::load() {
  check(lock_.held() ? roster_.load(lock_, list_) : roster_.load(list_));
}

void Session::save() { check(roster_.save(lock_, list_)); }

void Session::check(const RosterStatus& status) {
  switch (status.kind) {
    case RosterStatus::kOk:
      return;
    case RosterStatus::kOpenFailed:
      out() << "文件打开失败\n";
      break;
    case RosterStatus::kWriteFailed:
      out() << "文件写入失败\n";
      break;
    case RosterStatus::kFormatFault:
      out() << "文件格式错误，第" << status.line << "行\n";
      break;
    case RosterStatus::kChangedElsewhere:
      out() << "名册已在别处被改动，本次修改没有保存\n";
      break;
    case RosterStatus::kOutOfMemory:
      out() << "内存不足，文件未改动\n";
      break;
  }
  console_.endProcess(1);
}

}  // namespace qingwu
