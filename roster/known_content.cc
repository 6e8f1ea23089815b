/*
 * Keeps one note that pairs a list's serial and generation with a file's stamp, and answers later
 * questions by comparing with it. note() replaces the whole pairing and settles whether the stamp
 * alone is proof. If not, confirmByBytes() compares the file's digest and notes the file again.
 */
#include "roster/known_content.h"

#include "roster/content_digest.h"

namespace qingwu {
namespace {

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// With both nanosecond parts below 1000000000, one carry is enough: 0.7 s and 0.6 s give 1 s and
// 300000000 ns.
struct timespec plus(const struct timespec& a, const struct timespec& b) {
  struct timespec sum = {a.tv_sec + b.tv_sec, a.tv_nsec + b.tv_nsec};
  if (sum.tv_nsec >= 1000000000) {
    ++sum.tv_sec;
    sum.tv_nsec -= 1000000000;
  }
  return sum;
}

}  // namespace

struct timespec KnownContent::clockNow() {
  struct timespec now = {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// With a step of 1 s, a file changed at 10 s is settled from clock 11 s on, not yet at 10.9 s.
bool KnownContent::settledBefore(const FileStamp& stamp, const struct timespec& clockBefore) {
  // The change time is rounded down to the file system's step: a change at
  // the clock's time or later, in the same step, would keep it.
  return !earlier(clockBefore, plus(stamp.changed, stamp.resolution()));
}

void KnownContent::note(const StudentList& list, const FileStamp& stamp,
                        const struct timespec& clockBefore, std::optional<uint64_t> digest) {
  trusted_ = settledBefore(stamp, clockBefore);
  // An unsettled stamp without a digest could never be confirmed, so it counts as no note.
  known_ = trusted_ || digest.has_value();
  serial_ = list.serial();
  generation_ = list.generation();
  stamp_ = stamp;
  digest_ = digest;
}

bool KnownContent::matches(const StudentList& list, const FileStamp& now) const {
  return known_ && serial_ == list.serial() && generation_ == list.generation() && stamp_ == now;
}

bool KnownContent::stillHolds(const StudentList& list, const FileStamp& now) const {
  // forget() leaves trusted_ set; matches() is what tests known_.
  return trusted_ && matches(list, now);
}

std::optional<uint64_t> KnownContent::digestToConfirm(const StudentList& list,
                                                      const FileStamp& now) const {
  if (trusted_ || !matches(list, now)) return std::nullopt;
  return digest_;
}

std::optional<KnownContent::Held> KnownContent::heldOf(const StudentList& list,
                                                      const FileStamp& now) const {
  // A differing generation is no obstacle here: the noted one is handed back.
  if (!known_ || serial_ != list.serial() || !(stamp_ == now)) return std::nullopt;
  return Held{generation_, trusted_ ? std::nullopt : digest_};
}

bool KnownContent::confirmByBytes(int fd, const StudentList& list, const FileStamp& now,
                                  const struct timespec& clockBefore) {
  const std::optional<uint64_t> wanted = digestToConfirm(list, now);
  uint64_t digest = 0;
  if (!wanted || !digestOfFile(fd, &digest) || digest != *wanted) return false;
  // The newer clock reading may settle the same stamp, which spares the next digest.
  note(list, now, clockBefore, digest);
  return true;
}

}  // namespace qingwu
