#pragma once
// One command's dialog over the roster, in one place: the session runs the
// command's roster work (roster/roster_command.h: the lock, the load, the
// saves, as the menu table's RosterWork says) around its dialog, and says
// on the console what the roster work has to say. A dialog only says what it
// did (DialogEnd), and where its changes must reach the file before it goes
// on (saveNow()); it never locks, loads or saves by itself.
//
// Beyond the roster work's table: a change that the user may not make, or
// that the roster cannot take (it cannot be opened for writing), is refused
// before the dialog, and nobody waits for the roster meanwhile; a dialog
// that holds the roster and waits too long for a key ends as at the end of
// the input, and lets the roster go. A dialog left with kLeftAlone writes
// nothing at the end.

#include <functional>
#include <istream>
#include <ostream>

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/roster_command.h"
#include "roster/roster_file.h"
#include "roster/student_list.h"

namespace qingwu {

// What a dialog did with the list.
enum class DialogEnd {
  kKept,       // the list as it ends is what the roster file is to hold
  kLeftAlone,  // the user went back: the file is not to be touched
};

class Session {
 public:
  // How the command stands after its roster operations.
  enum class Outcome {
    kGoingOn,       // nothing went wrong
    kBackToMenu,    // the command ends, and the menu comes back: the user
                    // gave up waiting, or another program changed the roster
    kRosterFailed,  // the roster cannot be used (said): the shell decides
  };

  using Dialog = std::function<DialogEnd(Session&)>;

  // `guidance` is what the dialogs on this session are guided by. The
  // roster's path is resolved for the command here.
  // REQUIRES: `roster` outlives the session. Nothing is opened yet.
  Session(Console& console, RosterFile& roster, Guidance guidance = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Creates the roster file when it is missing (roster_file.h). False when
  // that failed (said).
  bool createRosterIfMissing();

  // Does the roster work of `work` around `dialog` (the table above), then
  // says what its saves have to say after its output. Returns outcome().
  Outcome run(RosterWork work, const Dialog& dialog);

  // The command's records. REQUIRES: loaded, or started from none.
  StudentList& list() { return roster_.records(); }
  Console& console() { return console_; }
  std::istream& in() { return console_.in(); }
  std::ostream& out() { return console_.out(); }
  const Guidance& guidance() const { return guidance_; }

  // For the dialog: the changes so far reach the roster file now, as the
  // work says (a view writes only its due rewrite). False when that failed
  // (said); the dialog then ends at once (stopped()), unless the user may
  // only read the roster (said too).
  bool saveNow();

  // For a kReplaces dialog: the stored records count (they are loaded), or
  // none do. keepStoredRecords() is false when the roster cannot be read.
  [[nodiscard]] bool keepStoredRecords();
  void startFromNoRecords();

  // What the menu says above itself when it comes back after this command:
  // nothing, that the user gave up waiting for the roster, or that a dialog
  // holding the roster waited for a key too long and was ended.
  enum class Notice { kNone, kWaitGivenUp, kIdleReleased };
  Notice notice() const { return notice_; }

  bool stopped() const { return outcome_ != Outcome::kGoingOn; }
  Outcome outcome() const { return outcome_; }

 private:
  // Takes the roster as the work says. While another session holds it,
  // says so once and waits; at a terminal Enter gives the wait up.
  bool begin(RosterWork work);
  // Said before the first question instead of after the typing.
  void refuseTheChange();
  bool load();
  void sayNotices();
  bool check(const RosterStatus& status);

  Console& console_;
  RosterFile& roster_;
  Guidance guidance_;
  RosterCommand command_;
  Outcome outcome_ = Outcome::kGoingOn;
  Notice notice_ = Notice::kNone;
};

}  // namespace qingwu
