// The contained child: whatever its work does, the parent gets an outcome,
// never a crash of its own, and nothing of the child is left.

#include "process/contained_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace qingwu {
namespace {

class Work : public ContainedWork {
 public:
  explicit Work(std::function<bool(int)> run) : run_(std::move(run)) {}
  bool run(int out) override { return run_(out); }

 private:
  std::function<bool(int)> run_;
};

class Collect : public ChildOutput {
 public:
  bool take(std::string_view bytes) override {
    got += bytes;
    // False asks for no more bytes. With stopAfter at 1, the first "more" already gives false; the
    // default of SIZE_MAX is out of reach.
    return got.size() < stopAfter;
  }
  std::string got;
  size_t stopAfter = SIZE_MAX;
};

// Kept small so that the endless cases end soon: the first value is 64 MiB, the last 1 MiB.
constexpr ChildLimits kLimits{size_t{64} << 20, 1, 5, size_t{1} << 20};

ChildReport runWork(std::function<bool(int)> run, Collect* output,
                    const ChildLimits& limits = kLimits) {
  Work work(std::move(run));
  return runContained(work, *output, limits);
}

struct EndCase {
  const char* name;
  std::function<bool(int)> run;
  ChildEnd end;
};

TEST(ContainedChild, EveryWayOfEndingHasItsOutcome) {
  const EndCase cases[] = {
      {"done", [](int out) { return writeAll(out, "cells"); }, ChildEnd::kDone},
      {"refused", [](int) { return false; }, ChildEnd::kRefused},
      {"null write", [](int) {
         *static_cast<volatile int*>(nullptr) = 1;
         return true;
       }, ChildEnd::kCrashed},
      {"abort", [](int) -> bool { std::abort(); }, ChildEnd::kCrashed},
      {"exception", [](int) -> bool { throw 1; }, ChildEnd::kCrashed},
      {"endless memory", [](int) {
         std::vector<std::string*> kept;
         // The pointers stay in kept and nothing is freed, so each turn holds another 1 MiB.
         for (;;) kept.push_back(new std::string(1 << 20, 'x'));
         return true;
       }, ChildEnd::kOverALimit},
      {"one huge block", [](int) {
         // 16 GiB in a single request, where the case before grows step by step. The volatile
         // write keeps the unused allocation from being optimized away.
         volatile char* block = new char[size_t{1} << 34];
         block[0] = 1;
         return true;
       }, ChildEnd::kOverALimit},
      {"endless CPU", [](int) {
         // The volatile counter gives the loop a side effect; C++ lets a compiler assume that a
         // loop without one ends.
         for (volatile unsigned spin = 0;; spin = spin + 1) {
         }
         return true;
       }, ChildEnd::kOverALimit},
      {"endless output", [](int out) {
         const std::string block(1 << 16, 'x');
         while (writeAll(out, block)) {
         }
         return true;
       }, ChildEnd::kOverALimit},
  };
  for (const EndCase& c : cases) {
    Collect output;
    EXPECT_EQ(runWork(c.run, &output).end, c.end) << c.name;
  }
  // The cases compare only the way of ending, so this run checks that the bytes arrive too.
  Collect output;
  runWork([](int out) { return writeAll(out, "cells"); }, &output);
  EXPECT_EQ(output.got, "cells");
}

// The descriptors of the process that are open, from 0 up to `most`
// (fstat, one of the few calls the child may make).
std::vector<int> openDescriptors(int most) {
  std::vector<int> open;
  for (int fd = 0; fd <= most; ++fd) {
    struct stat info;
    if (::fstat(fd, &info) == 0 || errno != EBADF) open.push_back(fd);
  }
  return open;
}

TEST(ContainedChild, HasNoOtherDescriptorAndOpensNothing) {
  // Descriptors of the parent's: one inherited from the shell right above
  // the one the child writes to (4, not close-on-exec), and one far above.
  const int opened = ::open("/dev/null", O_RDONLY);
  const int roster = ::fcntl(opened, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(roster, 10);
  const bool fourWasFree = ::fcntl(4, F_GETFD) == -1;
  ASSERT_EQ(::dup2(opened, 4), 4);
  ::close(opened);
  Collect output;
  const ChildReport report = runWork([](int out) {
    std::string seen;
    for (int fd : openDescriptors(4096)) seen += std::to_string(fd) + " ";
    struct stat info;
    struct stat null;
    ::stat("/dev/null", &null);
    const int standard = ::fstat(0, &info) == 0 && info.st_rdev == null.st_rdev ? 1 : 0;
    seen += standard == 1 ? "null " : "not-null ";
    const int opened = ::open("/etc/passwd", O_RDONLY);
    seen += opened < 0 ? "refused" : "opened";
    return writeAll(out, seen);
  }, &output);
  ::close(roster);
  if (fourWasFree) ::close(4);
  EXPECT_EQ(report.end, ChildEnd::kDone);
  // Standard input, output and error on /dev/null, the output pipe (3), nothing else.
  EXPECT_EQ(output.got, "0 1 2 3 null refused");
}

TEST(ContainedChild, AReceiverThatStopsEndsTheChild) {
  Collect output;
  output.stopAfter = 1;
  const ChildReport report = runWork([](int out) {
    while (writeAll(out, "more")) {
    }
    return true;
  }, &output);
  EXPECT_EQ(report.end, ChildEnd::kStopped);
}

// An exception in the parent while the child runs kills and reaps it.
class ThrowingOutput : public ChildOutput {
 public:
  bool take(std::string_view bytes) override {
    // The child's number is kept before the throw, as the test needs it afterwards to look for the
    // process.
    pid += bytes;
    throw std::runtime_error("the parent fails");
  }
  std::string pid;
};

TEST(ContainedChild, AParentThatFailsLeavesNoChild) {
  Work work([](int out) {
    writeAll(out, std::to_string(::getpid()));
    // The child never ends by itself, so its absence later must come from the parent's cleanup.
    for (;;) ::pause();
    return true;
  });
  ThrowingOutput output;
  EXPECT_THROW(runContained(work, output, kLimits), std::runtime_error);
  ASSERT_FALSE(output.pid.empty());
  // Signal 0 is not delivered and only asks whether the process exists. A killed child that nobody
  // has waited for still exists as a zombie, so ESRCH shows that it was reaped as well.
  EXPECT_EQ(::kill(std::stoi(output.pid), 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace qingwu
