#pragma once
// One command's roster: a fresh, empty list on the console, with the roster
// file behind it. A teacher-menu pass or a student lookup makes one.

#include <istream>
#include <ostream>

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/roster_file.h"
#include "roster/roster_lock.h"
#include "roster/student_list.h"

namespace qingwu {

class Session {
 public:
  // How the command stands after its roster operations.
  enum class Outcome {
    kGoingOn,       // nothing went wrong
    kBackToMenu,    // the command ends, and the menu comes back: the user
                    // gave up waiting, or another program changed the roster
    kRosterFailed,  // the roster cannot be used (said): the shell decides
  };

  // Creates the roster file when it is missing (stopped() tells whether that
  // went wrong); the list stays empty.
  // `guidance` is what the dialogs on this session are guided by.
  // REQUIRES: `roster` outlives the session.
  Session(Console& console, RosterFile& roster, Guidance guidance = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  StudentList& list() { return list_; }
  Console& console() { return console_; }
  std::istream& in() { return console_.in(); }
  std::ostream& out() { return console_.out(); }
  const Guidance& guidance() const { return guidance_; }

  // Takes the roster for a teacher command, until the session ends. While
  // another session holds it, says so once and waits; at a terminal Enter
  // gives the wait up.
  bool lockRoster();

  // Whether the locked roster can be saved at all (replaced or rewritten).
  bool rosterWritable() const;

  // Load the roster file into the list, or write the list to it. Whatever
  // goes wrong is said on the console and returns false; the dialog then
  // ends at once (stopped()), and outcome() tells the shell what follows.
  // REQUIRES for save(): lockRoster() was called.
  [[nodiscard]] bool load();
  bool save();

  bool stopped() const { return outcome_ != Outcome::kGoingOn; }
  Outcome outcome() const { return outcome_; }

  // The end of the command: what its saves have to say after its output.
  void finish();

 private:
  bool check(const RosterStatus& status);

  Console& console_;
  RosterFile& roster_;
  Guidance guidance_;
  RosterLock lock_;
  StudentList list_;
  Outcome outcome_ = Outcome::kGoingOn;
};

}  // namespace qingwu
