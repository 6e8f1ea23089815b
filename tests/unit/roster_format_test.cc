/*
 * Runs roster text through RosterParser and checks the list it fills, the status it reports and
 * its canonical flag. A test gives the text to feed() in one or more pieces, calls finish() once
 * feeding has succeeded, and then looks at the results. Lists are compared through the text
 * SavedForm::of() makes of them, so reader and writer are tested against one another. The later
 * tests run the parser's two ways of reading on the same text and demand equal outcomes. The
 * Chinese literals must be GBK bytes, two for a character, or the expected bytes do not match.
 */
#include "roster/roster_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "roster/saved_form.h"

namespace qingwu {
namespace {

// Comparing saved texts covers the five fields and the order of the records in one string.
std::string formatList(const StudentList& list) { return SavedForm::of(list); }

// Parses `text` and returns the canonical form of what was read.
std::string reformat(const std::string& text) {
  StudentList list;
  RosterParser parser(list);
  // The && skips finish() once feed() has failed. EXPECT does not stop the function, so after a
  // failure the records read so far are still formatted and returned.
  EXPECT_TRUE(parser.feed(text) && parser.finish()) << text;
  return formatList(list);
}

TEST(RosterFormat, RecordIsTabSeparatedWithAnEmptyLineAfter) {
  StudentList list;
  list.linkAfter(list.head(), Student("张三", 12, "男", 3, -5));
  const std::string out = SavedForm::of(list);
  // The first four bytes are 张三 in GBK and \xC4\xD0 is 男. The record takes 4+1+2+1+2+1+1+1+2
  // bytes, and the two line ends make it the 17 checked below.
  EXPECT_EQ(out, "\xD5\xC5\xC8\xFD\t12\t\xC4\xD0\t3\t-5\n\n");
  EXPECT_EQ(out.size(), 17u);
}

struct ReadCase {
  const char* what;
  std::string text;
  std::string canonical;
};

// Serves as the expected form and as an input of its own: reading it must give it back unchanged.
const std::string kTwo = "张三\t12\t男\t3\t-5\n\n李四\t7\t女\t2\t20000101\n\n";

// GoogleTest prints a parameter through this operator when a case fails; without it, the raw bytes
// of the struct would be dumped.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.what; }

class HandMadeRosters : public testing::TestWithParam<ReadCase> {};

TEST_P(HandMadeRosters, ReadLikeTheCanonicalForm) {
  EXPECT_EQ(reformat(GetParam().text), GetParam().canonical) << GetParam().what;
}

// Spaces, tabs, CR and LF in any number separate fields, and fields are counted off in fives, so a
// line end does not decide where a record ends. If the text stops inside a record, the rest is
// filled in: 甲 12 has two fields and gets 男, 0 and 0, and a lone name also gets the number 0. Plus
// signs and leading zeros vanish because numbers are written from their values: 0003 becomes 3, -0
// becomes 0.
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
  // Counted from 1, by the line ends before the first byte of the bad field.
  uint64_t line;
};

// Prints the line alone, which keeps the long fields and NUL bytes of the texts out of the test
// output.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << "fault on line " << c.line;
}

class FormatFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(FormatFaults, NameTheLineOfTheBadNumber) {
  StudentList list;
  RosterParser parser(list);
  // Either call may find the fault. A field that runs to the end of the text is not complete until
  // finish(), because another piece could still continue it.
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
  // The limit itself still reads; the case of 4097 bytes above is the first length refused.
  const std::string longest(kLongestField, 'x');
  EXPECT_EQ(reformat(longest + " 1 男 1 1"), longest + "\t1\t男\t1\t1\n\n");
}

// A long field cut into pieces is a fault as soon as it is too long, so a
// file of one giant field is never held whole.
TEST(RosterFormat, TooLongFieldAcrossPiecesIsAFaultAtItsStart) {
  StudentList list;
  RosterParser parser(list);
  EXPECT_TRUE(parser.feed("甲 1 男 1 1\n\n"));
  // 3000 bytes stay under the limit of 4096, so this piece is accepted while the field is still
  // open. The next one brings the field to 6000, and feed() must refuse it without waiting for a
  // blank or for finish().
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
  // One byte at a time splits characters and numbers, three bytes cut at shifting places, and the
  // largest size passes a text in one call; the flag must not depend on this. For the empty text
  // the loop makes no call and finish() alone decides.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
    StudentList list;
    RosterParser parser(list);
    const std::string& text = GetParam().text;
    for (size_t at = 0; at < text.size(); at += piece) {
      ASSERT_TRUE(parser.feed(std::string_view(text).substr(at, piece)));
    }
    ASSERT_TRUE(parser.finish());
    EXPECT_EQ(parser.canonical(), GetParam().canonical) << "pieces of " << piece;
    // Ties the table to the meaning of the flag: it is true exactly when saving the list gives the
    // same bytes back.
    EXPECT_EQ(parser.canonical(), formatList(list) == text);
  }
}

