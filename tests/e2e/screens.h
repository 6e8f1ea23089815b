#pragma once
// The program's screens as the tests expect them, in GBK, built from how
// each line is made (so many tabs, blanks and signs) rather than copied.

#include <string>

namespace qingwu::test {

std::string repeat(const std::string& text, int times);

inline const std::string kClear = "\x1b[H\x1b[2J";

// A login screen: the cleared screen, the banner and the choice prompt.
std::string loginScreen();

// A teacher-menu pass up to its command: cleared screen, the twelve menu
// lines, and the clearing that follows the typed choice.
std::string menuPass();

// The login screen, the password prompt and the first menu pass.
std::string teacherLogin();

// The last login screen and the words of login choice 0.
std::string quitByZero();

}  // namespace qingwu::test
