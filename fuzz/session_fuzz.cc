// A whole session typed from fuzzed input against a roster in a temporary
// directory: whatever is typed, the program comes to an end, and the roster
// file it leaves loads without a format fault. Built as guided_session_fuzz
// (QINGWU_FUZZ_GUIDED), the session is a guided one: its checked answers,
// forgiving search and hints.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "fuzz/fuzz_roster_path.h"
#include "password/password_source.h"
#include "roster/roster_command.h"
#include "roster/roster_file.h"
#include "roster/saved_form.h"
#include "shell/login_screen.h"

namespace {

const char kSeedRoster[] = "A\t1\tM\t1\t1\n\nB\t2\tF\t2\t2\n\nA\t3\tM\t3\t3\n\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(fuzzRosterPath(), std::ios::trunc) << kSeedRoster;

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  qingwu::Console console(in, out);
  const qingwu::PasswordSource password(std::string("1"), std::nullopt);
  qingwu::RosterFile roster(fuzzRosterPath());
  qingwu::LoginSetting setting;
#ifdef QINGWU_FUZZ_GUIDED
  setting.guided.guidance.on = true;
#endif
  qingwu::runLoginLoop(console, password, roster, setting);

  qingwu::StudentList list;
  qingwu::RosterCommand reader(roster);
  if (!reader.load(list).ok()) std::abort();
  // The run's list, where it was kept rather than read again, holds what the
  // file holds: the fast path against the plain one.
  if (reader.load(roster.records()).ok() &&
      qingwu::SavedForm::of(roster.records()) != qingwu::SavedForm::of(list)) {
    std::abort();
  }
  return 0;
}
