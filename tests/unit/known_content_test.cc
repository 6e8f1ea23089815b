#include "roster/known_content.h"

#include <gtest/gtest.h>

#include "files/file_identity.h"

namespace qingwu {
namespace {

FileStamp stampAt(struct timespec modified, struct timespec changed) {
  FileStamp stamp;
  stamp.identity = {1, 2};
  stamp.size = 10;
  stamp.modified = modified;
  stamp.changed = changed;
  return stamp;
}

// The step a stamp can have been kept in is never finer than the file
// system's: whole seconds, two on FAT, 10 ms on exFAT, 100 ns on NTFS.
TEST(FileStampResolution, IsNoFinerThanTheFileSystemsStep) {
  struct Case {
    struct timespec modified;
    struct timespec changed;
    struct timespec resolution;
  };
  const Case cases[] = {
      {{1700000001, 123456789}, {1700000001, 123456789}, {0, 1}},  // ext4, tmpfs
      {{1700000001, 0}, {1700000001, 0}, {1, 0}},                  // ext4 -I 128
      {{1700000000, 0}, {1700000000, 0}, {2, 0}},                  // FAT, or a second
      {{1700000002, 500000000}, {1700000002, 370000000}, {0, 10000000}},  // exFAT
      {{1700000002, 123456700}, {1700000002, 987654300}, {0, 100}},       // NTFS
      {{1700000003, 4000000}, {1700000003, 8000000}, {0, 4000000}},  // a step of 4 ms
      // A time set by hand on a fine file system: the change time tells.
      {{1600000000, 0}, {1700000003, 123456789}, {0, 1}},
  };
  for (const Case& c : cases) {
    const struct timespec got = stampAt(c.modified, c.changed).resolution();
    EXPECT_EQ(got.tv_sec, c.resolution.tv_sec) << c.changed.tv_nsec;
    EXPECT_EQ(got.tv_nsec, c.resolution.tv_nsec) << c.changed.tv_nsec;
  }
}

// A stamp is settled when the clock, read before it was found, lay past
// the end of the step that its change time stands for.
TEST(FileStampResolution, SettledOnlyPastTheStepOfTheLastChange) {
  struct Case {
    struct timespec changed;
    struct timespec clock;
    bool settled;
  };
  const Case cases[] = {
      {{100, 0}, {100, 500000000}, false},  // whole seconds: a change now would keep it
      {{101, 0}, {101, 999999999}, false},
      {{101, 0}, {102, 0}, true},
      {{100, 0}, {101, 999999999}, false},  // two seconds (an even second)
      {{100, 0}, {102, 0}, true},
      {{100, 123456789}, {100, 123456789}, false},  // nanoseconds: the same tick
      {{100, 123456789}, {100, 123456790}, true},
      {{100, 123456789}, {99, 999999999}, false},   // a change time ahead of the clock
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KnownContent::settledBefore(stampAt(c.changed, c.changed), c.clock), c.settled)
        << c.changed.tv_sec << "." << c.changed.tv_nsec << " at " << c.clock.tv_sec << "."
        << c.clock.tv_nsec;
  }
}

// A note made in the second of a whole-second change is held only with the
// digest that the file's bytes must confirm; later in time, it is trusted.
TEST(KnownContentNote, InTheSecondOfTheChangeItIsRacilyClean) {
  StudentList list;
  const FileStamp stamp = stampAt({100, 0}, {101, 0});
  KnownContent known;
  known.note(list, stamp, {101, 400000000}, 42);
  EXPECT_FALSE(known.stillHolds(list, stamp));
  EXPECT_EQ(known.digestToConfirm(list, stamp), std::optional<uint64_t>(42));
  known.note(list, stamp, {101, 400000000});
  EXPECT_FALSE(known.stillHolds(list, stamp)) << "without a digest nothing is known";
  known.note(list, stamp, {102, 1000000});
  EXPECT_TRUE(known.stillHolds(list, stamp));
}

}  // namespace
}  // namespace qingwu