// -0, +12 and 012 read well but are saved as 0, 12 and 12, so their texts are not canonical. A
// single 0 is no leading zero, and the empty text is what an empty list saves as. The cut-off
// record is filled in on reading, so its saved form is longer than the text.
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
  // The number has 42 digits, yet its value is 42: the range must be judged by the value, not by
  // the count of digits.
  EXPECT_EQ(reformat("甲 " + std::string(40, '0') + "42 男 0000000000000000007 -000"),
            "甲\t42\t男\t7\t0\n\n");
}

TEST(RosterFormat, PiecesCutAnywhereReadTheSame) {
  const std::string text = "张三 12 男 3 -5\r\n\r\n李四\t7\t女\t2\t20000101\n\n";
  // Sizes run from one byte to the whole text, so cuts fall inside two-byte characters, between CR
  // and LF, and between the digits of 20000101.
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
  // The 1 at the end is a good number so far. The x that opens the next piece belongs to the same
  // field and turns it into 1x.
  EXPECT_TRUE(parser.feed("甲 1 男 1 1\n\n乙 1"));
  EXPECT_FALSE(parser.feed("x 女 1 1\n"));
  EXPECT_EQ(parser.status().line, 3);
}

// The outcome of reading `text` in pieces of `piece` bytes one way.
struct Reading {
  RosterStatus status;
  // Holds the records read before a fault too, so the two ways are also compared on what they had
  // already put in the list.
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
  // finish() runs only if every piece was accepted. Its result is dropped because the status
  // returned below carries the outcome.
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
  // At one byte a piece no record lies whole within a piece, seven bytes cut records at changing
  // places, 4096 equals the field limit, and the largest size gives the whole text at once.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
    const Reading whole = readIn(c.text, piece, RosterParser::Reading::kWholeRecords);
    const Reading plain = readIn(c.text, piece, RosterParser::Reading::kFieldByField);
    EXPECT_EQ(whole.status.kind, c.line == 0 ? RosterStatus::kOk : RosterStatus::kFormatFault)
        << "pieces of " << piece;
    EXPECT_EQ(whole.status.line, c.line) << "pieces of " << piece;
    // The whole-record outcome has just been held against the table, so comparing the plain one
    // with it checks both. Saved text and flag have no expected value here; they must agree, after
    // a fault as well.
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
        BoundaryCase{"only a sign", "甲\t-\t男\t1\t1\n\n" + kAfter, 1},
        // The number read eight digits at a time: up to fifteen digits at
        // once, sixteen and more the plain way.
        BoundaryCase{"eight digits", "甲\t12345678\t男\t1\t1\n\n" + kAfter, 0},
        BoundaryCase{"nine digits", "甲\t123456789\t男\t1\t1\n\n" + kAfter, 0},
        BoundaryCase{"fifteen digits, leading zeros", "甲\t000001234567890\t男\t1\t1\n\n" + kAfter, 0},
        BoundaryCase{"sixteen digits, leading zeros", "甲\t0000001234567890\t男\t1\t1\n\n" + kAfter, 0},
        BoundaryCase{"sixteen digits past the range", "甲\t1234567812345678\t男\t1\t1\n\n" + kAfter, 1},
        BoundaryCase{"eleven digits past the range", "甲\t1\t男\t1\t1\n\n乙\t10000000000\t女\t2\t2\n\n" + kAfter, 3},
        BoundaryCase{"eight digits, then a letter", "甲\t1\t男\t12345678x\t1\n\n" + kAfter, 1},
        BoundaryCase{"fifteen digits, then a letter", "甲\t1\t男\t1\t000000000000001x\n\n" + kAfter, 1},
        BoundaryCase{"a single zero", "甲\t0\t男\t-0\t+0\n\n" + kAfter, 0},
        BoundaryCase{"a leading zero of two digits", "甲\t01\t男\t-01\t+10\n\n" + kAfter, 0},
        BoundaryCase{"ten digits, minus, at the range's ends",
                  "甲\t-2147483648\t男\t2147483647\t-2147483647\n\n乙\t2147483648\t女\t2\t2\n\n", 3},
        // The gaps read at once: one tab between fields, two line ends
        // between records; anything else goes through the notes.
        BoundaryCase{"a tab and a blank between fields", "甲\t \t1\t男\t1\t1\n\n" + kAfter, 0},
        BoundaryCase{"two tabs between fields", "甲\t\t1\t男\t1\t1\n\n" + kAfter, 0},
        BoundaryCase{"two tabs before the sex, numbers after", "甲\t1\t\t2\t3\t4\n\n" + kAfter, 0},
        BoundaryCase{"three line ends, then a record of numbers",
                  "甲\t1\t男\t1\t1\n\n\n7\t8\t9\t10\t11\n\n" + kAfter, 0},
        BoundaryCase{"three line ends after a record", "甲\t1\t男\t1\t1\n\n\n" + kAfter, 0},
        BoundaryCase{"two line ends and a blank after a record", "甲\t1\t男\t1\t1\n\n " + kAfter, 0},
        BoundaryCase{"CR LF after a record", "甲\t1\t男\t1\t1\r\n\r\n" + kAfter + "丁\t1\t男\tx\t1\n\n", 7},
        BoundaryCase{"one line end after a record", "甲\t1\t男\t1\t1\n" + kAfter + "丁\t1\tx\t1\t1\n\n" + "戊\t1\t男\t1\tz\n\n", 8}),
    [](const testing::TestParamInfo<BoundaryCase>& info) {
      // GoogleTest takes only letters, digits and underscores in these names and needs them
      // unique, so two descriptions must not differ in punctuation alone.
      std::string name;
      // The cast is needed because isalnum is undefined for a negative char.
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });


