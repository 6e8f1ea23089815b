/*
 * Appends a descriptor's bytes to one string, block by block, and stops early once a bound is
 * passed. The first eight bytes, or fewer if the input ends before, settle the kind of file once,
 * and with it the bound: a workbook's is its size, a text's a running count carried from block to
 * block. Passing a bound still returns true, with the rest left unread; only a failed read gives
 * false.
 */
#include "spreadsheet/spreadsheet_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include "roster/roster_format.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {
namespace {

constexpr size_t kBlock = 1 << 16;
constexpr size_t kLargestWorkbook = size_t{256} << 20;

bool endsACell(char c) { return c == ',' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

SpreadsheetKind spreadsheetKindOf(std::string_view bytes) {
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return SpreadsheetKind::kZip;
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    return SpreadsheetKind::kXls;
  }
  return SpreadsheetKind::kText;
}

bool readSpreadsheetInput(int fd, SpreadsheetInput* input) {
  std::string* const bytes = &input->bytes;
  bytes->clear();
  input->kind = SpreadsheetKind::kText;
  // A file's size is known: room for it at once, not grown block by block.
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // The spare block is the room that the loop adds before its last read, the one that finds the
    // end, so the string need not move.
    bytes->reserve(std::min<size_t>(static_cast<size_t>(info.st_size), kLargestWorkbook) + kBlock);
  }
  // A UTF-16 character takes two bytes, so its cells may too.
  size_t longestRun = kLongestField + 1;
  size_t run = 0;
  bool decided = false;
  bool workbook = false;
  for (;;) {
    const size_t have = bytes->size();
    bytes->resize(have + kBlock);
    const ssize_t got = ::read(fd, bytes->data() + have, kBlock);
    if (got < 0 && errno == EINTR) {
      bytes->resize(have);
      continue;
    }
    bytes->resize(have + static_cast<size_t>(got > 0 ? got : 0));
    if (got < 0) return false;
    // A pipe may give fewer than eight bytes at once, so the longest signature is waited for; at
    // the end, whatever came must do.
    if (!decided && (bytes->size() >= 8 || got == 0)) {
      decided = true;
      input->kind = spreadsheetKindOf(*bytes);
      workbook = input->kind != SpreadsheetKind::kText;
      if (hasUtf16Mark(*bytes)) {
        longestRun *= 2;
      }
    }
    if (got == 0) return true;
    if (workbook) {
      // The input may pass the limit by up to one block.
      if (bytes->size() > kLargestWorkbook) return true;
      continue;
    }
    // Lines are short: only a stretch without a line end longer than a
    // cell may be is looked at byte by byte.
    const char* const begin = bytes->data();
    const char* const end = begin + bytes->size();
    // Earlier blocks are already counted in `run`.
    for (const char* at = begin + have; at < end;) {
      const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      if (lineEnd == nullptr) lineEnd = end;
      if (run + static_cast<size_t>(lineEnd - at) > longestRun) {
        for (const char* p = at; p < lineEnd; ++p) {
          run = endsACell(*p) ? 0 : run + 1;
          if (run > longestRun) {
            bytes->resize(static_cast<size_t>(p - begin) + 1);
            return true;
          }
        }
      } else {
        run += static_cast<size_t>(lineEnd - at);
      }
      if (lineEnd == end) break;
      run = 0;
      at = lineEnd + 1;
    }
  }
}

}  // namespace qingwu
