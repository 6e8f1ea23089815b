#include "spreadsheet/import/spreadsheet_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

#include <cerrno>
#include <cstring>

#include "files/anonymous_file.h"
#include "files/file_io.h"
#include "roster/roster_format.h"
#include "spreadsheet/cells/first_rows.h"
#include "spreadsheet/workbooks/workbook_formats.h"
#include "spreadsheet/import/roster_import.h"
#include "spreadsheet/text/text_charset.h"
#include "spreadsheet/text/text_rows.h"

namespace qingwu {
namespace {

constexpr size_t kBlock = 1 << 16;
constexpr size_t kLargestWorkbook = static_cast<size_t>(kLargestInput);

bool endsACell(char c) { return c == ',' || c == '\t' || c == '\n' || c == '\r'; }

// Where the tenth line that holds more than blanks and delimiters ends,
// just after its line end; npos when `text` has fewer whole such lines, or
// a quote before them (a quoted cell may hold a line end).
size_t endOfTheTenthLine(std::string_view text) {
  size_t lines = 0;
  bool content = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') return std::string_view::npos;
    if (c == '\n') {
      if (content && ++lines == kFirstRows) return at + 1;
      content = false;
    } else if (!endsACell(c) && c != ' ') {
      content = true;
    }
  }
  return std::string_view::npos;
}

// Whether the text that begins with `bytes` is refused whatever follows:
// it is no text at all, or, for input that may have no end (a pipe, a
// device), its first ten rows hold no header and are not all records (the
// import keeps nothing from a file with a bad row; a file is read to its
// end, so that every bad row is counted). Each is looked at once, when its
// bytes are there.
struct Looked {
  bool text = false;
  bool tenRows = false;
  size_t lineEnds = 0;  // counted in the bytes before `counted`
  size_t counted = 0;
  // Where the text ends once it is refused: what was read says why.
  size_t refusedEnd = 0;
};

bool refusedWhateverFollows(const std::string& bytes, SpreadsheetText::Encoding encoding,
                            bool mayHaveNoEnd, Looked* looked) {
  if (hasUtf16Mark(bytes) || encoding == SpreadsheetText::Encoding::kUtf16) return false;
  if (!looked->text && bytes.size() >= kBlock) {
    looked->text = true;
    if (!looksLikeText(bytes)) {
      const size_t tenRows = endOfTheTenthLine(bytes);
      looked->refusedEnd = tenRows == std::string_view::npos ? kBlock : tenRows;
      return true;
    }
  }
  if (looked->tenRows || !mayHaveNoEnd) return false;
  looked->lineEnds += static_cast<size_t>(
      std::count(bytes.begin() + static_cast<std::ptrdiff_t>(looked->counted), bytes.end(), '\n'));
  looked->counted = bytes.size();
  if (looked->lineEnds < kFirstRows) {
    // A first MiB with fewer than ten line ends holds a row longer than any
    // row may be among the first ten (a quoted line end only makes rows
    // longer): refused unless a header came before it (no header is looked
    // for past the first MiB).
    if (bytes.size() < kTextHeadBytes) return false;
    looked->tenRows = true;
    looked->refusedEnd = bytes.size();  // the long row whole
    ImportedRecords probe;
    return importRecords(bytes, &probe, encoding) && !probe.headerFound && probe.badRowCount > 0;
  }
  const size_t tenRows = endOfTheTenthLine(bytes);
  // Ten line ends but not yet ten rows: looked at again as more comes, for
  // the first MiB (a file of empty lines is no list either way).
  if (tenRows == std::string_view::npos && bytes.find('"') == std::string::npos &&
      bytes.size() < kTextHeadBytes) {
    return false;
  }
  looked->tenRows = true;
  if (tenRows == std::string_view::npos) return false;
  looked->refusedEnd = tenRows;
  ImportedRecords probe;
  return importRecords(std::string_view(bytes).substr(0, tenRows), &probe, encoding) &&
         !probe.headerFound && probe.badRowCount > 0;
}

}  // namespace

namespace {

// What came through a pipe, past what its first blocks had to say, is kept
// in a file with no name: read again from there, it costs no memory.
class Spool {
 public:
  bool active() const { return file_.valid(); }
  bool start() {
    file_ = makeAnonymousFile();
    return file_.valid();
  }
  // Adds `bytes`; on a failure to write, puts every byte kept so far
  // before them in `bytes` and stops.
  bool add(std::string* bytes) {
    if (writeAll(file_.get(), *bytes)) {
      kept_ += bytes->size();
      return true;
    }
    std::string all(kept_, '\0');
    const ssize_t got = readAt(file_.get(), all.data(), all.size(), 0);
    file_.reset();
    if (got != static_cast<ssize_t>(all.size())) return false;
    bytes->insert(0, all);
    kept_ = 0;
    return true;
  }
  UniqueFd take() { return std::move(file_); }

 private:
  UniqueFd file_;
  uint64_t kept_ = 0;
};

// Input kept in memory that may go on to the bound gets its room at once:
// grown by doubling, a copy would be held beside the old bytes, half as
// much again. The pages are the system's until they are written.
void holdUpToTheBound(std::string* bytes) {
  const size_t room = static_cast<size_t>(kLargestInput) + kBlock;
  if (bytes->capacity() >= room) return;
  try {
    bytes->reserve(room);
  } catch (const std::bad_alloc&) {
    // Under a limit of the address space: grown as it comes, then.
  }
}

}  // namespace

