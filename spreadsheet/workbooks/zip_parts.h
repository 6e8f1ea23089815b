#pragma once
// The parts (members) of a zip package, .xlsx or .ods, read with liborcus's
// zip reader. Every part is inflated in one place, read(), so that what a
// part may cost is bounded there.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/workbooks/package_parts.h"

namespace orcus {
class zip_archive;
class zip_archive_stream_blob;
}  // namespace orcus

namespace qingwu {

class ZipParts : public PackageParts {
 public:
  // REQUIRES: `bytes` outlive this. opened() tells whether they are a zip
  // file whose directory could be read.
  explicit ZipParts(std::string_view bytes);
  ~ZipParts();
  ZipParts(const ZipParts&) = delete;
  ZipParts& operator=(const ZipParts&) = delete;

  bool opened() const { return archive_ != nullptr; }

  // The part's name as the zip file writes it: the name itself, or else
  // the one that differs from it only in case (part names are
  // case-insensitive); empty when there is none.
  std::string find(std::string_view name) const;

  // The inflated content of the part named `name` (found as find() does).
  // False when there is no such part or it cannot be inflated. A part whose
  // headers declare more than kLargestInflatedPart, more than its
  // compressed bytes can hold, or compressed bytes past the file's end,
  // throws WorkbookTooComplex before anything is read (workbook_limits.h).
  bool read(std::string_view name, PartBytes* content) const override;

 private:
  std::unique_ptr<orcus::zip_archive_stream_blob> stream_;
  std::unique_ptr<orcus::zip_archive> archive_;
  struct DeclaredPart {
    bool honest = false;  // its sizes, as every header declares them
  };
  void readDeclaredSizes(std::string_view bytes);

  std::vector<std::string> names_;
  std::map<std::string, DeclaredPart> declared_;
};

}  // namespace qingwu
