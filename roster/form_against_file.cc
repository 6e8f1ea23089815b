#include "roster/form_against_file.h"

#include <algorithm>
#include <cstring>

#include "files/file_io.h"

namespace qingwu {

std::optional<KeptEnds> keptEnds(const StudentList& list, uint64_t held, uint64_t fileSize) {
  const Student* set[StudentList::kSetsKept];
  const size_t count = list.setsSince(held, set);
  if (count == StudentList::kUnknown || count == 0) return std::nullopt;
  KeptEnds kept;
  kept.fileSize = fileSize;
  const Student* last = nullptr;
  uint64_t after = 0;  // the bytes after the last record set so far
  for (const Student* r = list.first(); r != nullptr; r = r->next()) {
    if (std::find(set, set + count, r) != set + count) {
      if (kept.from == nullptr) kept.from = r;
      last = r;
      after = 0;
    } else if (kept.from == nullptr) {
      kept.head += SavedForm::sizeOf(*r);
    } else {
      after += SavedForm::sizeOf(*r);
    }
  }
  if (kept.from == nullptr || kept.head + after > fileSize) return std::nullopt;
  kept.end = last->next();
  kept.tail = after;
  return kept;
}

FormAgainstFile::FormAgainstFile(const StudentList& list, int fd) : form_(list), fd_(fd) {
  compare();
}

FormAgainstFile::FormAgainstFile(const KeptEnds& kept, int fd)
    : form_(kept.from, kept.end),
      fd_(fd),
      same_(kept.head),
      tailAt_(kept.fileSize - kept.tail),
      tail_(kept.tail),
      kept_(true) {
  // The digest is of all the bytes written: the head's are read back. An
  // end that cannot be read sends the save the plain way, which copies
  // only what it could read and compare.
  ContentDigest tailRead;
  readable_ = addFileBytes(fd, 0, kept.head, &digest_) &&
              addFileBytes(fd, tailAt_, tail_, &tailRead);
  if (readable_) compare();
}

std::optional<uint64_t> FormAgainstFile::digest() {
  if (!readable_ || digestTaken_ || !addFileBytes(fd_, tailAt_, tail_, &digest_)) {
    return std::nullopt;
  }
  digestTaken_ = true;  // the tail is in: asked once
  return digest_.value();
}

void FormAgainstFile::compare() {
  // The file is read in small pieces: the list is whole in memory now.
  std::string old(kPiece, '\0');
  for (block_ = form_.next(); !block_.empty(); block_ = form_.next()) {
    digest_.add(block_);
    if (!fileHolds(block_, old)) break;
    same_ += block_.size();
  }
}

bool FormAgainstFile::fileHolds(std::string_view block, std::string& old) const {
  for (size_t at = 0; at < block.size(); at += kPiece) {
    const size_t size = std::min(kPiece, block.size() - at);
    const ssize_t got = readAt(fd_, old.data(), size, static_cast<off_t>(same_ + at));
    if (got != static_cast<ssize_t>(size) ||
        std::memcmp(old.data(), block.data() + at, size) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace qingwu
