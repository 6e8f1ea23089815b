#include "spreadsheet/workbooks/zip_parts.h"

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cctype>
#include <cstdint>

#include "spreadsheet/workbooks/workbook_limits.h"

namespace qingwu {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

uint32_t u32At(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

uint16_t u16At(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Deflate's best: 258 bytes from a code of two bits, about 1032 to 1; a
// part that claims more than that of its compressed bytes does not hold
// what its headers say.
constexpr uint64_t kDeflatesBestRatio = 1032;

// Whether a part's sizes, as one of its headers declares them, are within
// the bound and could be true: its compressed bytes are within the
// `available` bytes from its local header on (liborcus makes room for them
// before it reads them).
bool sizesAreHonest(uint16_t method, uint64_t compressed, uint64_t inflated, uint64_t available) {
  if (compressed == 0xFFFFFFFF || inflated == 0xFFFFFFFF) return false;  // zip64: no list's size
  if (inflated > kLargestInflatedPart || compressed > available) return false;
  if (method == 0) return inflated == compressed;  // stored
  return inflated <= kDeflatesBestRatio * compressed + 64;
}

}  // namespace

// The sizes each part's headers declare, from the zip's central directory
// and the part's local header (liborcus keeps them to itself): a part is
// inflated only when both are honest, and liborcus inflates into a buffer
// of the declared size, so no part costs more than the bound.
void ZipParts::readDeclaredSizes(std::string_view bytes) {
  // The end of the central directory: its signature within the last 64 KiB
  // and 22 bytes (the comment's room).
  constexpr size_t kEndRecord = 22;
  if (bytes.size() < kEndRecord) return;
  size_t end = bytes.size() - kEndRecord + 1;
  const size_t lowest = bytes.size() > kEndRecord + 0xFFFF ? bytes.size() - kEndRecord - 0xFFFF : 0;
  do {
    --end;
    if (u32At(bytes, end) == 0x06054b50) break;
  } while (end > lowest);
  if (u32At(bytes, end) != 0x06054b50) return;
  const size_t count = u16At(bytes, end + 10);
  size_t at = u32At(bytes, end + 16);
  for (size_t entry = 0; entry < count && at + 46 <= bytes.size() && u32At(bytes, at) == 0x02014b50;
       ++entry) {
    const uint16_t method = u16At(bytes, at + 10);
    const size_t nameLength = u16At(bytes, at + 28);
    const size_t local = u32At(bytes, at + 42);
    const uint64_t available = local < bytes.size() ? bytes.size() - local : 0;
    DeclaredPart part;
    part.honest = sizesAreHonest(method, u32At(bytes, at + 20), u32At(bytes, at + 24), available);
    if (at + 46 + nameLength > bytes.size()) return;
    const std::string name(bytes.substr(at + 46, nameLength));
    // The local header says the sizes again unless a descriptor after the
    // data does (flag bit 3), when they are zero here.
    if (local + 30 <= bytes.size() && u32At(bytes, local) == 0x04034b50 &&
        (u16At(bytes, local + 6) & 0x8) == 0) {
      part.honest = part.honest && sizesAreHonest(u16At(bytes, local + 8), u32At(bytes, local + 18),
                                                  u32At(bytes, local + 22), available);
    }
    declared_.emplace(name, part);
    at += 46 + nameLength + u16At(bytes, at + 30) + u16At(bytes, at + 32);
  }
}

ZipParts::ZipParts(std::string_view bytes) {
  readDeclaredSizes(bytes);
  try {
    stream_ = std::make_unique<orcus::zip_archive_stream_blob>(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    auto archive = std::make_unique<orcus::zip_archive>(stream_.get());
    archive->load();
    const size_t count = archive->get_file_entry_count();
    for (size_t at = 0; at < count; ++at) names_.emplace_back(archive->get_file_entry_name(at));
    archive_ = std::move(archive);
  } catch (const std::exception&) {  // liborcus throws on a zip it cannot read
    archive_.reset();
    names_.clear();
  }
}

ZipParts::~ZipParts() = default;

std::string ZipParts::find(std::string_view name) const {
  for (const std::string& entry : names_) {
    if (entry == name) return entry;
  }
  for (const std::string& entry : names_) {
    if (sameIgnoringCase(entry, name)) return entry;
  }
  return "";
}

bool ZipParts::read(std::string_view name, PartBytes* content) const {
  content->clear();
  const std::string entry = find(name);
  if (archive_ == nullptr || entry.empty()) return false;
  const auto declared = declared_.find(entry);
  if (declared == declared_.end() || !declared->second.honest) refuseAsTooComplex();
  try {
    if (!archive_->read_file_entry(entry, *content)) return false;
    // liborcus ends what it inflates with a NUL of its own.
    if (!content->empty() && content->back() == 0) content->pop_back();
    return true;
  } catch (const std::exception&) {
    content->clear();
    return false;
  }
}

}  // namespace qingwu
