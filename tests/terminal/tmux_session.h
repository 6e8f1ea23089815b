#pragma once
// A terminal for the tests: a detached tmux session on a server of its own,
// whose socket lies in the test's directory and goes with the session,
// typed into with send-keys and read with capture-pane.

#include <string>
#include <vector>

#include "common/socket_path.h"

namespace qingwu::test {

class TmuxSession {
 public:
  // Starts a shell in a UTF-8 terminal of `width` x `height` in `directory`.
  TmuxSession(const std::string& directory, int width = 120, int height = 40);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether tmux could start here at all; `why()` says what went wrong.
  bool started() const { return started_; }
  const std::string& why() const { return why_; }

  // Types `text` as it is, then optionally named keys such as "Enter", "C-d".
  void type(const std::string& text);
  void press(const std::string& key);

  // The visible screen, one line per row, trailing blanks removed.
  std::string screen();
  // The visible screen with the rows that tmux wrapped joined again: one
  // line for each line the program wrote.
  std::string joinedScreen();
  // The scrollback history and the screen after it.
  std::string history();
  // Waits up to twenty seconds for `text` to be on the screen, or to be gone.
  // A wait for `text` gives up at once when a new line starting with
  // `instead` comes first (the shell's line that says the program ended).
  bool waitFor(const std::string& text, const std::string& instead = "");
  bool waitUntilGone(const std::string& text);

  // The terminal device of the pane, such as /dev/pts/3.
  std::string paneTty();

 private:
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr);

  SocketPath socket_;  // the server is the test's alone
  bool started_ = false;
  std::string why_;
};

}  // namespace qingwu::test
