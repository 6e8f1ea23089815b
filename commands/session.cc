#include "commands/session.h"

namespace qingwu {

Session::Session(Console& console, std::string rosterPath)
    : console_(console), rosterPath_(std::move(rosterPath)) {
  check(ensureRosterFile(rosterPath_));
}

void Session::load() { check(loadRoster(rosterPath_, list_)); }

void Session::save() { check(saveRoster(rosterPath_, list_)); }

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
  }
  console_.endProcess(1);
}

}  // namespace qingwu
