#pragma once
// A piece of work run in a child process that can neither take the program
// down with it nor reach anything else the program holds: the reader of a
// file from outside, whose parsers may crash or swell on what they are fed.
//
// The child's life, in runContained():
//   fork; in the child: every descriptor closed but the output pipe (and
//   standard input, output and error put on /dev/null), killed when the
//   parent dies, no new privileges, limits on memory and CPU time, no core
//   file; then work.prepare(), which may still open what it made itself;
//   then a seccomp filter that leaves only memory, reading and writing the
//   descriptors it has, and exiting; then work.run(), and _exit.
//   In the parent: the pipe read as it comes, within a wall-clock bound and
//   a bound on the bytes, each piece handed to the receiver; the child
//   killed at once when a bound is passed, the receiver refuses more or an
//   exception leaves; always reaped, with its resource use.
//
// Outcomes (ChildEnd), the first that holds:
//   kNotStarted  no pipe or no process could be made
//   kOverALimit  memory ran out, CPU time or wall-clock time ran out, or the
//                output grew past its bound
//   kStopped     the receiver refused more output
//   kDone        the work succeeded (exit status 0)
//   kRefused     the work said no (exit status kRefusedStatus)
//   kCrashed     any other signal or status
//
// Memory: RLIMIT_AS, the address space the child inherits plus the bound.
// Under AddressSanitizer, whose shadow memory takes terabytes of address
// space, the bound is the sanitizer's count of allocated bytes instead,
// checked on every allocation.

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace qingwu {

struct ChildLimits {
  size_t memoryBytes;   // beyond what the child inherits
  int cpuSeconds;
  int wallSeconds;
  size_t outputBytes;
};

// What runs in the child. Neither function may return by an exception; one
// that escapes ends the child as a crash (std::bad_alloc as memory that ran
// out).
class ContainedWork {
 public:
  virtual ~ContainedWork() = default;
  // Before the seccomp filter; false ends the child as kRefused.
  virtual bool prepare() { return true; }
  // Writes the output to `out`; true for success, false for kRefused.
  virtual bool run(int out) = 0;
};

// What the parent does with the child's output as it comes.
class ChildOutput {
 public:
  virtual ~ChildOutput() = default;
  // The next bytes; false stops the child (kStopped).
  virtual bool take(std::string_view bytes) = 0;
};

enum class ChildEnd { kNotStarted, kOverALimit, kStopped, kDone, kRefused, kCrashed };

struct ChildReport {
  ChildEnd end = ChildEnd::kNotStarted;
  long peakKiB = 0;  // the child's peak resident memory, from wait4
};

// The exit statuses the child uses: none that a sanitizer's report (1) or a
// C library's failure takes.
constexpr int kRefusedStatus = 71;
constexpr int kCrashedStatus = 72;
constexpr int kOverALimitStatus = 73;  // memory ran out, or the work found a limit passed

// Runs `work` in a contained child and hands its output to `output`.
// REQUIRES: the process has one thread (the child is forked, not executed).
ChildReport runContained(ContainedWork& work, ChildOutput& output, const ChildLimits& limits);

}  // namespace qingwu
