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

// The menu as it waits for the choice.
std::string menuScreen();

// The login screen, the password prompt and the first menu pass.
std::string teacherLogin();

// The last login screen and the words of login choice 0.
std::string quitByZero();

// `text` left-aligned in `width` bytes; a longer text is kept whole.
std::string padded(const std::string& text, int width);

// A record row: the five fields in 8, 15, 8, 10 and 10 bytes, and a line end.
std::string recordRow(const std::string& name, int number, const std::string& sex,
                      int dorm, int birth);

// The roster table's header line and a numbered row of it.
std::string tableHeader();
std::string numberedRow(int number, const std::string& row);

// The search results' header line: the headings in the row's widths.
std::string searchHeader();

// The five prompts of the record entry, written back to back.
std::string entryPrompts();

// The line a session shows while it waits for the holder of the roster in
// `directory`, as that holder's lock-file line names it: who, the terminal
// when it has one, and since when (the clock of today, or the date too).
std::string waitLineFor(const std::string& directory, bool canGiveUp = false);

inline const std::string kHyphens64 = std::string(64, '-') + "\n";
inline const std::string kSeparator55 = std::string(55, '-') + "\n";

}  // namespace qingwu::test
