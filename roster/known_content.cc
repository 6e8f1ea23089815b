#include "roster/known_content.h"

namespace qingwu {
namespace {

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

struct timespec KnownContent::clockNow() {
  struct timespec now = {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

void KnownContent::note(const StudentList& list, const FileStamp& stamp,
                        const struct timespec& clockBefore) {
  known_ = earlier(stamp.changed, clockBefore);
  serial_ = list.serial();
  generation_ = list.generation();
  stamp_ = stamp;
}

bool KnownContent::stillHolds(const StudentList& list, const FileStamp& now) const {
  return known_ && serial_ == list.serial() && generation_ == list.generation() && stamp_ == now;
}

}  // namespace qingwu
