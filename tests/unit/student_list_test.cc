/*
 * Exercises a singly linked list of student records that hangs from a sentinel node. linkAfter and
 * deleteAfter act on the place behind the node they are given, so head() stands for the place
 * before the first record. Fields are set through the list, not the record, and those changes grow
 * a generation number that setsSince is later asked about. The tests read texts back as their
 * storage changes, then follow the generation and the remembered sets, then check the chain's
 * order after links, deletes and appends.
 */
#include "roster/student_list.h"

#include <gtest/gtest.h>

#include <string>

namespace qingwu {
namespace {

// Joins the names with nothing between them, so one-letter names show the chain's order at a
// glance. The walk starts at first(), which leaves the sentinel out; an empty list gives an empty
// string.
std::string names(const StudentList& list) {
  std::string out;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) out += r->name();
  return out;
}

TEST(Student, BlankValues) {
  Student blank;
  EXPECT_EQ(blank.name(), "空");
  EXPECT_EQ(blank.number(), 0);
  EXPECT_EQ(blank.sex(), "男");
  EXPECT_EQ(blank.dorm(), 0);
  EXPECT_EQ(blank.birth(), 0);
  EXPECT_EQ(blank.next(), nullptr);
}

// A node keeps short texts in itself and longer ones in a block of their
// own; a text can be set from a view of the record's own texts.
TEST(Student, ShortAndLongTextsAndTheirChanges) {
  const std::string longName(300, 'x');
  StudentList list;
  Student* record = list.linkAfter(list.head(), Student("张三", 1, "男", 2, 3));
  EXPECT_EQ(record->name(), "张三");
  EXPECT_EQ(record->sex(), "男");
  list.set(record, Field::kName, longName);
  EXPECT_EQ(record->name(), longName);
  EXPECT_EQ(record->sex(), "男");
  // The view points into the record's own name while the set rewrites the texts, so the new bytes
  // have to be taken before the old room is reused or freed.
  list.set(record, Field::kSex, record->name().substr(0, 5));
  EXPECT_EQ(record->sex(), "xxxxx");
  list.set(record, Field::kName, record->sex());
  EXPECT_EQ(record->name(), "xxxxx");
  Student moved(Student("xxxxx", 1, "y", 0, 0));
  EXPECT_EQ(moved.name(), "xxxxx");
  EXPECT_EQ(moved.number(), 1);
  Student empty("", 0, "", 0, 0);
  EXPECT_EQ(empty.name(), "");
}

// Name and sex together of up to kInlineTexts bytes live in the node, longer
// ones in a block: each side of that boundary, and crossings both ways.
TEST(Student, TextsAtTheInlineBoundary) {
  constexpr size_t kInline = Student::kInlineTexts;
  for (size_t total : {kInline - 1, kInline, kInline + 1}) {
    // The split runs from an empty name to an empty sex, because the bound counts both texts
    // together and not either one alone.
    for (size_t nameSize : {size_t{0}, size_t{1}, total / 2, total - 1, total}) {
      const std::string name(nameSize, 'n');
      const std::string sex(total - nameSize, 's');
      StudentList list;
      Student* record = list.linkAfter(list.head(), name, 7, sex, 8, 9);
      EXPECT_EQ(record->name(), name) << total << " " << nameSize;
      EXPECT_EQ(record->sex(), sex) << total << " " << nameSize;
      // Across the boundary and back, from views of the record's own texts.
      list.set(record, Field::kName, name + "+");
      // This view covers the whole sex, so the text is set to its own value: source and target are
      // the same bytes.
      list.set(record, Field::kSex, record->sex().substr(0, sex.size()));
      EXPECT_EQ(record->name(), name + "+");
      EXPECT_EQ(record->sex(), sex);
      list.set(record, Field::kName, record->name().substr(0, nameSize));
      EXPECT_EQ(record->name(), name);
      Student moved(Student(name, 1, sex, 2, 3));
      EXPECT_EQ(moved.name(), name);
      EXPECT_EQ(moved.sex(), sex);
      EXPECT_EQ(record->number(), 7);
      EXPECT_EQ(record->dorm(), 8);
      EXPECT_EQ(record->birth(), 9);
    }
  }
}

TEST(StudentList, EveryChangeGrowsTheGeneration) {
  StudentList list;
  uint64_t seen = list.generation();
  // Compares with the last seen generation and then moves the mark, so each call answers only for
  // the steps since the call before it. Two calls in a row must therefore give false the second
  // time.
  auto changed = [&] {
    const bool grew = list.generation() > seen;
    seen = list.generation();
    return grew;
  };
  Student* record = list.linkAfter(list.head(), Student());
  EXPECT_TRUE(changed()) << "a new record";
  list.set(record, Field::kDorm, 7);
  EXPECT_TRUE(changed()) << "an edited number";
  list.set(record, Field::kName, "x");
  EXPECT_TRUE(changed()) << "an edited text";
  StudentList more;
  more.linkAfter(more.head(), Student());
  list.appendAll(more);
  EXPECT_TRUE(changed()) << "appended records";
  list.deleteAfter(list.head());
  EXPECT_TRUE(changed()) << "a deleted record";
  EXPECT_FALSE(changed()) << "nothing changed";
}

// The records set since a generation, while only sets changed the list and
// no more than it remembers; anything else is unknown.
TEST(StudentList, RemembersTheRecordsSetSinceAGeneration) {
  StudentList list;
  Student* a = list.linkAfter(list.head(), Student());
  Student* b = list.linkAfter(a, Student());
  const uint64_t loaded = list.generation();
  // Room for kSetsKept pointers, the largest count the calls below get back apart from kUnknown.
  const Student* set[StudentList::kSetsKept];
  EXPECT_EQ(list.setsSince(loaded, set), 0u);
  list.set(b, Field::kDorm, 1);
  list.set(a, Field::kName, "x");
  list.set(b, Field::kBirth, 2);
  ASSERT_EQ(list.setsSince(loaded, set), 3u);
  // Oldest first, with one entry for each set: b was set twice and is listed twice, not merged.
  EXPECT_EQ(set[0], b);
  EXPECT_EQ(set[1], a);
  EXPECT_EQ(set[2], b);
  EXPECT_EQ(list.setsSince(list.generation() + 1, set), StudentList::kUnknown) << "a later one";

  const uint64_t beforeLink = list.generation();
  list.linkAfter(b, Student());
  list.set(a, Field::kDorm, 3);
  EXPECT_EQ(list.setsSince(beforeLink, set), StudentList::kUnknown) << "a link";
  // One set grows the generation by one, so going back one step covers just the set of a. The link
  // lies before that point and no longer makes the answer unknown.
  EXPECT_EQ(list.setsSince(list.generation() - 1, set), 1u) << "a set after the link";
  const uint64_t beforeDelete = list.generation();
  list.deleteAfter(b);
  EXPECT_EQ(list.setsSince(beforeDelete, set), StudentList::kUnknown) << "a delete";
  const uint64_t beforeAppend = list.generation();
  StudentList more;
  more.linkAfter(more.head(), Student());
  list.appendAll(more);
  EXPECT_EQ(list.setsSince(beforeAppend, set), StudentList::kUnknown) << "an append";

  const uint64_t beforeMany = list.generation();
  // Only the first of these changes the value, from 3 to 5; the others write 5 again and still
  // count. The history is then exactly full, and the next set pushes it past its limit.
  for (size_t i = 0; i < StudentList::kSetsKept; ++i) list.set(a, Field::kDorm, 5);
  EXPECT_EQ(list.setsSince(beforeMany, set), StudentList::kSetsKept);
  list.set(a, Field::kDorm, 6);
  EXPECT_EQ(list.setsSince(beforeMany, set), StudentList::kUnknown) << "more than it keeps";
}

TEST(StudentList, NewListHoldsOnlyTheSentinel) {
  StudentList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.first(), nullptr);
  // The sentinel is itself a blank Student, so its name reads like a blank record's; only first()
  // tells that the list holds none.
  EXPECT_EQ(list.head()->name(), "空");
}

