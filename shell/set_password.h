#pragma once
// `qingwu --set-password`: the teacher's new password, typed twice without
// echo, becomes a stored hash.

#include "console/console.h"
#include "shell/password_file.h"

namespace qingwu {

// Returns the exit status: 0 when the hash was stored, 1 otherwise.
int setPassword(Console& console, const PasswordFile& file);

}  // namespace qingwu
