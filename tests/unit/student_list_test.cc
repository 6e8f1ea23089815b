#include "roster/student_list.h"

#include <gtest/gtest.h>

#include <string>

namespace qingwu {
namespace {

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

TEST(StudentList, NewListHoldsOnlyTheSentinel) {
  StudentList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.head()->name(), "空");
}

class ListOfThree : public testing::Test {
 protected:
  void SetUp() override {
    Student* tail = list.head();
    for (const char* name : {"A", "B", "C"}) {
      tail = list.linkAfter(tail, std::make_unique<Student>(name, 1, "x", 1, 1));
    }
  }
  StudentList list;
};

TEST_F(ListOfThree, LinkingAfterTheSentinelMakesTheFirstRecord) {
  list.linkAfter(list.head(), std::make_unique<Student>());
  EXPECT_EQ(names(list), "空ABC");
}

TEST_F(ListOfThree, DeletingTheFirstMiddleAndLastKeepsTheChainWhole) {
  list.deleteAfter(list.head());
  EXPECT_EQ(names(list), "BC");
  list.linkAfter(list.first(), std::make_unique<Student>("M", 1, "x", 1, 1));
  list.deleteAfter(list.first());
  EXPECT_EQ(names(list), "BC");
  list.deleteAfter(list.first());
  EXPECT_EQ(names(list), "B");
  EXPECT_EQ(list.first()->next(), nullptr);
  list.deleteAfter(list.head());
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace qingwu
