#pragma once
// A classroom terminal that finds its set-up wrong: its class directory
// cannot be entered, its password file cannot be read. Started from a
// shell (the administrator trying it) it says so and ends; started
// unattended (by systemd, init, kmscon or a terminal window of its own) it
// says so on its own screen and in the system log, and looks again every
// few seconds, so that putting the rights right brings it up without a
// restart.

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "password/password_file.h"
#include "shell/system_log.h"

namespace qingwu {

inline constexpr int kSetUpRetrySeconds = 5;

// What is wrong with the set-up, as the line that says so (GBK, without
// "qingwu: "), or nothing when all is well.
using SetUpCheck = std::function<std::optional<std::string>()>;

// Whether this process leads its session, as one that systemd, init,
// kmscon or a terminal window starts does, and one started from a shell
// does not.
bool startedUnattended();

// The line for a password file that gave no password: `shownPath` is its
// path as GBK. REQUIRES: problem.kind != kNone.
std::string passwordFileMistake(const PasswordFile& file, const PasswordProblem& problem,
                                const std::string& shownPath);

// Runs `check` until it finds nothing wrong. Each new mistake is shown on a
// cleared screen with what to do, and logged with `kiosk`, the terminal's
// name; keys typed meanwhile answer nothing. Once it is right, that is
// logged too.
void waitUntilSetUp(Console& console, SystemLog& log, const std::string& kiosk,
                    const SetUpCheck& check);

}  // namespace qingwu
