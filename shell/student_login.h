#pragma once

#include <string>

#include "console/console.h"

namespace qingwu {

// A student types a number and a name and sees the matching record.
void studentLogin(Console& console, const std::string& rosterPath);

}  // namespace qingwu
