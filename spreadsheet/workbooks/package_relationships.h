#pragma once
// How the parts of an .xlsx package find each other: a part's relationships
// (in _rels/NAME.rels beside it) name their targets by a path relative to
// the part's folder (worksheets/sheet1.xml) or from the package's root
// (/xl/worksheets/sheet1.xml, as openpyxl writes them).

#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

struct Relationship {
  std::string id;
  std::string type;    // its last path segment: officeDocument, worksheet, styles...
  std::string target;  // the target's part name in the zip file (no leading /)
};

// The part that holds the relationships of `part` ("" for the package).
std::string relationshipsPartOf(std::string_view part);

// The zip member a relationship of `part` with `target` points to; empty
// when the target leaves the package.
std::string resolvedPartName(std::string_view part, std::string_view target);

// The relationships `xml` (of `part`) holds, external ones left out.
std::vector<Relationship> parseRelationships(std::string_view part, std::string_view xml);

}  // namespace qingwu
