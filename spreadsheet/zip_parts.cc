/*
 * Opens a zip held in memory through liborcus, lists its entry names once in the constructor, and
 * inflates single entries on request. read() resolves the wanted name through find(), then asks
 * the archive for the spelling the zip itself uses. A failed load leaves neither archive nor
 * names, and a failed read gives false with empty content.
 */
#include "spreadsheet/zip_parts.h"

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cctype>

namespace qingwu {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 0x7F may have, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

ZipParts::ZipParts(std::string_view bytes) {
  try {
    stream_ = std::make_unique<orcus::zip_archive_stream_blob>(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Kept in a local until every name is read, so archive_ is set only once loading and listing
    // have both succeeded.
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
  // The exact pass comes first: where a zip holds both A.xml and a.xml, each name finds its own
  // entry.
  for (const std::string& entry : names_) {
    if (entry == name) return entry;
  }
  for (const std::string& entry : names_) {
    if (sameIgnoringCase(entry, name)) return entry;
  }
  return "";
}

bool ZipParts::read(std::string_view name, std::string* content) const {
  content->clear();
  const std::string entry = find(name);
  if (archive_ == nullptr || entry.empty()) return false;
  try {
    std::vector<unsigned char> inflated;
    if (!archive_->read_file_entry(entry, inflated)) return false;
    // liborcus ends what it inflates with a NUL of its own.
    if (!inflated.empty() && inflated.back() == 0) inflated.pop_back();
    content->assign(inflated.begin(), inflated.end());
    return true;
  } catch (const std::exception&) {
    content->clear();
    return false;
  }
}

}  // namespace qingwu