bool readSpreadsheetInput(int fd, SpreadsheetInput* input, SpreadsheetText::Encoding encoding,
                          TextReading reading, size_t piece) {
  std::string* const bytes = &input->bytes;
  bytes->clear();
  input->workbook = false;
  input->file.reset();
  input->piece = piece;
  input->tooLarge = false;
  struct stat info;
  const bool regularFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const off_t start = regularFile ? ::lseek(fd, 0, SEEK_CUR) : -1;
  // A regular file's text is read again where it lies: past its first
  // block only what the block in hand says is looked at. A pipe's goes to
  // a spool once its first blocks have said what they can.
  const bool inPieces = regularFile && start >= 0 && reading == TextReading::kInPieces;
  bool mayBeSpooled = !regularFile && reading == TextReading::kInPieces;
  Spool spool;
  uint64_t passed = 0;  // the bytes read and let go before those in `bytes`
  // A UTF-16 character takes two bytes, so its cells may too.
  size_t longestRun = kLongestField + 1;
  size_t run = 0;
  bool decided = false;
  bool workbook = false;
  bool utf16 = false;
  Looked looked;
  // Where the text ends: the bytes read, or fewer.
  const auto textEnds = [&](size_t inBytes) {
    if (workbook) return true;
    if (spool.active()) {
      bytes->resize(inBytes);
      if (!spool.add(bytes)) return false;
      if (!spool.active()) return true;  // all of it is in `bytes` again
      input->file = spool.take();
      input->textStart = 0;
    } else if (inPieces) {
      input->file = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
      input->textStart = static_cast<uint64_t>(start);
    } else {
      return true;
    }
    input->textEnd = input->textStart + passed + inBytes;
    bytes->clear();
    bytes->shrink_to_fit();
    return input->file.valid();
  };
  for (;;) {
    // Whether a pipe can say no more of being refused (refusedWhateverFollows).
    const bool saidAll = utf16 || (looked.text && looked.tenRows);
    if (mayBeSpooled && !workbook && decided && bytes->size() >= kBlock && saidAll) {
      mayBeSpooled = false;
      spool.start();
    }
    if ((inPieces || spool.active()) && !workbook && bytes->size() >= kBlock) {
      const size_t size = bytes->size();
      if (spool.active() && !spool.add(bytes)) return false;
      if (inPieces || spool.active()) {
        passed += size;
        bytes->clear();
      } else {
        passed = 0;  // the spool could not be written: all is in `bytes` again
      }
    }
    const size_t have = bytes->size();
    if (!regularFile && !spool.active() && have >= kTextHeadBytes) holdUpToTheBound(bytes);
    bytes->resize(have + kBlock);
    const ssize_t got = ::read(fd, bytes->data() + have, kBlock);
    if (got < 0 && errno == EINTR) {
      bytes->resize(have);
      continue;
    }
    bytes->resize(have + static_cast<size_t>(got > 0 ? got : 0));
    if (got < 0) return false;
    if (!decided && (bytes->size() >= kWorkbookStart || got == 0)) {
      decided = true;
      input->workbook = beginsAsAWorkbook(std::string_view(*bytes).substr(0, kWorkbookStart));
      workbook = input->workbook;
      // A file's size is known: room for it at once, not grown block by block.
      if (regularFile && (workbook || !inPieces)) {
        bytes->reserve(std::min<size_t>(static_cast<size_t>(info.st_size), kLargestWorkbook) + kBlock);
      }
      utf16 = hasUtf16Mark(*bytes) || encoding == SpreadsheetText::Encoding::kUtf16;
      if (utf16) longestRun *= 2;
    }
    if (got == 0) return textEnds(bytes->size());
    // What may have no end stops at the bound, in a spool or in memory.
    if (!regularFile && passed + bytes->size() > kLargestInput) {
      spool.take();
      bytes->clear();
      bytes->shrink_to_fit();
      input->tooLarge = true;
      return true;
    }
    if (workbook) {
      if (bytes->size() > kLargestWorkbook) return true;
      continue;
    }
    // Random bytes, or `yes`, end as soon as they are known to be refused.
    // (Only the first blocks are looked at for that, which are still held
    // whole until they have said all they can.)
    if (passed == 0 && refusedWhateverFollows(*bytes, encoding, !regularFile, &looked)) {
      return textEnds(std::min(bytes->size(), looked.refusedEnd));
    }
    // Lines are short: only a stretch without a line end longer than a
    // cell may be is looked at byte by byte.
    const char* const begin = bytes->data();
    const char* const end = begin + bytes->size();
    for (const char* at = begin + have; at < end;) {
      const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      if (lineEnd == nullptr) lineEnd = end;
      if (run + static_cast<size_t>(lineEnd - at) > longestRun) {
        for (const char* p = at; p < lineEnd; ++p) {
          run = endsACell(*p) ? 0 : run + 1;
          if (run > longestRun) {
            const size_t kept = static_cast<size_t>(p - begin) + 1;
            bytes->resize(kept);
            return textEnds(kept);
          }
        }
      } else if (lineEnd == end) {
        // The line goes on in the next block: only its last cell counts on.
        const char* cellStart = lineEnd;
        while (cellStart > at && !endsACell(cellStart[-1])) --cellStart;
        run = cellStart == at ? run + static_cast<size_t>(lineEnd - at)
                              : static_cast<size_t>(lineEnd - cellStart);
      }
      if (lineEnd == end) break;
      run = 0;
      at = lineEnd + 1;
    }
  }
}

}  // namespace qingwu
