// A text file read a piece at a time: whatever the pieces' edges cut (a
// character of UTF-8, GBK or UTF-16, a byte-order mark, a quoted cell's
// line end), and wherever the byte that decides the character set lies,
// the import is the one of the whole file.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "charset/charset_converter.h"
#include "roster/saved_form.h"
#include "spreadsheet/import/roster_import.h"
#include "spreadsheet/import/spreadsheet_input.h"
#include "spreadsheet/text/byte_source.h"
#include "spreadsheet/text/csv_rows.h"
#include "spreadsheet/text/text_pieces.h"
#include "spreadsheet/text/text_rows.h"

namespace qingwu {
namespace {

std::string utf8(const std::string& gbk) { return CharsetConverter("UTF-8", "GBK").convertAll(gbk); }
std::string utf16(const std::string& gbk, const char* order) {
  return CharsetConverter(order, "GBK").convertAll(gbk);
}

const std::string kHeader = "姓名,学号,性别,宿舍号,出生日期\n";
const std::string kRows = "张三,12,男,3,20050917\n李四,7,女,2,20000101\n";
const std::string kSaved = "张三\t12\t男\t3\t20050917\n\n李四\t7\t女\t2\t20000101\n\n";
const std::string kGood = kSaved + "#0/0/1";

// What an import found, as one text: records, bad rows, the outcome.
std::string outcomeOf(const ImportedRecords& imported) {
  std::string outcome = SavedForm::of(imported.records);
  for (const BadRow& bad : imported.badRows) outcome += "|" + std::to_string(bad.row) + ":" + bad.reason;
  return outcome + "#" + std::to_string(imported.badRowCount) + "/" +
         std::to_string(static_cast<int>(imported.unreadable)) + "/" +
         std::to_string(imported.headerFound);
}

std::string wholeImport(const std::string& file) {
  ImportedRecords imported;
  EXPECT_TRUE(importRecords(std::string_view(file), &imported));
  return outcomeOf(imported);
}

std::string importInPieces(const std::string& file, size_t piece) {
  ImportedRecords imported;
  EXPECT_TRUE(importText(file, &imported, TextRows::kRowsAtATime, piece));
  return outcomeOf(imported);
}

// The file as the program reads a regular file: from a descriptor, each
// piece read where it lies.
std::string importFromAFile(const std::string& file, size_t piece,
                            TextReading reading = TextReading::kInPieces) {
  const int fd = ::memfd_create("list", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  ::lseek(fd, 0, SEEK_SET);
  SpreadsheetInput input;
  EXPECT_TRUE(readSpreadsheetInput(fd, &input, SpreadsheetText::Encoding::kGuess, reading, piece));
  ::close(fd);
  EXPECT_EQ(input.file.valid(), reading == TextReading::kInPieces);
  ImportedRecords imported;
  EXPECT_TRUE(importRecords(input, &imported));
  return outcomeOf(imported);
}

struct PiecesCase {
  const char* name;
  std::string file;
  std::string outcome;  // what the import must find (outcomeOf)
};

std::ostream& operator<<(std::ostream& out, const PiecesCase& c) { return out << c.name; }

class Pieces : public testing::TestWithParam<PiecesCase> {};

// Every piece size from one byte up cuts the file at every place.
TEST_P(Pieces, EveryCutReadsAsTheWholeFile) {
  const PiecesCase& c = GetParam();
  const std::string whole = wholeImport(c.file);
  EXPECT_EQ(whole, c.outcome) << "the whole file's own import";
  for (size_t piece : {1, 2, 3, 4, 5, 7, 64}) {
    EXPECT_EQ(importInPieces(c.file, piece), whole) << "pieces of " << piece;
    EXPECT_EQ(importFromAFile(c.file, piece), whole) << "a file read " << piece << " at a time";
  }
  EXPECT_EQ(importFromAFile(c.file, kTextPiece, TextReading::kWhole), whole);
}

INSTANTIATE_TEST_SUITE_P(
    TextFiles, Pieces,
    testing::Values(
        PiecesCase{"Utf8", utf8(kHeader + kRows), kGood},
        PiecesCase{"Utf8WithItsMark", "\xEF\xBB\xBF" + utf8(kHeader + kRows), kGood},
        // A mark left in would keep the quote from starting the cell.
        PiecesCase{"Utf8WithItsMarkBeforeAQuote",
                   "\xEF\xBB\xBF" + utf8("\"姓名\",学号,性别,宿舍号,出生日期\n" + kRows), kGood},
        PiecesCase{"Gbk", kHeader + kRows, kGood},
        PiecesCase{"Utf16LittleEndian", "\xFF\xFE" + utf16(kHeader + kRows, "UTF-16LE"), kGood},
        PiecesCase{"Utf16BigEndianWithCrLf",
                   "\xFE\xFF" + utf16(kHeader + "张三,12,男,3,20050917\r\n李四,7,女,2,20000101\r\n",
                                       "UTF-16BE"),
                   kGood},
        // A character beyond the plane: two UTF-16 units, four UTF-8 bytes.
        PiecesCase{"Utf16WithASurrogatePair",
                   "\xFF\xFE" + utf16(kHeader + kRows, "UTF-16LE") + std::string("\x3D\xD8\x00\xDE", 4) +
                       utf16(",1,男,1,1\n", "UTF-16LE"),
                   kSaved + "|4:姓名「?」含有 GBK 中没有的字符#1/0/1"},
        PiecesCase{"AQuotedCellWithALineEnd",
                   utf8(kHeader + "\"张\n三\",12,男,3,20050917\n\"李四\",\"7\",女,2,20000101\n"),
                   "李四\t7\t女\t2\t20000101\n\n|2:姓名「张\\n三」含有换行#1/0/1"},
        // An ASCII title row: the first pieces say nothing of the
        // character set; the GBK header after them does.
        PiecesCase{"AnAsciiStartThenGbk", "class 1 list\n" + kHeader + kRows, kGood},
        PiecesCase{"AnAsciiStartThenUtf8", "class 1 list\n" + utf8(kHeader + kRows), kGood}),
    [](const testing::TestParamInfo<PiecesCase>& info) { return info.param.name; });

// A quoted cell's line end is no row's end wherever a piece ends: the
// name with its line end is the cell, and the row is bad for it.
TEST(Pieces, AQuotedLineEndStaysInItsCell) {
  const std::string file = utf8(kHeader + "\"张\n三\",12,男,3,20050917\n");
  for (size_t piece : {1, 3, 5, 8}) {
    ImportedRecords imported;
    ASSERT_TRUE(importText(file, &imported, TextRows::kRowsAtATime, piece));
    ASSERT_EQ(imported.badRows.size(), 1u) << piece;
    EXPECT_EQ(imported.badRows[0].row, 2u);
    EXPECT_NE(imported.badRows[0].reason.find("张\\n三"), std::string::npos) << imported.badRows[0].reason;
  }
}

// The CSV reader alone: lines split at once and lines given to libcsv meet
// at every edge of the text it holds.
TEST(Pieces, TheCsvReaderTellsTheSameCellsWhateverItHolds) {
  const std::string text = "a,b\r\n\"c\nd\",e\n\n ,f , \"g\"\"h\"\r\r\nlast,one";
  CellTable whole;
  ASSERT_TRUE(readCsv(text, ',', &whole));
  for (size_t lookAhead : {1, 2, 3, 6}) {
    for (CsvReading reading : {CsvReading::kPlainLinesSplitAtOnce, CsvReading::kAllThroughLibcsv}) {
      BytesSource bytes(text, lookAhead);
      struct Pieces : TextPieces {
        explicit Pieces(BytesSource& from) : source(from) {}
        bool next(std::string* into) override {
          char byte[8];
          const ssize_t got = source.read(byte, sizeof byte);
          into->append(byte, static_cast<size_t>(got));
          return got > 0;
        }
        BytesSource& source;
      } pieces(bytes);
      CellTable cut;
      ASSERT_TRUE(readCsv(pieces, ',', &cut, reading, lookAhead));
      ASSERT_EQ(cut.rowCount(), whole.rowCount()) << lookAhead;
      for (size_t row = 0; row < whole.rowCount(); ++row) {
        EXPECT_EQ(cut.rowNumber(row), whole.rowNumber(row));
        ASSERT_EQ(cut.cellCount(row), whole.cellCount(row)) << "row " << row << ", " << lookAhead;
        for (size_t column = 0; column < whole.cellCount(row); ++column) {
          EXPECT_EQ(cut.cell(row, column).text, whole.cell(row, column).text);
        }
      }
    }
  }
}

// What decides the character set may lie anywhere: past the first MiB
// (the blank lines before it are no rows), the first byte that is no UTF-8
// makes the whole file GBK; and a file that is UTF-8 all through but holds
// a character like no class list's (é), while as GBK it is one, is GBK.
TEST(Pieces, TheCharacterThatDecidesLiesPastTheFirstMiB) {
  const std::string blankLines(3 * kTextHeadBytes / 2, '\n');
  const std::string gbkFile = "name,number,sex,dorm,birth\n" + blankLines + kRows;
  const std::string whole = wholeImport(gbkFile);
  EXPECT_EQ(whole.substr(0, kSaved.size()), kSaved) << whole;
  EXPECT_EQ(importFromAFile(gbkFile, kTextPiece), whole);
  EXPECT_EQ(importFromAFile(gbkFile, 4096), whole);

  const std::string accented = "name,number\n" + blankLines + "Zo\xC3\xA9,1\n";
  EXPECT_EQ(SpreadsheetText(accented).encoding(), CellEncoding::kGbk);
  for (size_t piece : {size_t{1} << 12, kTextPiece}) {
    BytesSource source(accented, piece);
    TextEncoding found;
    ASSERT_TRUE(findTextEncoding(source, SpreadsheetText::Encoding::kGuess, piece, &found));
    EXPECT_FALSE(found.utf8) << piece;
    EXPECT_EQ(importFromAFile(accented, piece), wholeImport(accented));
  }
  const std::string plain = "name,number\n" + blankLines + "Zoe," + utf8("张") + "\n";
  BytesSource source(plain, 4096);
  TextEncoding found;
  ASSERT_TRUE(findTextEncoding(source, SpreadsheetText::Encoding::kGuess, 4096, &found));
  EXPECT_TRUE(found.utf8);
  EXPECT_EQ(SpreadsheetText(plain).encoding(), CellEncoding::kUtf8);
}

// Past the first MiB, which the reader is given first, the pieces' edges
// cut the rest of a long list too: its characters in each encoding, and
// the line ends of its quoted cells.
TEST(Pieces, ALongListReadsAsTheWholeFileAtEveryPieceSize) {
  std::string list = kHeader;
  for (int row = 0; list.size() < kTextHeadBytes * 3 / 2; ++row) {
    list += row % 5000 == 4999 ? "\"张\n三\",12,男,3,20050917\n" : kRows;
  }
  for (const std::string& file : {utf8(list), list, "\xFF\xFE" + utf16(list, "UTF-16LE")}) {
    const std::string whole = wholeImport(file);
    EXPECT_NE(whole.find("含有换行#"), std::string::npos);
    for (size_t piece : {61, 4096}) {
      EXPECT_EQ(importInPieces(file, piece), whole) << piece;
      EXPECT_EQ(importFromAFile(file, piece), whole) << piece;
    }
  }
}

// A regular file's reading ends where a pipe's does: after the first cell
// longer than a record's, wherever it lies (here across the edge of two of
// the blocks it is looked at in), and nothing after it is read.
TEST(Pieces, AFileEndsAtItsFirstCellLongerThanARecordsPastTheFirstBlock) {
  std::string file = kHeader;
  while (file.size() < 4 * 65536 - 2500) file += "李四,7,女,2,20000101,,,,\n";
  file += std::string(5000, 'x') + "\n" + "\xFF\xFE,x,y\n" + kRows;
  const std::string whole = importFromAFile(file, kTextPiece, TextReading::kWhole);
  EXPECT_NE(whole.find("超过 4096 字节"), std::string::npos) << whole;
  EXPECT_EQ(whole.find("学号「x」"), std::string::npos) << "nothing after it is read";
  EXPECT_EQ(importFromAFile(file, kTextPiece), whole);
  EXPECT_EQ(importFromAFile(file, 1000), whole);
}

// Short cells before a block's edge and a long one after it, on one line,
// are cells of their own sizes: the reading does not end at the long one,
// which is within a cell's bound.
TEST(Pieces, CellsOnALineAcrossABlockEdgeCountEachOnItsOwn) {
  std::string file = kHeader;
  while (file.size() < 65536 - 3000) file += "李四,7,女,2,20000101\n";
  file += std::string(65536 - file.size() - 1, ',') + "x" + std::string(1200, 'y') + "\n" + kRows;
  const std::string whole = wholeImport(file);
  EXPECT_EQ(whole.find("超过 4096 字节"), std::string::npos) << whole;
  EXPECT_EQ(importFromAFile(file, kTextPiece), whole);
}

// Told the file is UTF-16 without its mark, a cell may take twice the bytes
// as it does with one.
TEST(Pieces, Utf16WithoutAMarkHasCellsOfTwiceTheBytes) {
  const std::string file = utf16(kHeader + std::string(2100, 'x') + ",7,女,2,20000101\n" + kRows, "UTF-16LE");
  const int fd = ::memfd_create("list", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  ::lseek(fd, 0, SEEK_SET);
  SpreadsheetInput told;
  EXPECT_TRUE(readSpreadsheetInput(fd, &told, SpreadsheetText::Encoding::kUtf16, TextReading::kWhole));
  ::close(fd);
  EXPECT_EQ(told.bytes.size(), file.size()) << "read to its end, past the 2100 characters";
}

// `file` read as it comes through a pipe: a socket, as a pipe is no regular
// file, written `sends` bytes at a time; its writer is told, not killed,
// when the reading ends before the file does.
SpreadsheetInput throughASocket(const std::string& file, TextReading reading, size_t sends = 7000) {
  SpreadsheetInput input;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return input;
  std::thread writer([&] {
    for (size_t at = 0; at < file.size();) {
      const ssize_t wrote =
          ::send(ends[1], file.data() + at, std::min<size_t>(file.size() - at, sends), MSG_NOSIGNAL);
      if (wrote <= 0) break;
      at += static_cast<size_t>(wrote);
    }
    ::close(ends[1]);
  });
  EXPECT_TRUE(readSpreadsheetInput(ends[0], &input, SpreadsheetText::Encoding::kGuess, reading));
  ::shutdown(ends[0], SHUT_RDWR);
  writer.join();
  ::close(ends[0]);
  return input;
}

// What comes through a pipe (or a socket) is read once: past its first blocks it is
// kept in a file with no name, and read from there as a regular file is.
TEST(Pieces, APipesTextIsReadFromItsSpoolAsFromMemory) {
  std::string list = kHeader;
  for (int row = 0; list.size() < kTextHeadBytes * 3 / 2; ++row) {
    list += row % 5000 == 4999 ? "\"张\n三\",12,男,3,20050917\n" : kRows;
  }
  // The last ends at its overlong cell, which the whole import reads past.
  const std::string endsEarly = list + std::string(5000, 'x') + "\n\xFF,x\n" + kRows;
  for (const std::string& file : {utf8(list), list, "\xFF\xFE" + utf16(list, "UTF-16LE"), endsEarly}) {
    std::vector<std::string> outcomes;
    for (TextReading reading : {TextReading::kWhole, TextReading::kInPieces}) {
      SpreadsheetInput input = throughASocket(file, reading);
      EXPECT_EQ(input.file.valid(), reading == TextReading::kInPieces) << "spooled";
      EXPECT_LE(input.bytes.size(), reading == TextReading::kInPieces ? 0 : file.size());
      ImportedRecords imported;
      ASSERT_TRUE(importRecords(input, &imported));
      outcomes.push_back(outcomeOf(imported));
    }
    EXPECT_TRUE(outcomes[0] == outcomes[1]) << "the spool's reading is not the memory's";
    EXPECT_TRUE(outcomes[0] == wholeImport(file) || file == endsEarly);
  }
}

// A pipe whose first MiB holds fewer than ten line ends has a line longer
// than any row among its first rows: without a header before it, nothing
// more is read (it could go on for ever); after a header, all of it is, as
// from a file.
TEST(Pieces, APipesLineLongerThanAnyRowEndsItsReadingUnlessAHeaderCameFirst) {
  std::string longLine;
  while (longLine.size() < kTextHeadBytes * 3 / 2) longLine += "a,";
  longLine += "\n";
  const std::string headed = kHeader + longLine + kRows;
  SpreadsheetInput spooled = throughASocket(headed, TextReading::kInPieces);
  EXPECT_TRUE(spooled.file.valid()) << "read on, into the spool";
  ImportedRecords all;
  ASSERT_TRUE(importRecords(spooled, &all));
  EXPECT_EQ(outcomeOf(all), wholeImport(headed));

  std::string quotedLine;
  while (quotedLine.size() < kTextHeadBytes * 3 / 2) quotedLine += "\"a\",";
  for (const std::string& line : {longLine, quotedLine}) {
    const std::string headless = std::string(kRows) + line + kRows;
    SpreadsheetInput held = throughASocket(headless, TextReading::kInPieces);
    EXPECT_LE(held.bytes.size(), kTextHeadBytes + 65536) << "held only as far as the first MiB";
    EXPECT_FALSE(held.file.valid());
    ImportedRecords imported;
    ASSERT_TRUE(importRecords(held, &imported));
    EXPECT_GT(imported.badRowCount, 0);
    EXPECT_FALSE(imported.headerFound);
  }
}

// A pipe whose first rows name no header and hold a bad row ends there:
// those rows say why, however the writer's bytes happen to come in.
TEST(Pieces, APipeRefusedAtItsStartSaysItsFirstRowsWhateverTheReadsBrought) {
  std::string headless;
  for (int row = 0; row < 400; ++row) headless += "张三,十二,男,3,20050917\n";
  for (size_t sends : {size_t{16}, size_t{300}, size_t{7000}, size_t{1} << 20}) {
    SpreadsheetInput held = throughASocket(headless, TextReading::kInPieces, sends);
    EXPECT_FALSE(held.file.valid());
    ImportedRecords imported;
    ASSERT_TRUE(importRecords(held, &imported));
    EXPECT_EQ(imported.badRowCount, 10u) << sends << " bytes at a time";
    EXPECT_FALSE(imported.headerFound);
  }
}

// `bytes` bytes of valid rows and then, past them, `more`, sent through a
// socket as they are made (no such stream is held in memory), and read.
SpreadsheetInput endlessRows(uint64_t bytes, const std::string& more) {
  SpreadsheetInput input;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return input;
  std::thread writer([&] {
    const auto sendAll = [&](std::string_view data) {
      while (!data.empty()) {
        const ssize_t wrote = ::send(ends[1], data.data(), data.size(), MSG_NOSIGNAL);
        if (wrote <= 0) return false;
        data.remove_prefix(static_cast<size_t>(wrote));
      }
      return true;
    };
    const std::string row = "a,1,M,1,1\n";
    std::string rows;
    while (rows.size() < (1 << 16)) rows += row;
    // The first row's name takes up what whole rows leave over.
    const std::string first = std::string(bytes % row.size(), 'a') + row;
    bool sending = sendAll(first);
    for (uint64_t left = bytes - first.size(); sending && left > 0;) {
      const size_t size = static_cast<size_t>(std::min<uint64_t>(left, rows.size()));
      sending = sendAll(std::string_view(rows).substr(0, size));
      left -= size;
    }
    if (sending) sendAll(more);
    ::close(ends[1]);
  });
  EXPECT_TRUE(readSpreadsheetInput(ends[0], &input));
  ::shutdown(ends[0], SHUT_RDWR);
  writer.join();
  ::close(ends[0]);
  return input;
}

// What comes through a pipe is kept up to kLargestInput bytes, and no byte
// more: one past it, and nothing of it is kept.
TEST(Pieces, APipeEndsAtTheLargestInput) {
  const SpreadsheetInput atTheBound = endlessRows(kLargestInput, "");
  EXPECT_FALSE(atTheBound.tooLarge);
  EXPECT_TRUE(atTheBound.file.valid());
  EXPECT_EQ(atTheBound.textEnd - atTheBound.textStart, kLargestInput);
  const SpreadsheetInput past = endlessRows(kLargestInput, "\n");
  EXPECT_TRUE(past.tooLarge);
  EXPECT_FALSE(past.file.valid());
  EXPECT_EQ(past.bytes, "");
  ImportedRecords imported;
  ASSERT_TRUE(importRecords(past, &imported));
  EXPECT_EQ(imported.unreadable, ImportedRecords::Unreadable::kTooLarge);
  EXPECT_EQ(imported.recordCount(), 0u);
}

// A file that cannot be read to its end (here a directory, which pread
// refuses) is no list: the import says it could not be read.
TEST(Pieces, AReadThatFailsIsSaidAsSuch) {
  SpreadsheetInput input;
  input.file = UniqueFd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(input.file.valid());
  input.textEnd = 100;
  ImportedRecords imported;
  ASSERT_TRUE(importRecords(input, &imported));
  EXPECT_EQ(imported.unreadable, ImportedRecords::Unreadable::kReadFailed);
}

// A workbook past the largest input is too large, from a file as from a
// pipe: none of it is read as if it were the whole workbook.
TEST(Pieces, AWorkbookFilePastTheLargestInputIsTooLarge) {
  for (const uint64_t size : {kLargestInput, kLargestInput + 1}) {
    const int fd = ::memfd_create("workbook", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "PK\x03\x04", 4), 4);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: no memory
    ::lseek(fd, 0, SEEK_SET);
    SpreadsheetInput input;
    EXPECT_TRUE(readSpreadsheetInput(fd, &input));
    ::close(fd);
    EXPECT_TRUE(input.workbook);
    EXPECT_EQ(input.tooLarge, size > kLargestInput) << size;
    EXPECT_EQ(input.bytes.size(), size > kLargestInput ? 0 : size);
    if (size > kLargestInput) {
      ImportedRecords imported;
      ASSERT_TRUE(importRecords(input, &imported));
      EXPECT_EQ(imported.unreadable, ImportedRecords::Unreadable::kTooLarge);
    }
  }
}

}  // namespace
}  // namespace qingwu
