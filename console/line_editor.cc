#include "console/line_editor.h"

#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace qingwu {
namespace {

// libedit calls back for every key without a way to pass a context: what
// the callback needs lives here for the one line being read.
int editedFd = -1;
int idleLimit = -1;
bool idled = false;

int nextByte() {
  for (;;) {
    if (idleLimit >= 0) {
      struct pollfd input = {editedFd, POLLIN, 0};
      const int ready = ::poll(&input, 1, idleLimit);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        idled = true;
        return EOF;
      }
    }
    unsigned char key;
    const ssize_t got = ::read(editedFd, &key, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? key : EOF;
  }
}

// libedit takes what this gives as one whole character (a wchar_t): the
// bytes of a character of the locale's encoding are put together here.
int nextKey(FILE*) {
  std::mbstate_t state{};
  for (;;) {
    const int byte = nextByte();
    if (byte == EOF) return EOF;
    const char c = static_cast<char>(byte);
    wchar_t character;
    const size_t used = std::mbrtowc(&character, &c, 1, &state);
    if (used == static_cast<size_t>(-2)) continue;  // more bytes to come
    if (used == static_cast<size_t>(-1)) return byte;  // no character: as it is
    return static_cast<int>(character);
  }
}

// While libedit edits, it gives the terminal its own special keys, even
// those the kiosk turned off (it starts from its defaults: Ctrl-C, Ctrl-Z
// and the others raise signals again). In the kiosk those signals are
// ignored for the line, and libedit is kept from catching them itself.
class KeySignalsIgnored {
 public:
  explicit KeySignalsIgnored(bool wanted) : active_(wanted) {
    if (!active_) return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t at = 0; at < kSignals.size(); ++at) ::sigaction(kSignals[at], &ignore, &saved_[at]);
  }
  ~KeySignalsIgnored() {
    if (!active_) return;
    for (size_t at = 0; at < kSignals.size(); ++at) ::sigaction(kSignals[at], &saved_[at], nullptr);
  }
  KeySignalsIgnored(const KeySignalsIgnored&) = delete;
  KeySignalsIgnored& operator=(const KeySignalsIgnored&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGQUIT, SIGTSTP};
  bool active_;
  std::array<struct sigaction, 3> saved_ = {};
};

}  // namespace

EditedLine readEditedLine(int inputFd, const std::string& prompt, int idleMilliseconds,
                          bool keysCannotEnd) {
  KeySignalsIgnored ignored(keysCannotEnd);
  // Elsewhere libedit catches them, puts the terminal back and raises them.
  rl_catch_signals = keysCannotEnd ? 0 : 1;
  editedFd = inputFd;
  idleLimit = idleMilliseconds;
  idled = false;
  rl_readline_name = "qingwu";
  rl_getc_function = nextKey;
  // Names of the current directory, completed whole: a file name is the
  // whole answer, blanks and all.
  rl_completion_entry_function = rl_filename_completion_function;
  rl_basic_word_break_characters = "";
  rl_completion_append_character = '\0';
  EditedLine line;
  char* typed = ::readline(prompt.c_str());
  if (typed != nullptr) {
    line.text = typed;
    std::free(typed);
  }
  line.idledOut = idled;
  editedFd = -1;
  return line;
}

}  // namespace qingwu
