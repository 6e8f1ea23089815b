// A roster-level file that calls into the commands layer above it. It is
// built only by the LayeringIsEnforced test, which expects the link to fail.
#include <sstream>

#include "commands/answers.h"

namespace qingwu {

bool rosterAsksTheUser() {
  std::istringstream typed("1");
  return readChoice(typed).has_value();
}

}  // namespace qingwu
