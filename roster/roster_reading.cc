// Reading the roster: under the lock, or as a reader that takes none
// (roster_locking.cc, point 5), and not at all while the list is known to
// hold what the file holds (KnownContent).

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <new>

#include "files/file_io.h"
#include "files/record_lock.h"
#include "roster/content_digest.h"
#include "roster/roster_file.h"
#include "roster/roster_file_parts.h"
#include "roster/roster_format.h"

namespace qingwu {
namespace {

constexpr size_t kReadBlock = 1 << 18;
// How long a reader without the lock goes on finding the file in the middle
// of an in-place rewrite before it gives up (kBeingSaved).
constexpr auto kMostReaderWait = std::chrono::seconds(2);

// Reads the roster open as `fd` into `list`; `savedForm` tells whether the
// file was exactly the form a save writes, `digest` takes in its bytes.
RosterStatus readRoster(int fd, StudentList& list, bool* savedForm, ContentDigest* digest) {
  try {
    RosterParser parser(list);
    std::string block(kReadBlock, '\0');
    for (off_t offset = 0;;) {
      const ssize_t got = readAt(fd, block.data(), block.size(), offset);
      if (got < 0) return RosterStatus::fromErrno(errno);
      if (got == 0) break;
      offset += got;
      const std::string_view bytes(block.data(), static_cast<size_t>(got));
      digest->add(bytes);
      if (!parser.feed(bytes)) break;
    }
    parser.finish();
    *savedForm = parser.canonical();
    return parser.status();
  } catch (const std::bad_alloc&) {
    return {RosterStatus::kOutOfMemory, 0};
  }
}

}  // namespace

RosterStatus RosterFile::load(RosterLock& lock, StudentList& list, LoadedFrom* from) {
  assert(lock.held());
  const struct timespec clock = KnownContent::clockNow();
  struct stat before;
  if (::fstat(lock.fd(), &before) != 0) return RosterStatus::fromErrno(errno);
  return readUnlessKnown(lock.fd(), FileStamp::of(before), clock, list, from);
}

RosterStatus RosterFile::load(const FileLocation& location, StudentList& list,
                              LoadedFrom* from) {
  const auto deadline = std::chrono::steady_clock::now() + kMostReaderWait;
  do {
    UniqueFd file = roster_file::openForReading(location);
    if (!file.valid()) return RosterStatus::fromErrno(errno);
    const struct timespec clock = KnownContent::clockNow();
    struct stat before;
    if (!roster_file::isRegularFile(file.get(), &before)) return RosterStatus::notARegularFile();
    const bool locked = tryRecordLock(file.get(), false);
    // A file system without record locks leaves the stamps to tell.
    if (locked || (errno != EAGAIN && errno != EACCES)) {
      RosterStatus status = readUnlessKnown(file.get(), FileStamp::of(before), clock, list, from);
      struct stat after;
      const bool whole =
          ::fstat(file.get(), &after) == 0 && FileStamp::of(after) == FileStamp::of(before);
      if (locked) releaseRecordLock(file.get());
      if (whole) return status;
      known_.forget();
    }
    list.clear();
    ::usleep(2000);
  } while (std::chrono::steady_clock::now() < deadline);
  return RosterStatus(RosterStatus::kBeingSaved, 0);
}

RosterStatus RosterFile::readUnlessKnown(int fd, const FileStamp& stamp,
                                         const struct timespec& clock, StudentList& list,
                                         LoadedFrom* from) {
  LoadedFrom found{stamp, true, std::nullopt};
  RosterStatus status;
  if (!known_.stillHolds(list, stamp)) {
    // A racily clean note that the file's bytes confirm holds as well.
    if (!known_.confirmByBytes(fd, list, stamp, clock)) {
      list.clear();
      ContentDigest content;
      status = readRoster(fd, list, &found.savedForm, &content);
      if (status.ok() && found.savedForm) known_.note(list, stamp, clock, content.value());
      if (!KnownContent::settledBefore(stamp, clock)) found.racyDigest = content.value();
    }
  }
  if (from != nullptr) *from = found;
  return status;
}

bool RosterFile::unchangedSince(const RosterLock& lock, const LoadedFrom& from) const {
  struct stat now;
  if (!lock.held() || ::fstat(lock.fd(), &now) != 0 || FileStamp::of(now) != from.stamp) {
    return false;
  }
  uint64_t digest = 0;
  return !from.racyDigest || (digestOfFile(lock.fd(), &digest) && digest == *from.racyDigest);
}

}  // namespace qingwu
