/*
 * Sends each log line as one datagram that never blocks; without a connection, lines are dropped.
 * The line for an ending signal is prepared in file-level variables, because a signal handler may
 * not safely allocate or format. sayEndBySignal() fills them, sendLastWords() appends the number,
 * and the destructor unhooks the handler.
 */
#include "shell/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "console/terminal_mode.h"

namespace qingwu {
namespace {

constexpr const char* kLogSocket = "/dev/log";

// What the handler of an ending signal sends: made before, so that the
// handler only copies bytes and calls send(), which is async-signal-safe.
int lastWordsSocket = -1;
char lastWords[512];
size_t lastWordsLength = 0;

void sendLastWords(int signal) {
  if (lastWordsSocket < 0) return;
  // The 16 spare bytes leave room for the at most 8 digits, even when lastWords is full.
  char line[sizeof lastWords + 16];
  std::memcpy(line, lastWords, lastWordsLength);
  size_t length = lastWordsLength;
  char digits[8];
  int count = 0;
  // Digits come out lowest first: 15 gives '5', '1', which the next loop copies backwards as "15".
  for (int n = signal; n > 0 && count < 8; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0) line[length++] = digits[--count];
  ::send(lastWordsSocket, line, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// "<PRIORITY>qingwu[PID]: ": the header syslog(3) writes, less the time
// stamp, which the log adds on receipt.
std::string header(int priority) {
  // A bare level has no facility bits: LOG_WARNING (4) becomes 84 with LOG_AUTHPRIV (80).
  if ((priority & LOG_FACMASK) == 0) priority |= LOG_AUTHPRIV;
  return "<" + std::to_string(priority) + ">qingwu[" + std::to_string(::getpid()) + "]: ";
}

}  // namespace

SystemLog::SystemLog() {
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kLogSocket, sizeof address.sun_path - 1);
  if (socket_ >= 0 &&
      ::connect(socket_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket_);
    socket_ = -1;
  }
}

SystemLog::~SystemLog() {
  // Unhooked before the close, so that a late signal cannot send to a closed or reused descriptor.
  if (lastWordsSocket == socket_) {
    TerminalMode::setLastWords(nullptr);
    lastWordsSocket = -1;
  }
  if (socket_ >= 0) ::close(socket_);
}

void SystemLog::say(int priority, const std::string& text) {
  if (socket_ < 0) return;
  const std::string line = header(priority) + text;
  ::send(socket_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void SystemLog::sayEndBySignal(const std::string& prefix) {
  const std::string words = header(LOG_NOTICE) + prefix + " ended by signal ";
  // Longer text is cut to the buffer's 512 bytes.
  lastWordsLength = std::min(words.size(), sizeof lastWords);
  std::memcpy(lastWords, words.data(), lastWordsLength);
  lastWordsSocket = socket_;
  // Hooked last, once text, length and socket are in place.
  TerminalMode::setLastWords(sendLastWords);
}

std::string terminalName(int fd) {
  const char* name = ::ttyname(fd);
  if (name == nullptr) return "?";
  if (std::strncmp(name, "/dev/", 5) == 0) name += 5;
  return name;
}

}  // namespace qingwu
