#include "process/contained_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "files/file_io.h"
#include "files/unique_fd.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QINGWU_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QINGWU_ADDRESS_SANITIZER 1
#endif

#ifdef QINGWU_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// g++ ships the sanitizer runtime with these entry points but not their header.
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif
#endif

#ifdef QINGWU_ADDRESS_SANITIZER
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }
#endif

namespace qingwu {
namespace {

// The descriptor the child writes its output to.
constexpr int kOutputFd = 3;

[[noreturn]] void outOfMemory() { ::_exit(kOverALimitStatus); }

#ifdef QINGWU_ADDRESS_SANITIZER
// The sanitizer's hooks take no context: the child's bound lives here, set
// once in the child before its work starts.
size_t allocationBound = 0;

void checkAllocatedBytes(const volatile void*, size_t) {
  if (__sanitizer_get_current_allocated_bytes() > allocationBound) outOfMemory();
}

// The sanitizer installs no hook without a free hook beside it.
void noteFreedBytes(const volatile void*) {}

void limitMemory(size_t bytes) {
  allocationBound = __sanitizer_get_current_allocated_bytes() + bytes;
  __sanitizer_install_malloc_and_free_hooks(checkAllocatedBytes, noteFreedBytes);
}

// A sanitizer's report ends the child as the crash it stands for, not with
// the sanitizer's exit status 1, which would read as the work's refusal.
// g++ links UBSan as a runtime of its own, which the death callback does not
// reach; UBSan starts at its first report, where the child can no longer
// read UBSAN_OPTIONS from /proc, so its options come from the program.
void crashOnSanitizerReports() {
  __sanitizer_set_death_callback([] { ::_exit(kCrashedStatus); });
}

// What the sanitizer's own reports need beyond a reader's calls: a pipe to
// test whether memory is readable (UBSan's type checks) and the executable's
// name for the stack trace.
bool allowTheSanitizersCalls(scmp_filter_ctx filter) {
  bool made = true;
  for (int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(readlink), SCMP_SYS(readlinkat)}) {
    made = made && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
  }
  return made;
}
#else
void crashOnSanitizerReports() {}
bool allowTheSanitizersCalls(scmp_filter_ctx) { return true; }

// The address space the process has mapped now, in bytes.
size_t mappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  unsigned long pages = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

void limitMemory(size_t bytes) {
  const rlim_t bound = mappedBytes() + bytes;
  const struct rlimit limit = {bound, bound};
  ::setrlimit(RLIMIT_AS, &limit);
}
#endif

// Memory, reading and writing the descriptors the child has, threads of its
// own (liborcus reads an .ods with two) and exiting; any other call fails
// with EPERM. Signals the child sends go only to itself (abort()). clone3
// says it is not there, which makes the C library make a thread with clone,
// whose flags a filter can see. False where the kernel has no seccomp.
// A new workbook reader (spreadsheet/workbooks/workbook_formats.h) that
// needs a call beyond these has it added to this list, with its reason; what
// needs the file system belongs in its format's preparation instead, which
// runs before the filter.
bool allowOnlyWhatAReaderNeeds() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr) return false;
  const int allowed[] = {
      SCMP_SYS(read),     SCMP_SYS(write),       SCMP_SYS(readv),        SCMP_SYS(writev),
      SCMP_SYS(pread64),  SCMP_SYS(lseek),       SCMP_SYS(fstat),        SCMP_SYS(newfstatat),
      SCMP_SYS(close),    SCMP_SYS(mmap),        SCMP_SYS(munmap),       SCMP_SYS(mremap),
      SCMP_SYS(mprotect), SCMP_SYS(madvise),     SCMP_SYS(brk),          SCMP_SYS(futex),
      SCMP_SYS(getpid),   SCMP_SYS(gettid),      SCMP_SYS(rt_sigprocmask),
      SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
      SCMP_SYS(clock_gettime), SCMP_SYS(exit),   SCMP_SYS(exit_group),   SCMP_SYS(sched_yield),
      SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_getaffinity),
  };
  bool made = true;
  for (int call : allowed) made = made && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
  made = made && allowTheSanitizersCalls(filter);
  const auto self = static_cast<scmp_datum_t>(::getpid());
  made = made &&
         seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self)) == 0 &&
         seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, self)) == 0;
  made = made &&
         seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
         seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                          SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0;
  made = made && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return made;
}

