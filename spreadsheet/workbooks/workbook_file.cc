/*
 * Hands out a workbook's parts: the given ones if there are any, else those of a zip file opened
 * over the bytes.
 */
#include "spreadsheet/workbooks/workbook_file.h"

#include "spreadsheet/workbooks/zip_parts.h"

namespace qingwu {

WorkbookFile::WorkbookFile(std::string_view bytes) : bytes_(bytes) {}

WorkbookFile::WorkbookFile(const PackageParts& parts) : given_(&parts) {}

// Defined here, where ZipParts is complete, as the header only declares it.
WorkbookFile::~WorkbookFile() = default;

const PackageParts* WorkbookFile::parts() const {
  if (given_ != nullptr) return given_;
  if (zip_ == nullptr) zip_ = std::make_unique<ZipParts>(bytes_);
  // A failed opening is kept too, so later calls return null without trying again.
  return zip_->opened() ? zip_.get() : nullptr;
}

}  // namespace qingwu
