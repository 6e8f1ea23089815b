#include "spreadsheet/import/spreadsheet_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "charset/byte_order_mark.h"
#include "files/anonymous_file.h"
#include "files/file_io.h"
#include "spreadsheet/text/text_rows.h"
#include "spreadsheet/workbooks/workbook_formats.h"

namespace qingwu {
namespace {

constexpr size_t kBlock = 1 << 16;

// Reads the next block of `fd` onto the end of `bytes`: how many bytes came,
// 0 at the end, -1 on an error.
ssize_t readBlock(int fd, std::string* bytes) {
  const size_t have = bytes->size();
  bytes->resize(have + kBlock);
  ssize_t got;
  do {
    got = ::read(fd, bytes->data() + have, kBlock);
  } while (got < 0 && errno == EINTR);
  bytes->resize(have + static_cast<size_t>(std::max<ssize_t>(got, 0)));
  return got;
}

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

void dropAll(std::string* bytes) {
  bytes->clear();
  bytes->shrink_to_fit();
}

// Where a text's bytes are kept while it is read: a kind of input each.
class TextKeeper {
 public:
  virtual ~TextKeeper() = default;
  // Before each read: the held bytes that need not stay in memory go.
  // False on a failed write.
  virtual bool letGo(std::string* held, bool startJudged) = 0;
  // Whether what is read now passes kLargestInput (input that may have no
  // end); nothing is kept of it then.
  virtual bool pastTheBound(std::string* held) = 0;
  // The text ends after `kept` bytes of `held`: where the import reads it.
  // False when that cannot be made.
  virtual bool end(std::string* held, size_t kept, SpreadsheetInput* input) = 0;
  // The bytes read and let go before those held.
  uint64_t passed() const { return passed_; }

 protected:
  uint64_t passed_ = 0;
};

// A regular file's text is read again where it lies: past its first block
// only the block in hand is held.
class InPlace : public TextKeeper {
 public:
  InPlace(int fd, off_t start) : fd_(fd), start_(static_cast<uint64_t>(start)) {}

  bool letGo(std::string* held, bool) override {
    if (held->size() < kBlock) return true;
    passed_ += held->size();
    held->clear();
    return true;
  }
  bool pastTheBound(std::string*) override { return false; }
  bool end(std::string* held, size_t kept, SpreadsheetInput* input) override {
    input->file = UniqueFd(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    input->textStart = start_;
    input->textEnd = start_ + passed_ + kept;
    dropAll(held);
    return input->file.valid();
  }

 private:
  int fd_;
  uint64_t start_;
};

// What came through a pipe, past what its first blocks had to say, is kept
// in a file with no name: read again from there, it costs no memory. Until
// then, and where no such file can be made or grow, it is held in memory.
class Spooled : public TextKeeper {
 public:
  explicit Spooled(bool mayBeSpooled) : mayBeSpooled_(mayBeSpooled) {}

  bool letGo(std::string* held, bool startJudged) override {
    if (mayBeSpooled_ && startJudged && held->size() >= kBlock) {
      mayBeSpooled_ = false;
      spool_ = makeAnonymousFile();
    }
    if (spool_.valid() && held->size() >= kBlock) {
      const size_t size = held->size();
      if (!spool(held)) return false;
      if (spool_.valid()) {
        passed_ += size;
        held->clear();
      } else {
        passed_ = 0;  // the spool could not be written: all is held again
      }
    }
    if (!spool_.valid() && held->size() >= kTextHeadBytes) holdUpToTheBound(held);
    return true;
  }
  bool pastTheBound(std::string* held) override {
    if (passed_ + held->size() <= kLargestInput) return false;
    spool_.reset();
    return true;
  }
  bool end(std::string* held, size_t kept, SpreadsheetInput* input) override {
    held->resize(kept);
    if (!spool_.valid()) return true;
    if (!spool(held)) return false;
    if (!spool_.valid()) return true;  // all of it is held again
    input->file = std::move(spool_);
    input->textStart = 0;
    input->textEnd = passed_ + kept;
    dropAll(held);
    return input->file.valid();
  }

