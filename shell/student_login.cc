/*
 * Takes a student's number and name, then looks up the matching record in one session on the
 * roster.
 */
#include "shell/student_login.h"

#include "commands/answers.h"
#include "commands/own_record.h"
#include "commands/session.h"

namespace qingwu {

bool studentLogin(Console& console, RosterFile& roster, const Guidance& guidance) {
  console.out() << "\n\n请输入学号：";
  std::optional<std::string> numberText = readWord(console.in());
  console.out() << "请输入名字：";
  std::optional<std::string> name = readWord(console.in());
  // Both answers are read before the session exists, so its run covers no typing.
  Session session(console, roster, guidance);
  session.run(RosterWork::kLooksUp,
              [&](Session& s) { return showOwnRecord(s, name, numberText); });
  return session.outcome() != Session::Outcome::kRosterFailed;
}

}  // namespace qingwu
