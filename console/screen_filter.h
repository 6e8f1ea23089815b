#pragma once
// What a terminal is shown of the program's output: nothing that it cannot
// show in its columns, nothing that it would take as a command.
//  - Blanks (spaces and tabs) just before a line end are left out, so that
//    a line never runs past the terminal's width on invisible padding.
//  - A control byte (0x00 to 0x1F but tab and line end, and 0x7F) is shown
//    as '?', as ls does: a name in the roster cannot retitle the window or
//    erase the lines of a table. Program's own escape sequences are written
//    past the filter.
// The filter works on GBK bytes: no byte of a two-byte character is a blank
// or a control byte, so it never cuts a character.

#include <string>
#include <string_view>

namespace qingwu {

class ScreenFilter {
 public:
  // Appends what is to be shown of `bytes` to `out`. Blanks at the end are
  // held back until it is known whether a line end follows them.
  void filter(std::string_view bytes, std::string& out);
  // Gives up the blanks held back: the output is to be visible now.
  void release(std::string& out);

 private:
  std::string blanks_;
};

}  // namespace qingwu
