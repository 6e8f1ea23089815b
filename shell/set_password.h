#pragma once
// `qingwu --set-password`: the teacher's new password, typed twice without
// echo, becomes a stored hash.

#include <string>

#include "console/console.h"
#include "password/password_file.h"

namespace qingwu {

// Returns the exit status: 0 when the hash was stored, 1 otherwise. A file
// that --password-file named (a classroom terminal's, which the teacher
// sets at the administrator's terminal) is named in the first prompt, as
// `shownPath` (GBK): whoever types knows where the password goes.
int setPassword(Console& console, const PasswordFile& file, const std::string& shownPath);

}  // namespace qingwu
