/*
 * Writes hints only when guidance is on; the pause reads the same two characters either way.
 */
#include "commands/guidance.h"

#include "commands/answers.h"

namespace qingwu {

void hint(std::ostream& out, const Guidance& guidance, const char* text) {
  if (guidance.on) out << text;
}

void pause(std::istream& in, std::ostream& out, const Guidance& guidance) {
  hint(out, guidance, kPauseHint);
  pause(in);
}

}  // namespace qingwu
