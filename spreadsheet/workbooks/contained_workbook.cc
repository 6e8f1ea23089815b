#include "spreadsheet/workbooks/contained_workbook.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/file_io.h"
#include "process/contained_child.h"
#include "spreadsheet/workbooks/workbook_formats.h"
#include "spreadsheet/workbooks/workbook_limits.h"

namespace qingwu {
namespace {

// The sheets go down the pipe as frames, numbers in the machine's order
// (both ends are one program):
//   'S' length (uint32) name, hidden (uint8)     a sheet begins
//   'H' column (uint32)                          a hidden column
//   'c' column (uint32) kind (uint8) length (uint32) text
//                                                a cell of the row
//   'r' row (uint32, from 1) hidden (uint8)      the end of a row
//   'e'                                          the end of the workbook
constexpr char kSheet = 'S';
constexpr char kHiddenColumn = 'H';
constexpr char kCell = 'c';
constexpr char kRowEnd = 'r';
constexpr char kEnd = 'e';

// In the child: the frames, written a block at a time. A write that fails
// (the parent stopped reading) ends the child.
class FrameWriter {
 public:
  explicit FrameWriter(int fd) : fd_(fd) {}

  void tag(char tag) { frames_ += tag; }
  void u8(uint8_t value) { frames_ += static_cast<char>(value); }
  void u32(uint32_t value) { frames_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void text(std::string_view text) {
    u32(static_cast<uint32_t>(text.size()));
    frames_ += text;
    if (frames_.size() >= (1 << 16)) send();
  }
  void send() {
    if (!writeAll(fd_, frames_)) ::_exit(kCrashedStatus);
    frames_.clear();
  }

 private:
  int fd_;
  std::string frames_;
};

void sendSheet(const WorkbookSheet& sheet, FrameWriter& out) {
  out.tag(kSheet);
  out.text(sheet.name.substr(0, kLongestCell));
  out.u8(sheet.hidden ? 1 : 0);
  for (uint32_t column : sheet.hiddenColumns) {
    out.tag(kHiddenColumn);
    out.u32(column);
  }
  for (const auto& [row, cells] : sheet.rows) {
    for (const auto& [column, cell] : cells) {
      out.tag(kCell);
      out.u32(column);
      out.u8(static_cast<uint8_t>(cell.kind));
      out.text(std::string_view(cell.text).substr(0, kLongestCell));
    }
    out.tag(kRowEnd);
    out.u32(row + 1);
    out.u8(sheet.hiddenRows.count(row) != 0 ? 1 : 0);
  }
}

class ReadInChild : public ContainedWork {
 public:
  explicit ReadInChild(std::string_view bytes) : reading_(bytes) {}
  bool prepare() override {
    reading_.prepare();
    return true;
  }
  bool run(int fd) override {
    WorkbookSheets sheets;
    try {
      if (!reading_.readSheets(&sheets)) return false;
    } catch (const WorkbookTooComplex&) {
      ::_exit(kOverALimitStatus);
    }
    FrameWriter out(fd);
    for (const WorkbookSheet& sheet : sheets) sendSheet(sheet, out);
    out.tag(kEnd);
    out.send();
    return true;
  }

 private:
  WorkbookReading reading_;
};

// In the parent: frames back to tables, each checked as what it is, bytes
// from a process that may have been taken over: a table's invariants hold
// whatever comes.
class TableReceiver : public ChildOutput {
 public:
  explicit TableReceiver(std::vector<CellTable>* tables) : tables_(tables) {}

  bool take(std::string_view bytes) override {
    pending_ += bytes;
    size_t at = 0;
    for (size_t used; (used = frameAt(std::string_view(pending_).substr(at))) != 0;) at += used;
    pending_.erase(0, at);
    return !broken_;
  }

  bool ended() const { return ended_ && !broken_ && pending_.empty(); }

 private:
  // Takes the frame at the start of `rest`; its length, or 0 when it is
  // not all there yet or is broken.
  size_t frameAt(std::string_view rest) {
    if (rest.empty() || broken_) return 0;
    if (ended_) return fail();
    switch (rest[0]) {
      case kSheet: {
        uint32_t length = 0;
        if (!number(rest, 1, &length)) return 0;
        if (length > kLongestCell) return fail();
        if (rest.size() < 6 + size_t{length}) return 0;
        tables_->emplace_back();
        tables_->back().sheetName = std::string(rest.substr(5, length));
        tables_->back().sheetHidden = rest[5 + length] != 0;
        lastRow_ = 0;
        nextColumn_ = 0;
        return 6 + size_t{length};
      }
      case kHiddenColumn: {
        uint32_t column = 0;
        if (!number(rest, 1, &column)) return 0;
        if (tables_->empty() || column >= kSheetColumns) return fail();
        tables_->back().hideColumn(column);
        return 5;
      }
      case kCell: {
        uint32_t column = 0, length = 0;
        if (!number(rest, 1, &column) || !number(rest, 6, &length)) return 0;
        const auto kind = static_cast<uint8_t>(rest[5]);
        if (tables_->empty() || column >= kSheetColumns || column < nextColumn_ ||
            kind > static_cast<uint8_t>(CellKind::kError) || length > kLongestCell) {
          return fail();
        }
        if (rest.size() < 10 + size_t{length}) return 0;
        tables_->back().addCell(column, rest.substr(10, length), static_cast<CellKind>(kind));
        nextColumn_ = column + 1;
        return 10 + size_t{length};
      }
      case kRowEnd: {
        uint32_t row = 0;
        if (!number(rest, 1, &row) || rest.size() < 6) return 0;
        if (tables_->empty() || row <= lastRow_ || row > kSheetRows) return fail();
        tables_->back().endRow(row, rest[5] != 0);
        lastRow_ = row;
        nextColumn_ = 0;
        return 6;
      }
      case kEnd:
        if (nextColumn_ != 0) return fail();  // a row left open
        ended_ = true;
        return 1;
      default:
        return fail();
    }
  }

  // The number at `at` of `rest`, when it is all there.
  static bool number(std::string_view rest, size_t at, uint32_t* value) {
    if (rest.size() < at + sizeof *value) return false;
    std::memcpy(value, rest.data() + at, sizeof *value);
    return true;
  }

  size_t fail() {
    broken_ = true;
    return 0;
  }

  std::vector<CellTable>* tables_;
  std::string pending_;  // the start of a frame not yet whole
  uint32_t lastRow_ = 0;
  uint32_t nextColumn_ = 0;  // the least column the row's next cell may have
  bool ended_ = false;
  bool broken_ = false;
};

}  // namespace

WorkbookRead readWorkbookContained(std::string_view bytes, std::vector<CellTable>* tables) {
  tables->clear();
  ReadInChild work(bytes);
  TableReceiver receiver(tables);
  const ChildLimits limits{kReaderMemory, kReaderCpuSeconds, 2 * kReaderCpuSeconds, kReaderOutput};
  WorkbookRead read = WorkbookRead::kReaderFailed;
  switch (runContained(work, receiver, limits).end) {
    case ChildEnd::kDone:
      read = receiver.ended() ? WorkbookRead::kRead : WorkbookRead::kReaderFailed;
      break;
    case ChildEnd::kRefused: read = WorkbookRead::kNotAWorkbook; break;
    case ChildEnd::kOverALimit: read = WorkbookRead::kTooLarge; break;
    case ChildEnd::kNotStarted:
    case ChildEnd::kStopped:
    case ChildEnd::kCrashed:
      break;
  }
  if (read != WorkbookRead::kRead) tables->clear();
  return read;
}

}  // namespace qingwu
