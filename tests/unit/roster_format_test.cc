#include "roster/roster_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "roster/saved_form.h"

namespace qingwu {
namespace {

std::string formatList(const StudentList& list) { return SavedForm::of(list); }

// Parses `text` and returns the canonical form of what was read.
std::string reformat(const std::string& text) {
  StudentList list;
  RosterParser parser(list);
  EXPECT_TRUE(parser.feed(text) && parser.finish()) << text;
  return formatList(list);
}

TEST(RosterFormat, RecordIsTabSeparatedWithAnEmptyLineAfter) {
  StudentList list;
  list.linkAfter(list.head(), Student("张三", 12, "男", 3, -5));
  const std::string out = SavedForm::of(list);
  EXPECT_EQ(out, "\xD5\xC5\xC8\xFD\t12\t\xC4\xD0\t3\t-5\n\n");
  EXPECT_EQ(out.size(), 17u);
}

struct ReadCase {
  const char* what;
  std::string text;
  std::string canonical;
};

const std::string kTwo = "张三\t12\t男\t3\t-5\n\n李四\t7\t女\t2\t20000101\n\n";

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.what; }

class HandMadeRosters : public testing::TestWithParam<ReadCase> {};

TEST_P(HandMadeRosters, ReadLikeTheCanonicalForm) {
  EXPECT_EQ(reformat(GetParam().text), GetParam().canonical) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HandMadeRosters,
    testing::Values(
        ReadCase{"canonical", kTwo, kTwo},
        ReadCase{"zero bytes", "", ""},
        ReadCase{"blank bytes only", "\n  \t\r\n\n", ""},
        ReadCase{"single spaces", "张三 12 男 3 -5 李四 7 女 2 20000101", kTwo},
        ReadCase{"one line per record", "张三\t12\t男\t3\t-5\n李四\t7\t女\t2\t20000101\n", kTwo},
        ReadCase{"CR LF line ends", "张三\t12\t男\t3\t-5\r\n\r\n李四\t7\t女\t2\t20000101\r\n\r\n", kTwo},
        ReadCase{"blank lines first", "\n\n\n张三 12 男 3 -5\n李四 7 女 2 20000101", kTwo},
        ReadCase{"leading zeros and plus", "张三 +12 男 0003 -5 李四 0007 女 +2 20000101", kTwo},
        ReadCase{"cut after the number", "甲 12", "甲\t12\t男\t0\t0\n\n"},
        ReadCase{"cut after the name", "甲\n", "甲\t0\t男\t0\t0\n\n"},
        ReadCase{"extremes", "甲 -2147483648 男 2147483647 -0",
                 "甲\t-2147483648\t男\t2147483647\t0\n\n"}));

struct FaultCase {
  std::string text;
  uint64_t line;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << "fault on line " << c.line;
}

class FormatFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(FormatFaults, NameTheLineOfTheBadNumber) {
  StudentList list;
  RosterParser parser(list);
  bool read = parser.feed(GetParam().text) && parser.finish();
  EXPECT_FALSE(read);
  EXPECT_EQ(parser.status().kind, RosterStatus::kFormatFault);
  EXPECT_EQ(parser.status().line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatFaults,
    testing::Values(FaultCase{"甲 x 男 1 1", 1},
                    FaultCase{"甲 12ab 男 1 1", 1},
                    FaultCase{"甲 1 男 1 1\n\n乙 1 女 - 1\n", 3},
                    FaultCase{"甲 1 男 1 +", 1},
                    FaultCase{"甲 1 男 1 +-1", 1},
                    FaultCase{"甲 1 男 1\n\n\n\n2147483648", 5},
                    FaultCase{"甲 -2147483649 男 1 1", 1},
                    // A name with a blank shifts the fields after it.
                    FaultCase{"张 三 12 男 3 -5", 1},
                    FaultCase{"甲 1 男 1 1\n\n" + std::string(4097, 'x') + " 1 男 1 1", 3},
                    FaultCase{"甲 1 " + std::string(5000, '\0'), 1}));

TEST(RosterFormat, FieldOfFourKilobytesIsTheLongestTaken) {
  const std::string longest(kLongestField, 'x');
  EXPECT_EQ(reformat(longest + " 1 男 1 1"), longest + "\t1\t男\t1\t1\n\n");
}

// A long field cut into pieces is a fault as soon as it is too long, so a
// file of one giant field is never held whole.
TEST(RosterFormat, TooLongFieldAcrossPiecesIsAFaultAtItsStart) {
  StudentList list;
  RosterParser parser(list);
  EXPECT_TRUE(parser.feed("甲 1 男 1 1\n\n"));
  EXPECT_TRUE(parser.feed(std::string(3000, 'x')));
  EXPECT_FALSE(parser.feed(std::string(3000, 'x')));
  EXPECT_EQ(parser.status().kind, RosterStatus::kFormatFault);
  EXPECT_EQ(parser.status().line, 3u);
}

struct CanonicalCase {
  const char* what;
  std::string text;
  bool canonical;
};

std::ostream& operator<<(std::ostream& out, const CanonicalCase& c) { return out << c.what; }

class SavedFormFlag : public testing::TestWithParam<CanonicalCase> {};

// Whether the text is exactly what a save writes of its records: then a
// save of the records just read has nothing to write.
TEST_P(SavedFormFlag, IsToldFromHandMadeForms) {
  for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
    StudentList list;
    RosterParser parser(list);
    const std::string& text = GetParam().text;
    for (size_t at = 0; at < text.size(); at += piece) {
      ASSERT_TRUE(parser.feed(std::string_view(text).substr(at, piece)));
    }
    ASSERT_TRUE(parser.finish());
    EXPECT_EQ(parser.canonical(), GetParam().canonical) << "pieces of " << piece;
    EXPECT_EQ(parser.canonical(), formatList(list) == text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SavedFormFlag,
    testing::Values(CanonicalCase{"saved", kTwo, true},
                    CanonicalCase{"empty", "", true},
                    CanonicalCase{"extremes", "甲\t-2147483648\t男\t2147483647\t0\n\n", true},
                    CanonicalCase{"blank line only", "\n", false},
                    CanonicalCase{"spaces", "张三 12 男 3 -5\n\n", false},
                    CanonicalCase{"two tabs", "张三\t\t12\t男\t3\t-5\n\n", false},
                    CanonicalCase{"one line end", "张三\t12\t男\t3\t-5\n", false},
                    CanonicalCase{"three line ends", "张三\t12\t男\t3\t-5\n\n\n", false},
                    CanonicalCase{"CR LF", "张三\t12\t男\t3\t-5\r\n\r\n", false},
                    CanonicalCase{"blank line first", "\n张三\t12\t男\t3\t-5\n\n", false},
                    CanonicalCase{"plus sign", "张三\t+12\t男\t3\t-5\n\n", false},
                    CanonicalCase{"leading zero", "张三\t012\t男\t3\t-5\n\n", false},
                    CanonicalCase{"minus zero", "张三\t12\t男\t3\t-0\n\n", false},
                    CanonicalCase{"zero", "张三\t0\t男\t0\t0\n\n", true},
                    CanonicalCase{"cut off", "张三\t12", false},
                    CanonicalCase{"no line end", "张三\t12\t男\t3\t-5", false}));

TEST(RosterFormat, AnyNumberOfLeadingZerosReads) {
  EXPECT_EQ(reformat("甲 " + std::string(40, '0') + "42 男 0000000000000000007 -000"),
            "甲\t42\t男\t7\t0\n\n");
}

TEST(RosterFormat, PiecesCutAnywhereReadTheSame) {
  const std::string text = "张三 12 男 3 -5\r\n\r\n李四\t7\t女\t2\t20000101\n\n";
  for (size_t size = 1; size <= text.size(); ++size) {
    StudentList list;
    RosterParser parser(list);
    for (size_t at = 0; at < text.size(); at += size) {
      ASSERT_TRUE(parser.feed(std::string_view(text).substr(at, size)));
    }
    ASSERT_TRUE(parser.finish());
    EXPECT_EQ(formatList(list), kTwo) << "pieces of " << size;
  }
}

TEST(RosterFormat, FaultLineIsWhereTheFieldStartsEvenAcrossPieces) {
  StudentList list;
  RosterParser parser(list);
  EXPECT_TRUE(parser.feed("甲 1 男 1 1\n\n乙 1"));
  EXPECT_FALSE(parser.feed("x 女 1 1\n"));
  EXPECT_EQ(parser.status().line, 3);
}

// The outcome of reading `text` in pieces of `piece` bytes one way.
struct Reading {
  RosterStatus status;
  std::string saved;
  bool canonical = false;
};

Reading readIn(const std::string& text, size_t piece, RosterParser::Reading how) {
  StudentList list;
  RosterParser parser(list, how);
  bool read = true;
  for (size_t at = 0; read && at < text.size(); at += piece) {
    read = parser.feed(std::string_view(text).substr(at, piece));
  }
  if (read) parser.finish();
  return {parser.status(), formatList(list), parser.canonical()};
}

struct BoundaryCase {
  const char* what;
  std::string text;
  uint64_t line;  // of the fault; 0 for none
};

std::ostream& operator<<(std::ostream& out, const BoundaryCase& c) { return out << c.what; }

class ReadingBoundaries : public testing::TestWithParam<BoundaryCase> {};

// Faults, and fields just inside the limits, with more records after them:
// the whole-record reader gives them to the field-by-field reader, which
// finds the fault at its line or reads what is good, both ways alike.
TEST_P(ReadingBoundaries, WholeRecordsAndFieldByFieldAgree) {
  const BoundaryCase& c = GetParam();
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
    const Reading whole = readIn(c.text, piece, RosterParser::Reading::kWholeRecords);
    const Reading plain = readIn(c.text, piece, RosterParser::Reading::kFieldByField);
    EXPECT_EQ(whole.status.kind, c.line == 0 ? RosterStatus::kOk : RosterStatus::kFormatFault)
        << "pieces of " << piece;
    EXPECT_EQ(whole.status.line, c.line) << "pieces of " << piece;
    EXPECT_EQ(plain.status.kind, whole.status.kind) << "pieces of " << piece;
    EXPECT_EQ(plain.status.line, whole.status.line) << "pieces of " << piece;
    EXPECT_EQ(plain.saved, whole.saved) << "pieces of " << piece;
    EXPECT_EQ(plain.canonical, whole.canonical) << "pieces of " << piece;
  }
}

const std::string kAfter = "乙\t2\t女\t2\t2\n\n丙\t3\t男\t3\t3\n\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadingBoundaries,
    testing::Values(
        BoundaryCase{"name over 4096 bytes", "甲\t1\t男\t1\t1\n\n" + std::string(4097, 'x') +
                                               "\t1\t男\t1\t1\n\n" + kAfter, 3},
        BoundaryCase{"name of 4096 bytes", std::string(4096, 'x') + "\t1\t男\t1\t1\n\n" + kAfter,
                  0},
        BoundaryCase{"sex over 4096 bytes", "甲\t1\t" + std::string(4097, 's') + "\t1\t1\n\n" + kAfter,
                  1},
        BoundaryCase{"number with a colon", "甲\t1:\t男\t1\t1\n\n" + kAfter, 1},
        BoundaryCase{"number past the 32-bit range", "甲\t1\t男\t1\t1\n\n乙\t2147483648\t女\t2\t2\n\n" +
                                                       kAfter, 3},
        BoundaryCase{"number below the 32-bit range", "甲\t-2147483649\t男\t1\t1\n\n" + kAfter, 1},
        BoundaryCase{"extremes of the range", "甲\t-2147483648\t男\t2147483647\t0\n\n" + kAfter, 0},
        BoundaryCase{"bad dorm, then more", "甲\t1\t男\tx1\t1\n\n" + kAfter, 1},
        BoundaryCase{"bad birth on a later line", "甲 1 男 1\n+\n" + kAfter, 2},
        BoundaryCase{"only a sign", "甲\t-\t男\t1\t1\n\n" + kAfter, 1}),
    [](const testing::TestParamInfo<BoundaryCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace qingwu
