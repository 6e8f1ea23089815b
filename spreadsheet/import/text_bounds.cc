#include "spreadsheet/import/text_bounds.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "roster/field_rules.h"
#include "spreadsheet/cells/first_rows.h"
#include "spreadsheet/text/text_charset.h"
#include "spreadsheet/text/text_rows.h"

namespace qingwu {
namespace {

constexpr size_t npos = std::string_view::npos;

// How much of a text's start is looked at for being text at all.
constexpr size_t kTextLookedAt = size_t{1} << 16;

bool endsACell(char c) { return c == ',' || c == '\t' || c == '\n' || c == '\r'; }

// Where the first rows that hold more than blanks and delimiters end, just
// after the line end of the last; npos when `text` has fewer whole such
// lines, or a quote before them (a quoted cell may hold a line end).
size_t endOfTheFirstRows(std::string_view text) {
  size_t lines = 0;
  bool content = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') return npos;
    if (c == '\n') {
      if (content && ++lines == kFirstRows) return at + 1;
      content = false;
    } else if (!endsACell(c) && c != ' ') {
      content = true;
    }
  }
  return npos;
}

}  // namespace

TextBounds::TextBounds(bool utf16, bool mayHaveNoEnd, RefusedStart refused)
    : longestRun_((kLongestField + 1) * (utf16 ? 2 : 1)),
      utf16_(utf16),
      mayHaveNoEnd_(mayHaveNoEnd),
      refused_(std::move(refused)) {}

size_t TextBounds::endIn(std::string_view held, size_t fresh, bool fromTheStart) {
  if (fromTheStart && !utf16_) {
    const size_t refused = refusedStartEnd(held);
    if (refused != npos) return std::min(held.size(), refused);
  }
  return longCellEnd(held, fresh);
}

// Each question is asked once, when the start's bytes for it are there.
size_t TextBounds::refusedStartEnd(std::string_view start) {
  if (!textLooked_ && start.size() >= kTextLookedAt) {
    textLooked_ = true;
    if (!looksLikeText(start)) {
      const size_t firstRows = endOfTheFirstRows(start);
      return firstRows == npos ? kTextLookedAt : firstRows;
    }
  }
  if (rowsLooked_ || !mayHaveNoEnd_) return npos;
  lineEnds_ += static_cast<size_t>(std::count(start.begin() + static_cast<std::ptrdiff_t>(counted_),
                                              start.end(), '\n'));
  counted_ = start.size();
  if (lineEnds_ < kFirstRows) {
    // A first MiB with fewer line ends holds a row longer than any row may
    // be among the first rows (a quoted line end only makes rows longer):
    // refused unless a header came before it (no header is looked for past
    // the first MiB). Said with the long row whole.
    if (start.size() < kTextHeadBytes) return npos;
    rowsLooked_ = true;
    return refused_(start) ? start.size() : npos;
  }
  const size_t firstRows = endOfTheFirstRows(start);
  // As many line ends but not yet as many rows: looked at again as more
  // comes, for the first MiB (a file of empty lines is no list either way).
  if (firstRows == npos && start.find('"') == npos && start.size() < kTextHeadBytes) return npos;
  rowsLooked_ = true;
  if (firstRows == npos) return npos;
  return refused_(start.substr(0, firstRows)) ? firstRows : npos;
}

// Lines are short: only a stretch without a line end longer than a cell
// may be is looked at byte by byte.
size_t TextBounds::longCellEnd(std::string_view held, size_t fresh) {
  const char* const begin = held.data();
  const char* const end = begin + held.size();
  for (const char* at = begin + fresh; at < end;) {
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (lineEnd == nullptr) lineEnd = end;
    if (run_ + static_cast<size_t>(lineEnd - at) > longestRun_) {
      for (const char* p = at; p < lineEnd; ++p) {
        run_ = endsACell(*p) ? 0 : run_ + 1;
        if (run_ > longestRun_) return static_cast<size_t>(p - begin) + 1;
      }
    } else if (lineEnd == end) {
      // The line goes on in the next block: only its last cell counts on.
      const char* cellStart = lineEnd;
      while (cellStart > at && !endsACell(cellStart[-1])) --cellStart;
      run_ = cellStart == at ? run_ + static_cast<size_t>(lineEnd - at)
                             : static_cast<size_t>(lineEnd - cellStart);
    }
    if (lineEnd == end) break;
    run_ = 0;
    at = lineEnd + 1;
  }
  return npos;
}

}  // namespace qingwu