// Wherever a piece ends, in or near a number of any length and sign, and
// however far the last record ends from the end of the text: the number
// read at once and the plain reading agree.
TEST(RosterFormat, NumbersCutAnywhereReadAsThePlainReaderReadsThem) {
  auto readInTwo = [](const std::string& text, size_t cut, RosterParser::Reading how) {
    StudentList list;
    RosterParser parser(list, how);
    // A cut at 0 or at the end leaves one of the two pieces empty, and feed() must accept that.
    const bool read = parser.feed(std::string_view(text).substr(0, cut)) &&
                      parser.feed(std::string_view(text).substr(cut)) && parser.finish();
    // After a fault the list and the flag give way to fixed values, so only the status counts
    // then.
    return Reading{parser.status(), read ? formatList(list) : "", read && parser.canonical()};
  };
  // Lengths up to 18 lie on both sides of the steps at eight and at sixteen digits.
  for (size_t digits = 1; digits <= 18; ++digits) {
    for (bool zerosFirst : {false, true}) {
      // 1000...: out of range past ten digits; 000...1: always in range.
      const std::string n = zerosFirst ? std::string(digits - 1, '0') + "1"
                                       : "1" + std::string(digits - 1, '0');
      // The spaces vary how many bytes follow the last number, from the two line ends alone to 19.
      for (size_t trailing : {0, 1, 2, 17}) {
        // The signs are placed differently in the two records, so the number, the dorm and the
        // birth each meet two of minus, plus and none.
        const std::string text = "甲\t-" + n + "\t男\t+" + n + "\t" + n + "\n\n乙\t" + n +
                                 "\t女\t-" + n + "\t+" + n + "\n\n" + std::string(trailing, ' ');
        for (size_t cut = 0; cut <= text.size(); ++cut) {
          const Reading whole = readInTwo(text, cut, RosterParser::Reading::kWholeRecords);
          const Reading plain = readInTwo(text, cut, RosterParser::Reading::kFieldByField);
          const std::string what = "\"" + text + "\" cut at " + std::to_string(cut);
          EXPECT_EQ(whole.status.kind,
                    digits <= 10 || zerosFirst ? RosterStatus::kOk : RosterStatus::kFormatFault)
              << what;
          EXPECT_EQ(whole.status.kind, plain.status.kind) << what;
          EXPECT_EQ(whole.status.line, plain.status.line) << what;
          EXPECT_EQ(whole.saved, plain.saved) << what;
          EXPECT_EQ(whole.canonical, plain.canonical) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qingwu
