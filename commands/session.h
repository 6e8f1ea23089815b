#pragma once
// One command's roster: a fresh, empty list on the console, with the roster
// file behind it. A teacher-menu pass or a student lookup makes one.

#include <istream>
#include <ostream>

#include "console/console.h"
#include "roster/roster_file.h"
#include "roster/roster_lock.h"
#include "roster/student_list.h"

namespace qingwu {

class Session {
 public:
  // Creates the roster file when it is missing (failed() tells whether that
  // went wrong); the list stays empty.
  // REQUIRES: `roster` outlives the session.
  Session(Console& console, RosterFile& roster);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  StudentList& list() { return list_; }
  Console& console() { return console_; }
  std::istream& in() { return console_.in(); }
  std::ostream& out() { return console_.out(); }

  // Takes the roster for a teacher command, until the session ends. While
  // another session holds it, says so once and waits.
  bool lockRoster();

  // Load the roster file into the list, or write the list to it. A failure
  // is reported on the console and returns false; the dialog then ends at
  // once, and failed() stays true for the shell to decide what follows.
  // REQUIRES for save(): lockRoster() was called.
  [[nodiscard]] bool load();
  bool save();

  // Whether a roster operation of this session has failed (and was said).
  bool failed() const { return failed_; }

 private:
  bool check(const RosterStatus& status);

  Console& console_;
  RosterFile& roster_;
  RosterLock lock_;
  StudentList list_;
  bool failed_ = false;
};

}  // namespace qingwu
