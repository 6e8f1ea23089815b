/*
 * Copies one named stream out of a compound file that lies whole in memory. open() has to succeed
 * before read(): it takes the sector sizes from the header, builds the FAT, and with it follows
 * the chains of the directory, the mini FAT and the mini stream. read() then looks the name up
 * among the directory entries and gathers the stream's sectors, from the file or, for a small
 * stream, from the mini stream. The class keeps a view of the file, so the bytes must outlive it.
 */
#include "spreadsheet/workbooks/compound_file.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qingwu {
namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kHeaderSize = 512;
constexpr size_t kEntrySize = 128;

// Little-endian, whatever the machine: the bytes D0 CF give 0xCFD0. Nothing is checked here; the
// caller makes sure that at + 1 is inside.
uint16_t u16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t u32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(u16(bytes, at)) | static_cast<uint32_t>(u16(bytes, at + 2)) << 16;
}

struct Entry {
  std::string name;  // its UTF-16 name, ASCII characters only (others as '?')
  uint8_t type;      // 1 storage, 2 stream, 5 root
  uint32_t left, right, child, start;
  uint64_t size;
};

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view file) : file_(file) {}

  bool open() {
    if (file_.size() < kHeaderSize ||
        file_.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
      return false;
    }
    const uint16_t sectorShift = u16(file_, 0x1E);
    const uint16_t miniShift = u16(file_, 0x20);
    // Shift 9 means sectors of 512 bytes and 12 of 4096; mini sectors must be 1 << 6 = 64 bytes,
    // which miniChain() counts on.
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6) return false;
    sectorSize_ = size_t{1} << sectorShift;
    miniCutoff_ = u32(file_, 0x38);
    // The FAT's sectors: 109 named in the header, the rest in a chain of
    // DIFAT sectors.
    std::vector<uint32_t> fatSectors;
    for (size_t i = 0; i < 109; ++i) {
      const uint32_t sector = u32(file_, 0x4C + 4 * i);
      if (sector < kEndOfChain) fatSectors.push_back(sector);
    }
    uint32_t difat = u32(file_, 0x44);
    for (size_t hops = 0; difat < kEndOfChain; ++hops) {
      // A chain with more links than the file has sectors runs in a circle.
      if (hops > sectorCount()) return false;
      const std::string_view sector = sectorAt(difat);
      if (sector.empty()) return false;
      // The last four bytes are the link to the next DIFAT sector, so a sector of 512 bytes has
      // room for 127 FAT sector numbers.
      for (size_t i = 0; i + 4 < sector.size(); i += 4) {
        const uint32_t at = u32(sector, i);
        if (at < kEndOfChain) fatSectors.push_back(at);
      }
      difat = u32(sector, sector.size() - 4);
    }
    for (const uint32_t at : fatSectors) {
      const std::string_view sector = sectorAt(at);
      if (sector.empty()) return false;
      // The sectors are joined in order, so that fat_[n] is the sector that follows sector n.
      for (size_t i = 0; i < sector.size(); i += 4) fat_.push_back(u32(sector, i));
    }
    std::string directory;
    // No length is read for the directory: the file's size as the limit makes chain() go on to the
    // end mark.
    if (!chain(u32(file_, 0x30), fat_, file_.size(), &directory)) return false;
    for (size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
      // Unused entries are kept too, since left, right and child are indexes into this list.
      entries_.push_back(entryAt(std::string_view(directory).substr(at, kEntrySize)));
    }
    if (entries_.empty() || entries_[0].type != 5) return false;
    // The small streams live in the root's stream, sector by 64-byte sector.
    std::string miniFat;
    if (!chain(u32(file_, 0x3C), fat_, file_.size(), &miniFat)) return false;
    for (size_t i = 0; i + 4 <= miniFat.size(); i += 4) miniFat_.push_back(u32(miniFat, i));
    return chain(entries_[0].start, fat_, entries_[0].size, &miniStream_);
  }

  bool read(std::string_view name, std::string* content) const {
    // The root's own entries: a tree of siblings under its child.
    std::vector<uint32_t> pending = {entries_[0].child};
    for (size_t visited = 0; !pending.empty() && visited <= entries_.size(); ++visited) {
      const uint32_t at = pending.back();
      pending.pop_back();
      if (at >= entries_.size()) continue;
      const Entry& entry = entries_[at];
      if (entry.type == 2 && sameName(entry.name, name)) {
        // With a cutoff of 4096, a stream of 4095 bytes lies in mini sectors and one of 4096 in
        // the file's own.
        if (entry.size < miniCutoff_) return miniChain(entry.start, entry.size, content);
        return chain(entry.start, fat_, entry.size, content);
      }
      // Both links are followed whatever the order of the names; child is not, so a stream inside
      // an inner storage is not found.
      pending.push_back(entry.left);
      pending.push_back(entry.right);
    }
    return false;
  }

 private:
  size_t sectorCount() const { return file_.size() / sectorSize_; }

  // Sector n lies after the header, which takes one sector's room.
  std::string_view sectorAt(uint32_t n) const {
    const size_t at = (static_cast<size_t>(n) + 1) * sectorSize_;
    if (n >= sectorCount() || at + sectorSize_ > file_.size()) return {};
    return file_.substr(at, sectorSize_);
  }

  // The chain of sectors from `start`, `size` bytes of it (no more than
  // the chain holds, and never more than the file: a stream lies in it).
  bool chain(uint32_t start, const std::vector<uint32_t>& table, uint64_t size,
             std::string* out) const {
    out->clear();
    if (size > file_.size()) size = file_.size();
    for (uint32_t at = start; at != kEndOfChain && out->size() < size;) {
      const std::string_view sector = sectorAt(at);
      if (sector.empty() || at >= table.size() || out->size() > file_.size()) return false;
      // For 1000 bytes in 512-byte sectors this takes 512, then 488.
      out->append(sector.substr(0, static_cast<size_t>(size) - out->size()));
      at = table[at];
    }
    // A chain that ends early is an error, except when the limit is the file's size: then the
    // chain's end is taken as the stream's end.
    return start == kEndOfChain || start == kNoStream || out->size() == size ||
           (size == file_.size() && !out->empty());
  }

  // Unlike chain(), it accepts no short chain, and mini sector n starts at n * 64 with no header
  // before it.
  bool miniChain(uint32_t start, uint64_t size, std::string* out) const {
    out->clear();
    constexpr size_t kMini = 64;
    for (uint32_t at = start; at != kEndOfChain && out->size() < size;) {
      const size_t offset = static_cast<size_t>(at) * kMini;
      if (at >= miniFat_.size() || offset + kMini > miniStream_.size() ||
          out->size() > miniStream_.size()) {
        return false;
      }
      out->append(miniStream_, offset,
                  std::min<size_t>(kMini, static_cast<size_t>(size) - out->size()));
      at = miniFat_[at];
    }
    return out->size() == size;
  }

  static Entry entryAt(std::string_view bytes) {
    Entry entry;
    // The length counts bytes and includes the closing zero: 18 for the 8 letters of Workbook.
    const size_t length = std::min<size_t>(u16(bytes, 64), 64);
    for (size_t i = 0; i + 1 < length; i += 2) {
      const uint16_t c = u16(bytes, i);
      if (c == 0) break;
      entry.name += c < 0x80 ? static_cast<char>(c) : '?';
    }
    entry.type = static_cast<uint8_t>(bytes[66]);
    entry.left = u32(bytes, 68);
    entry.right = u32(bytes, 72);
    entry.child = u32(bytes, 76);
    entry.start = u32(bytes, 116);
    entry.size = u32(bytes, 120);  // the high half is not to be trusted in version 3
    return entry;
  }

  static bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
        return false;
      }
    }
    return true;
  }

  std::string_view file_;
  size_t sectorSize_ = 512;
  uint32_t miniCutoff_ = 4096;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::string miniStream_;
};

}  // namespace

// After false, the content may hold the start of a broken stream.
bool readCompoundStream(std::string_view file, std::string_view name, std::string* content) {
  content->clear();
  CompoundFile compound(file);
  return compound.open() && compound.read(name, content);
}

}  // namespace qingwu
