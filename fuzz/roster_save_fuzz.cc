// Random commands on a roster file, each a lock, a load, some edits of the
// run's list and a save: records set, linked and deleted, second saves, the
// file changed by another program between the load and the save. After
// every save the file holds exactly SavedForm::of(list), the plain form,
// whichever way the save took (a save that forms only the records set since
// the file's last known content keeps the rest of the file's bytes). And a
// note of the new content made in the tick of its change is confirmed by
// its bytes: the next load keeps the list instead of reading it again.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fuzz/fuzz_roster_path.h"
#include "roster/lock_waiter.h"
#include "roster/roster_file.h"
#include "roster/saved_form.h"

namespace {

using qingwu::Field;
using qingwu::RosterFile;
using qingwu::RosterLock;
using qingwu::SavedForm;
using qingwu::Student;
using qingwu::StudentList;

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void check(bool holds) {
  if (!holds) std::abort();
}

class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t number() {
    const uint8_t kind = byte();
    if (kind % 4 != 0) return static_cast<int32_t>(byte()) - 100;  // short ones
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return static_cast<int32_t>(value);
  }
  std::string text() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t length = byte() % 30 + 1;
    std::string out;
    for (size_t i = 0; i < length; ++i) {
      const uint8_t b = byte();
      if (b % 16 == 0) {
        out += "\xD5\xC5";  // a two-byte GBK character
      } else {
        out += kLetters[b % (sizeof kLetters - 1)];
      }
    }
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The record at `index` (modulo the count), or the sentinel of an empty list.
Student* recordAt(StudentList& list, size_t index) {
  size_t count = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) ++count;
  Student* at = list.head();
  if (count == 0) return at;
  for (size_t i = index % count + 1; i > 0; --i) at = at->next();
  return at;
}

std::string initialRoster(size_t records) {
  StudentList list;
  Student* tail = list.head();
  for (size_t i = 0; i < records; ++i) {
    const int32_t n = static_cast<int32_t>(i);
    tail = list.linkAfter(tail, "N" + std::to_string(i * 37 % 1000), n * 7919 - 50000,
                          i % 2 != 0 ? "F" : "M", n % 500, 20000101 + n);
  }
  return SavedForm::of(list);
}

// Another program changes the roster in place: a byte flipped with the
// length and the modification time kept, or bytes added at the end.
void changeElsewhere(Script& script) {
  const std::string path = fuzzRosterPath();
  struct stat before;
  if (::stat(path.c_str(), &before) != 0) std::abort();
  if (script.byte() % 2 == 0 && before.st_size > 0) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const off_t at = static_cast<off_t>(script.number() & 0x7fffffff) % before.st_size;
    file.seekg(at);
    char c = 0;
    file.get(c);
    file.seekp(at);
    file.put(c == '7' ? '8' : '7');
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  } else {
    std::ofstream(path, std::ios::app | std::ios::binary) << "X\t1\tM\t1\t1\n\n";
  }
}

// The lock as a command takes it (roster_command.h); nobody else holds it.
void lockRoster(const RosterFile& roster, RosterLock* lock) {
  qingwu::FileLocation location;
  check(roster.locate(&location));
  const std::function<void()> none;
  qingwu::SayingWaiter waiter(none);
  check(roster.lock(std::move(location), lock, waiter).ok());
}

// A save, and what it must leave: the plain form of the list, and, where
// it wrote a new file, a note that the next load keeps: trusted, or made in
// the tick of the file's change and confirmed by the digest of its bytes.
void saveAndCheck(RosterFile& roster, RosterLock& lock, StudentList& list, bool loadAfter) {
  struct stat before;
  check(::stat(fuzzRosterPath().c_str(), &before) == 0);
  check(roster.save(lock, list).ok());
  check(readFile(fuzzRosterPath()) == SavedForm::of(list));
  if (!loadAfter) return;
  struct stat info;
  check(::stat(fuzzRosterPath().c_str(), &info) == 0);
  const bool written = info.st_ino != before.st_ino;
  const uint64_t generation = list.generation();
  check(roster.load(lock, list).ok());
  if (written) check(list.generation() == generation);
  check(SavedForm::of(list) == readFile(fuzzRosterPath()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script(data, size);
  const uint8_t first = script.byte();
  // Now and then (one input in eight) a roster of more than one block of
  // the saved form (9000 of these records take 266 KB).
  const size_t records = (first & 0xE0) == 0xE0 ? 9000 + (first & 0x1f) : first % 40;
  std::ofstream(fuzzRosterPath(), std::ios::trunc | std::ios::binary) << initialRoster(records);

  RosterFile roster(fuzzRosterPath());
  StudentList& list = roster.records();
  for (int command = 0; command < 16 && !script.done(); ++command) {
    RosterLock lock;
    lockRoster(roster, &lock);
    check(roster.load(lock, list).ok());
    const int edits = script.byte() % 8;
    for (int edit = 0; edit < edits && !script.done(); ++edit) {
      const uint8_t op = script.byte();
      Student* at = recordAt(list, script.byte() | size_t{script.byte()} << 8);
      switch (op % 8) {
        case 0:
        case 1:
        case 2: {
          if (at == list.head()) break;
          const Field field = qingwu::kFields[script.byte() % qingwu::kFieldCount].field;
          if (field == Field::kName || field == Field::kSex) {
            list.set(at, field, script.text());
          } else {
            list.set(at, field, script.number());
          }
          break;
        }
        case 3:
          list.linkAfter(at, script.text(), script.number(), "M", script.number(), 1);
          break;
        case 4:
          if (at->next() != nullptr) list.deleteAfter(at);
          break;
        case 5:
          saveAndCheck(roster, lock, list, op & 0x10);
          break;
        case 6:
          changeElsewhere(script);
          break;
        case 7:
          // The same value again: nothing is to be written.
          if (at != list.head()) list.set(at, Field::kDorm, at->dorm());
          break;
      }
    }
    saveAndCheck(roster, lock, list, script.byte() & 1);
  }
  return 0;
}
