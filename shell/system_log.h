#pragma once
// The classroom terminal's lines in the system log (syslog, the journal):
// each wrong teacher password and each end of the kiosk, with the name of
// its terminal and never what was typed, facility authpriv (where login(1)
// writes); and what is wrong with its set-up or its roster, facility
// daemon. Sent as syslog(3) does, to the local socket /dev/log, in UTF-8.

#include <string>

namespace qingwu {

class SystemLog {
 public:
  // Connects to the system log, if there is one; lines are dropped where
  // there is none.
  SystemLog();
  ~SystemLog();
  SystemLog(const SystemLog&) = delete;
  SystemLog& operator=(const SystemLog&) = delete;

  // `priority` is a syslog level (LOG_WARNING, LOG_NOTICE ...), with the
  // facility authpriv unless it names another (LOG_DAEMON | LOG_ERR).
  void say(int priority, const std::string& text);

  // From here on, a signal that ends the program (console/terminal_mode.h)
  // logs "`prefix` ended by signal N" first. REQUIRES: one log at a time.
  void sayEndBySignal(const std::string& prefix);

 private:
  int socket_ = -1;
};

// The name of the terminal open as `fd` without /dev/ ("tty2", "pts/3"),
// or "?" when it has none.
std::string terminalName(int fd);

}  // namespace qingwu
