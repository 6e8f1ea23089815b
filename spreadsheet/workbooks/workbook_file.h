#pragma once
// A workbook's file as every reader takes it (the one reader interface of
// workbook_formats.h): its bytes; its parts, where the bytes are a zip
// package, opened once, when a claim or a reader first asks for them; and
// the converter for its byte strings that its format prepared while the
// file system could still be reached.

#include <memory>
#include <string_view>

#include "charset/charset_converter.h"
#include "spreadsheet/workbooks/package_parts.h"

namespace qingwu {

class ZipParts;

class WorkbookFile {
 public:
  // The file `bytes`. REQUIRES: `bytes` outlive the file.
  explicit WorkbookFile(std::string_view bytes);
  // A package's parts as they are (the tests', the fuzzers'), and no bytes.
  // REQUIRES: `parts` outlive the file.
  explicit WorkbookFile(const PackageParts& parts);
  ~WorkbookFile();
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  std::string_view bytes() const { return bytes_; }

  // The package's parts; null where the bytes are no zip file whose
  // directory can be read. Opening the zip file may throw
  // WorkbookTooComplex (zip_parts.h).
  const PackageParts* parts() const;

  // What converts the file's byte strings (an Excel 95 workbook's) to
  // UTF-8, where its format prepared it; else null.
  CharsetConverter* byteStrings() const { return byteStrings_; }
  // REQUIRES: `converter` outlives the file, or is null.
  void setByteStrings(CharsetConverter* converter) { byteStrings_ = converter; }

 private:
  std::string_view bytes_;
  const PackageParts* given_ = nullptr;
  mutable std::unique_ptr<ZipParts> zip_;  // opened when first asked for
  CharsetConverter* byteStrings_ = nullptr;
};

}  // namespace qingwu
