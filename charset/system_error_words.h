#pragma once
// What the program says, in GBK, for the errno value of a system call that
// failed: its own words for the errors a user meets with files and
// directories, in whatever language the machine is set to; for any other
// the system's text beside its number, so that it can still be looked up.

#include <string>

namespace qingwu {

// "没有权限" for EACCES, "磁盘已满" for ENOSPC, ...; for a value the program
// has no words for, strerror's text in the locale's encoding turned into
// GBK, then "（错误码 N）".
std::string systemErrorWords(int error);

// The same for a directory the program was to enter: "没有这个目录" where
// there is none.
std::string directoryErrorWords(int error);

}  // namespace qingwu
