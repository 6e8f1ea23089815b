#pragma once
// The command line, read the GNU way (getopt_long): without options the
// program is the interactive roster; each option picks another task.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "spreadsheet/text/text_charset.h"

namespace qingwu {

struct Options {
  enum class Task { kInteractive, kKiosk, kHelp, kVersion, kSetPassword, kImport, kExport };

  static constexpr int kDefaultIdleSeconds = 120;
  // How long a teacher dialog that holds the roster waits for a key.
  static constexpr int kDefaultHoldingIdleSeconds = 15 * 60;

  Task task = Task::kInteractive;
  std::string file;      // --import's file; --export's, where empty is standard output
  bool replace = false;  // --import ... --replace
  bool dryRun = false;   // --import ... --dry-run
  // --import ... --encoding utf-8|gbk|utf-16; kGuess: found out.
  SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess;
  int idleSeconds = kDefaultIdleSeconds;  // --kiosk ... --idle SECONDS
  bool idleGiven = false;                 // --idle SECONDS, in the kiosk or not
  // -C DIR / --directory DIR, in order: each is entered from the one
  // before, as with git -C, before anything else is done.
  std::vector<std::string> directories;
  // --password-file FILE: the hash file in place of the user's own.
  std::optional<std::string> passwordFile;
  bool guided = false;  // --guided: the interactive program with its hints
};

// What is wrong with a command line: an argument that is no option here, or
// an option that lacks its value.
struct OptionError {
  enum class Kind { kUnknown, kNeedsValue };
  Kind kind = Kind::kUnknown;
  std::string argument;  // as typed
};

// The environment's word for --guided: QINGWU_GUIDED=1.
inline constexpr const char* kGuidedVariable = "QINGWU_GUIDED";

// Reads `argv`. On a wrong command line returns nothing and says why.
std::optional<Options> parseOptions(int argc, char** argv, OptionError* error);

// The short usage of --help, in GBK.
void writeUsage(std::ostream& out);

// "qingwu" and the version of the build.
void writeVersion(std::ostream& out);

}  // namespace qingwu