class ListOfThree : public testing::Test {
 protected:
  void SetUp() override {
    Student* tail = list.head();
    for (const char* name : {"A", "B", "C"}) {
      // Each record goes behind the one just linked, giving A, B, C. Linking after head() every
      // time would give C, B, A.
      tail = list.linkAfter(tail, Student(name, 1, "x", 1, 1));
    }
  }
  StudentList list;
};

TEST_F(ListOfThree, LinkingAfterTheSentinelMakesTheFirstRecord) {
  list.linkAfter(list.head(), Student());
  EXPECT_EQ(names(list), "空ABC");
}

TEST_F(ListOfThree, DeletingTheFirstMiddleAndLastKeepsTheChainWhole) {
  list.deleteAfter(list.head());
  EXPECT_EQ(names(list), "BC");
  // The chain is now B, M, C. Deleting after B takes out M and then C, which leaves B as the last
  // node with a null next().
  list.linkAfter(list.first(), Student("M", 1, "x", 1, 1));
  list.deleteAfter(list.first());
  EXPECT_EQ(names(list), "BC");
  list.deleteAfter(list.first());
  EXPECT_EQ(names(list), "B");
  EXPECT_EQ(list.first()->next(), nullptr);
  list.deleteAfter(list.head());
  EXPECT_TRUE(list.empty());
}

TEST_F(ListOfThree, AppendingMovesTheOtherListsRecordsBehindTheLast) {
  list.linkAfter(list.head(), Student());
  StudentList more;
  more.linkAfter(more.head(), Student("D", 1, "x", 1, 1));
  list.appendAll(more);
  // A single blank name shows that the other list's sentinel did not come along with D.
  EXPECT_EQ(names(list), "空ABCD");
  EXPECT_TRUE(more.empty());
}

// Nodes come from blocks; a deleted node's room serves the next one.
TEST(StudentList, ManyRecordsLinkedAndDeleted) {
  StudentList list;
  Student* tail = list.head();
  for (int i = 0; i < 100000; ++i) {
    tail = list.linkAfter(tail, "某" + std::to_string(i), i, i % 2 ? "男" : "这是一个很长的性别", i, i);
  }
  for (int i = 0; i < 50000; ++i) list.deleteAfter(list.head());
  // The deletes left numbers 50000 to 99999. Each new record goes in front of the one before it,
  // so the last, 49999, ends up first, and 50000 old and 50000 new make 100000.
  for (int i = 0; i < 50000; ++i) list.linkAfter(list.head(), Student("新", i, "女", 0, 0));
  int count = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) ++count;
  EXPECT_EQ(count, 100000);
  EXPECT_EQ(list.first()->number(), 49999);
}

}  // namespace
}  // namespace qingwu