 private:
  // Adds `bytes` to the spool; on a failure to write, puts every byte
  // spooled so far before them in `bytes` and stops spooling.
  bool spool(std::string* bytes) {
    if (writeAll(spool_.get(), *bytes)) {
      spooled_ += bytes->size();
      return true;
    }
    std::string all(spooled_, '\0');
    const ssize_t got = readAt(spool_.get(), all.data(), all.size(), 0);
    spool_.reset();
    if (got != static_cast<ssize_t>(all.size())) return false;
    bytes->insert(0, all);
    spooled_ = 0;
    return true;
  }

  bool mayBeSpooled_;
  UniqueFd spool_;
  uint64_t spooled_ = 0;
};

// A regular file's text held whole.
class Held : public TextKeeper {
 public:
  bool letGo(std::string*, bool) override { return true; }
  bool pastTheBound(std::string*) override { return false; }
  bool end(std::string* held, size_t kept, SpreadsheetInput*) override {
    held->resize(kept);
    return true;
  }
};

// The text's reading, from the bytes held already on, to its end or to
// where `bounds` end it.
bool readText(int fd, TextKeeper& keeper, TextBounds& bounds, bool ended,
              SpreadsheetInput* input) {
  std::string* const held = &input->bytes;
  size_t fresh = 0;  // where the bytes not looked at yet begin
  for (;;) {
    const size_t end = bounds.endIn(*held, fresh, keeper.passed() == 0);
    if (end != std::string_view::npos) return keeper.end(held, end, input);
    if (ended) return keeper.end(held, held->size(), input);
    if (!keeper.letGo(held, bounds.startJudged())) return false;
    fresh = held->size();
    const ssize_t got = readBlock(fd, held);
    if (got < 0) return false;
    ended = got == 0;
    if (keeper.pastTheBound(held)) {
      dropAll(held);
      input->tooLarge = true;
      return true;
    }
  }
}

// A workbook is held whole, up to the bound; past it, nothing is kept. A
// file's size is known: room for it at once, not grown block by block.
bool readWorkbook(int fd, const struct stat* file, bool ended, SpreadsheetInput* input) {
  std::string* const bytes = &input->bytes;
  if (file != nullptr && static_cast<uint64_t>(file->st_size) <= kLargestInput) {
    bytes->reserve(static_cast<size_t>(file->st_size) + kBlock);
  }
  const bool tooLarge = file != nullptr && static_cast<uint64_t>(file->st_size) > kLargestInput;
  while (!ended && !tooLarge && bytes->size() <= kLargestInput) {
    if (file == nullptr && bytes->size() >= kTextHeadBytes) holdUpToTheBound(bytes);
    const ssize_t got = readBlock(fd, bytes);
    if (got < 0) return false;
    ended = got == 0;
  }
  if (tooLarge || bytes->size() > kLargestInput) {
    dropAll(bytes);
    input->tooLarge = true;
  }
  return true;
}

}  // namespace

bool readInput(int fd, SpreadsheetInput* input, const TextRules& rules, TextReading reading,
               size_t piece) {
  std::string* const held = &input->bytes;
  held->clear();
  input->workbook = false;
  input->file.reset();
  input->piece = piece;
  input->tooLarge = false;
  struct stat info;
  const bool regularFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const off_t start = regularFile ? ::lseek(fd, 0, SEEK_CUR) : -1;
  // The first bytes say what the file is.
  bool ended = false;
  while (!ended && held->size() < kWorkbookStart) {
    const ssize_t got = readBlock(fd, held);
    if (got < 0) return false;
    ended = got == 0;
  }
  input->workbook = beginsAsAWorkbook(std::string_view(*held).substr(0, kWorkbookStart));
  if (input->workbook) return readWorkbook(fd, regularFile ? &info : nullptr, ended, input);
  InPlace inPlace(fd, start);
  Spooled spooled(reading == TextReading::kInPieces);
  Held whole;
  TextKeeper& keeper = !regularFile ? static_cast<TextKeeper&>(spooled)
                       : start >= 0 && reading == TextReading::kInPieces ? static_cast<TextKeeper&>(inPlace)
                                                                         : whole;
  if (regularFile && &keeper == &whole) {
    held->reserve(std::min<size_t>(static_cast<size_t>(info.st_size), kLargestInput) + kBlock);
  }
  TextBounds bounds(hasUtf16Mark(*held) || rules.utf16, !regularFile, rules.refused);
  return readText(fd, keeper, bounds, ended, input);
}

}  // namespace qingwu
