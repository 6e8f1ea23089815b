#pragma once
// A student's own record, looked up by number and name: the student
// login's one dialog.

#include <optional>
#include <string>

#include "commands/session.h"

namespace qingwu {

// The student's own record: the first record whose name equals `name` and
// whose number equals `numberText` by leadingDigits(), shown alone on a
// cleared screen, or a not-found message; then a pause. A text that was not
// typed matches no record. Never writes the roster file.
DialogEnd showOwnRecord(Session& session, const std::optional<std::string>& name,
                        const std::optional<std::string>& numberText);

}  // namespace qingwu
