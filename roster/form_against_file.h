#pragma once
// The saved form of a list held against the roster file it is to replace,
// block by block, up to the first block that differs: where a save's
// writing starts (roster_writing.cc). The whole form is the plain way, and
// the reference; with kept ends only the records between them are formed,
// and the ends are the file's own bytes (the two are held against each
// other in tests/unit/kept_ends_save_test.cc).

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "roster/content_digest.h"
#include "roster/saved_form.h"
#include "roster/student_list.h"

namespace qingwu {

// Where the saved form of a list can differ from a file known to hold the
// saved form of the same list at an earlier generation: when only records
// were set since, the bytes before the first of them and after the last are
// the file's still. The records in between are formed anew.
struct KeptEnds {
  const Student* from = nullptr;  // the first record set
  const Student* end = nullptr;   // the record after the last one set
  uint64_t head = 0;              // the file's bytes before `from`
  uint64_t tail = 0;              // the file's bytes after the last one set
  uint64_t fileSize = 0;
};

// The kept ends of `list` against a file of `fileSize` bytes that holds its
// saved form as it was at generation `held`; nothing where the list changed
// in another way since (records linked or deleted, many set).
std::optional<KeptEnds> keptEnds(const StudentList& list, uint64_t held, uint64_t fileSize);

class FormAgainstFile {
 public:
  // The whole form of `list` against the file open as `fd`.
  FormAgainstFile(const StudentList& list, int fd);
  // Only the records between `kept`'s ends; readable() tells whether the
  // file's bytes at the ends could be read (else the plain way is taken).
  FormAgainstFile(const KeptEnds& kept, int fd);
  FormAgainstFile(const FormAgainstFile&) = delete;
  FormAgainstFile& operator=(const FormAgainstFile&) = delete;

  static constexpr size_t kPiece = 1 << 16;

  // Whether a file of `fileSize` bytes holds the saved form already.
  bool heldBy(off_t fileSize) const {
    return block_.empty() && static_cast<uint64_t>(fileSize) == same_ + tail_;
  }
  // The bytes at the file's start that are the saved form's already.
  uint64_t same() const { return same_; }
  // The first block that differs (in the digest already); then next() gives
  // the blocks after it, adding them to the digest. The file's last tail()
  // bytes, from tailAt(), follow them.
  std::string_view differing() const { return block_; }
  std::string_view next() {
    const std::string_view block = form_.next();
    digest_.add(block);
    return block;
  }
  uint64_t tailAt() const { return tailAt_; }
  uint64_t tail() const { return tail_; }
  // Whether only the records between kept ends are formed.
  bool keptEnds() const { return kept_; }
  // Whether the file's bytes at the kept ends could be read.
  bool readable() const { return readable_; }
  SavedForm& rest() { return form_; }
  // Once next() is done: the digest of the whole saved form, where the file
  // could be read for it. Asked once.
  std::optional<uint64_t> digest();

 private:
  void compare();
  // Whether the file holds `block` at the end of the same bytes.
  bool fileHolds(std::string_view block, std::string& old) const;

  SavedForm form_;
  int fd_;
  ContentDigest digest_;
  bool readable_ = true;
  bool digestTaken_ = false;
  uint64_t same_ = 0;
  uint64_t tailAt_ = 0;
  uint64_t tail_ = 0;
  bool kept_ = false;
  std::string_view block_;
};

}  // namespace qingwu