// Everything of the child before its work: what it holds, what it may take.
void contain(int output, const ChildLimits& limits) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  // The program's own handlers (the terminal's restore) are not the child's.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0 || ::dup2(output, kOutputFd) < 0) ::_exit(kCrashedStatus);
  for (int standard = 0; standard < 3; ++standard) {
#ifdef QINGWU_ADDRESS_SANITIZER
    if (standard == STDERR_FILENO) continue;  // where the sanitizer reports
#endif
    ::dup2(null, standard);
  }
  ::close_range(kOutputFd + 1, ~0U, 0);
  const struct rlimit noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  const auto cpu = static_cast<rlim_t>(limits.cpuSeconds);
  const struct rlimit cpuTime = {cpu, cpu + 1};
  ::setrlimit(RLIMIT_CPU, &cpuTime);
  std::set_new_handler(outOfMemory);
  crashOnSanitizerReports();
  limitMemory(limits.memoryBytes);
}

[[noreturn]] void runChild(ContainedWork& work, int output, const ChildLimits& limits) {
  int status = kCrashedStatus;
  try {
    contain(output, limits);
    if (!work.prepare()) ::_exit(kRefusedStatus);
    allowOnlyWhatAReaderNeeds();  // where the kernel has none, the limits still hold
    status = work.run(kOutputFd) ? 0 : kRefusedStatus;
  } catch (const std::bad_alloc&) {
    status = kOverALimitStatus;
  } catch (...) {
    status = kCrashedStatus;
  }
  ::_exit(status);
}

// The child, killed and reaped when its owner goes before it was waited for.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait(nullptr);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void kill() { ::kill(pid_, SIGKILL); }

  // Waits for the child's end; its status, and its resource use in `usage`.
  int wait(struct rusage* usage) {
    int status = 0;
    struct rusage ignored;
    while (::wait4(pid_, &status, 0, usage != nullptr ? usage : &ignored) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

long millisecondsLeft(const struct timespec& deadline) {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long left = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return left > 0 ? left : 0;
}

enum class Reading { kToTheEnd, kOverALimit, kStopped };

// Reads the child's output to its end, or until a bound is passed or the
// receiver refuses more.
Reading readOutput(int fd, ChildOutput& output, const ChildLimits& limits) {
  struct timespec deadline;
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += limits.wallSeconds;
  size_t total = 0;
  char buffer[1 << 16];
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    const long wait = millisecondsLeft(deadline);
    const int polled = ::poll(&ready, 1, static_cast<int>(wait));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return Reading::kOverALimit;  // out of time
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Reading::kToTheEnd;
    total += static_cast<size_t>(got);
    if (total > limits.outputBytes) return Reading::kOverALimit;
    if (!output.take(std::string_view(buffer, static_cast<size_t>(got)))) return Reading::kStopped;
  }
}

ChildEnd endOf(int status) {
  if (WIFEXITED(status)) {
    switch (WEXITSTATUS(status)) {
      case 0: return ChildEnd::kDone;
      case kRefusedStatus: return ChildEnd::kRefused;
      case kOverALimitStatus: return ChildEnd::kOverALimit;
      default: return ChildEnd::kCrashed;
    }
  }
  // SIGXCPU and SIGKILL come with the CPU limit (and the system's own
  // out-of-memory killer); any other signal is a crash.
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    return ChildEnd::kOverALimit;
  }
  return ChildEnd::kCrashed;
}

}  // namespace

ChildReport runContained(ContainedWork& work, ChildOutput& output, const ChildLimits& limits) {
  ChildReport report;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return report;
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return report;
  if (pid == 0) runChild(work, writeEnd.get(), limits);
  ChildProcess child(pid);
  writeEnd.reset();
  const Reading reading = readOutput(readEnd.get(), output, limits);
  if (reading != Reading::kToTheEnd) child.kill();
  struct rusage usage = {};
  const int status = child.wait(&usage);
  report.peakKiB = usage.ru_maxrss;
  report.end = reading == Reading::kOverALimit ? ChildEnd::kOverALimit
               : reading == Reading::kStopped  ? ChildEnd::kStopped
                                               : endOf(status);
  return report;
}

}  // namespace qingwu
