// A save after records were set in a list whose saved form the file held
// forms only the records from the first set to the last and copies the
// file's bytes before and after them. Every edge of that way is held
// against the plain form of the whole list (SavedForm::of), and the note of
// the new content must let the next load keep the list.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/as_user.h"
#include "roster/roster_file.h"
#include "roster/saved_form.h"
#include "unit/roster_calls.h"

#include "common/temporary_directory.h"
#include "unit/unnoticed_change.h"

namespace qingwu {
namespace {

namespace fs = std::filesystem;

// More than two blocks of the saved form.
constexpr size_t kRecords = 20000;

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Empty for equal bytes, else where they part: a diff of large texts
// would take long.
std::string difference(const std::string& got, const std::string& wanted) {
  if (got == wanted) return "";
  size_t at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
  return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (wanted " +
         std::to_string(wanted.size()) + ")";
}

struct stat statOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

std::string originalRoster() {
  StudentList list;
  Student* tail = list.head();
  for (size_t i = 0; i < kRecords; ++i) {
    const int32_t n = static_cast<int32_t>(i);
    tail = list.linkAfter(tail, "学生" + std::to_string(i), 1000000 + n, i % 2 ? "女" : "男",
                          n % 700, 20000101 + n % 28);
  }
  return SavedForm::of(list);
}

Student* recordAt(StudentList& list, size_t index) {
  Student* r = list.first();
  while (index-- > 0) r = r->next();
  return r;
}

Student* lastRecord(StudentList& list) {
  Student* r = list.first();
  while (r->next() != nullptr) r = r->next();
  return r;
}

// The index of the record that fills the first block of the saved form:
// the first block ends after it, and the second starts with the next.
size_t lastOfTheFirstBlock(StudentList& list) {
  uint64_t used = 0;
  size_t index = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next(), ++index) {
    used += SavedForm::sizeOf(*r);
    if (used >= SavedForm::kSavedFormBlock) return index;
  }
  return index;
}

using test::waitUntilSettled;

// Another program changes one byte of the roster in place, keeping its
// length and its modification time.
void changeInPlace(const std::string& path, size_t at) {
  const char old = readFile(path).at(at);
  ASSERT_TRUE(test::changeByteUnnoticed(path, at, old == '7' ? '8' : '7'));
}

struct EditCase {
  const char* what;
  // Edits the loaded list; the roster's path is there for a change on disk.
  std::function<void(StudentList&, const std::string&)> edit;
  bool writes = true;
};

void setDorm(StudentList& list, Student* record, int32_t dorm) {
  list.set(record, Field::kDorm, dorm);
}

const EditCase kCases[] = {
    {"the first record", [](StudentList& l, auto&) { setDorm(l, l.first(), 555); }},
    {"the last record", [](StudentList& l, auto&) { setDorm(l, lastRecord(l), 555); }},
    {"the last record of the first block",
     [](StudentList& l, auto&) { setDorm(l, recordAt(l, lastOfTheFirstBlock(l)), 555); }},
    {"the first record of the second block",
     [](StudentList& l, auto&) { setDorm(l, recordAt(l, lastOfTheFirstBlock(l) + 1), 555); }},
    {"a longer name",
     [](StudentList& l, auto&) { l.set(recordAt(l, 9000), Field::kName, "一个长得多的名字"); }},
    {"a shorter number, a negative one and a long name spilled out of the node",
     [](StudentList& l, auto&) {
       l.set(recordAt(l, 9000), Field::kNumber, 1);
       l.set(recordAt(l, 9001), Field::kBirth, -2147483647 - 1);
       l.set(recordAt(l, 9002), Field::kName, std::string(300, 'x'));
     }},
    {"the first and the last record",
     [](StudentList& l, auto&) {
       setDorm(l, lastRecord(l), 1);
       setDorm(l, l.first(), 123456);
     }},
    {"the same value again", [](StudentList& l, auto&) { setDorm(l, l.first(), l.first()->dorm()); },
     false},
    {"a change and back",
     [](StudentList& l, auto&) {
       const int32_t old = lastRecord(l)->dorm();
       setDorm(l, lastRecord(l), old + 1);
       setDorm(l, lastRecord(l), old);
     },
     false},
    {"more records set than the list remembers",
     [](StudentList& l, auto&) {
       for (size_t i = 0; i <= StudentList::kSetsKept; ++i) setDorm(l, recordAt(l, 100 * i), 9);
     }},
    {"a record deleted", [](StudentList& l, auto&) { l.deleteAfter(recordAt(l, 10)); }},
    {"the last record deleted",
     [](StudentList& l, auto&) {
       Student* before = l.first();
       while (before->next()->next() != nullptr) before = before->next();
       l.deleteAfter(before);
     }},
    {"a record inserted",
     [](StudentList& l, auto&) { l.linkAfter(recordAt(l, 10), Student("新", 7, "女", 1, 2)); }},
    {"a record set, then one deleted before it",
     [](StudentList& l, auto&) {
       setDorm(l, recordAt(l, 500), 1);
       l.deleteAfter(l.head());
     }},
    {"the file changed elsewhere, then the last record set",
     [](StudentList& l, const std::string& path) {
       changeInPlace(path, 3);
       setDorm(l, lastRecord(l), 555);
     }},
    {"the file changed elsewhere after the record set",
     [](StudentList& l, const std::string& path) {
       setDorm(l, lastRecord(l), 555);
       changeInPlace(path, static_cast<size_t>(statOf(path).st_size) - 4);
     }},
};

class KeptEndsSaveTest : public testing::Test {
 protected:
  // The save of `list` under `lock`: the file then holds the plain form, a
  // new file where something was to be written, and the next load keeps
  // the list.
  void saveAndCheck(RosterFile& roster, RosterLock& lock, StudentList& list, bool writes,
                    const std::string& what) {
    const ino_t before = statOf(path_).st_ino;
    ASSERT_TRUE(roster.save(lock, list).ok()) << what;
    EXPECT_EQ(difference(readFile(path_), SavedForm::of(list)), "") << what;
    EXPECT_EQ(statOf(path_).st_ino != before, writes) << what;
    const uint64_t saved = list.generation();
    ASSERT_TRUE(roster.load(lock, list).ok()) << what;
    if (writes) EXPECT_EQ(list.generation(), saved) << what << ": the note holds";
    EXPECT_EQ(difference(SavedForm::of(list), readFile(path_)), "") << what;
  }

