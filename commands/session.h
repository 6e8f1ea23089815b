#pragma once
// One command's work on the roster, in one place: the session takes the
// lock, loads the list, runs the command's dialog over it and saves what the
// dialog kept. A dialog only says what it did (DialogEnd), and where its
// changes must reach the file before it goes on (keep()); it never locks,
// loads or saves by itself.
//
//   work         lock held                   loaded   written
//   kViews       to load, and to write a     before   after the dialog, only where the
//                due rewrite                          file was not in the saved form
//                                                     and has not changed meanwhile
//   kSaves       the whole command           before   at keep() and at the end
//   kChanges     the whole command           before   at keep() and at the end; a
//                                                     roster that cannot be saved is
//                                                     refused before the dialog
//   kReplaces    as kChanges                 when the dialog keeps the stored
//                                            records (keepStoredRecords())
//   kLooksUp     never (a reader's record    before   never
//                lock while it reads)
//
// A user who may not write the roster (RosterFile::mayWrite) takes no lock:
// a view or a save loads as kLooksUp does; a view is never rewritten, a save
// is refused where it would have to write; a change is refused before the
// dialog.
//
// A dialog left with kLeftAlone writes nothing at the end. A save of a list
// that has not changed since the last save of the same command is not made
// again.

#include <functional>
#include <istream>
#include <ostream>

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/roster_file.h"
#include "roster/roster_lock.h"
#include "roster/student_list.h"

namespace qingwu {

enum class RosterWork { kViews, kSaves, kChanges, kReplaces, kLooksUp };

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

  // `guidance` is what the dialogs on this session are guided by.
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
  // (said); the dialog then ends at once (stopped()).
  bool keep();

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
  // Takes the roster's lock. While another session holds it, says so once
  // and waits; at a terminal Enter gives the wait up.
  bool lockRoster();
  bool load();
  bool save();
  // A view's rewrite into the saved form, where it is due and the file is
  // still the one that was loaded.
  void writeDueRewrite();
  void finish();
  bool check(const RosterStatus& status);

  Console& console_;
  RosterFile& roster_;
  Guidance guidance_;
  RosterWork work_ = RosterWork::kViews;
  RosterLock lock_;
  // What the load found, for a view's rewrite.
  LoadedFrom loaded_;
  // The list's generation at the command's last save, so none is made twice.
  bool saved_ = false;
  uint64_t savedGeneration_ = 0;
  Outcome outcome_ = Outcome::kGoingOn;
  bool readOnly_ = false;  // this user may not write the roster
  // Where the roster's path led at the start of the command: resolved once.
  FileLocation location_;
  bool located_ = false;
  Notice notice_ = Notice::kNone;
};

}  // namespace qingwu
