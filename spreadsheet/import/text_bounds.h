#pragma once
// Where the reading of a text file ends, looked at as its bytes come: the
// input stage's one scanner of bounds (spreadsheet_input.h). The reading
// ends
//  - after the first byte of a cell longer than any field may be
//    (kLongestField bytes; twice that in UTF-16): the rest is never looked
//    at, and that row is the import's bad row;
//  - where its start is refused whatever follows: its first 64 KiB are no
//    text (it ends after its first rows, first_rows.h, or at 64 KiB); or,
//    from input that may have no end (a pipe, a device), its first rows,
//    or a first MiB in which they do not end, are what the import refuses
//    whatever follows. That is the import's question, which the scanner
//    asks once and does not answer itself.
// A UTF-16 text's start is not looked at: its cells alone bound it.

#include <cstddef>
#include <functional>
#include <string_view>

namespace qingwu {

// Whether a text that begins with `start` is refused whatever follows.
using RefusedStart = std::function<bool(std::string_view start)>;

class TextBounds {
 public:
  // `mayHaveNoEnd`: the text comes from a pipe or a device, whose first
  // rows `refused` is asked of.
  TextBounds(bool utf16, bool mayHaveNoEnd, RefusedStart refused);

  // Where the text ends in `held`, the bytes read so far from the last that
  // were let go on; those from `fresh` on have not been looked at yet. Its
  // start is looked at only while `held` begins with the text's first byte
  // (`fromTheStart`). npos: read on.
  size_t endIn(std::string_view held, size_t fresh, bool fromTheStart);

  // Whether the start has said all it can: from here on what is held of it
  // may go.
  bool startJudged() const { return utf16_ || (textLooked_ && rowsLooked_); }

 private:
  size_t refusedStartEnd(std::string_view start);
  size_t longCellEnd(std::string_view held, size_t fresh);

  size_t longestRun_;        // the most bytes a cell may take
  size_t run_ = 0;           // of the cell being read
  bool utf16_;
  bool mayHaveNoEnd_;
  RefusedStart refused_;
  bool textLooked_ = false;  // whether its first 64 KiB are text was asked
  bool rowsLooked_ = false;  // its first rows were judged
  size_t lineEnds_ = 0;      // counted in its first `counted_` bytes
  size_t counted_ = 0;
};

}  // namespace qingwu