  test::TemporaryDirectory made_{"qingwu-kept"};
  std::string dir_ = made_.path();
  std::string path_ = dir_ + "/Student.txt";
};

// Each case after a load whose note is trusted, and after one in the tick
// of the file's last change (confirmed by the digest of the bytes); then a
// second change saved after the first save, on its note.
TEST_F(KeptEndsSaveTest, EachEdgeWritesThePlainForm) {
  const std::string original = originalRoster();
  for (const bool settled : {true, false}) {
    for (const EditCase& c : kCases) {
      const std::string what = std::string(c.what) + (settled ? "" : " (racily clean)");
      std::ofstream(path_, std::ios::binary | std::ios::trunc) << original;
      if (settled) waitUntilSettled(path_);
      RosterFile roster(path_);
      StudentList& list = roster.records();
      RosterLock lock;
      ASSERT_TRUE(lockNow(roster, &lock).ok());
      ASSERT_TRUE(roster.load(lock, list).ok());
      ASSERT_TRUE(SavedForm::of(list) == original);
      c.edit(list, path_);
      saveAndCheck(roster, lock, list, c.writes, what);
      list.set(recordAt(list, kRecords / 2), Field::kBirth, 19991231);
      saveAndCheck(roster, lock, list, true, what + ", then a second change");
    }
  }
}

// Where the directory takes no new file, the roster is rewritten in place,
// which may have to move the tail: that way forms the whole list, after
// records were set too. Run as nobody, whom the directory refuses.
TEST_F(KeptEndsSaveTest, RewriteInPlaceAfterRecordsWereSetWritesThePlainForm) {
  const std::string original = originalRoster();
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << original;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir_.c_str(), test::kNobody, test::kNoGroup), 0);
    ASSERT_EQ(::chown(path_.c_str(), test::kNobody, test::kNoGroup), 0);
  }
  ::chmod(path_.c_str(), 0644);
  ::chmod(dir_.c_str(), 0555);
  const ino_t before = statOf(path_).st_ino;
  const int result = test::runAsNobody([&] {
    RosterFile roster(path_);
    StudentList& list = roster.records();
    RosterLock lock;
    if (!lockNow(roster, &lock).ok() || !roster.load(lock, list).ok()) return 1;
    // A longer record with the file's tail after it, which moves.
    list.set(recordAt(list, 3), Field::kName, "一个长得多的名字");
    setDorm(list, recordAt(list, 10), 555);
    if (!roster.save(lock, list).ok()) return 2;
    return readFile(path_) == SavedForm::of(list) ? 0 : 3;
  });
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(result, 0) << "1: not loaded, 2: not saved, 3: not the plain form";
  EXPECT_EQ(statOf(path_).st_ino, before) << "rewritten in place";
  EXPECT_NE(readFile(path_), original);
}

// The size a save counts for a record is the length of what it writes.
TEST(SavedFormSize, IsTheLengthOfTheRecordWritten) {
  const int32_t numbers[] = {0,       1,        -1,         9,          10,        -10,
                             99,      100,      999999999,  1000000000, 2147483647, -2147483647 - 1,
                             -999999, -1000000, 1234567890, 65536,      1048575};
  for (const int32_t n : numbers) {
    StudentList list;
    list.linkAfter(list.head(), Student("名字", n, "男", n, n == -2147483647 - 1 ? 0 : -n));
    EXPECT_EQ(SavedForm::sizeOf(*list.first()), SavedForm::of(list).size()) << n;
    EXPECT_EQ(SavedForm::sizeOf(list), SavedForm::of(list).size()) << n;
  }
}

}  // namespace
}  // namespace qingwu
