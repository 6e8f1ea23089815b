/*
 * Turns a part's relationships XML into a list of resolved targets. parseRelationships runs the
 * XML through RelationshipsXml, which takes each internal Relationship element and has
 * resolvedPartName turn its target into a part name counted from the package's root.
 * relationshipsPartOf goes the other way, telling which part to read for those relationships in
 * the first place.
 */
#include "spreadsheet/workbooks/package_relationships.h"

#include "spreadsheet/workbooks/xml_events.h"

namespace qingwu {
namespace {

std::string_view folderOf(std::string_view part) {
  const size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash);
}

class RelationshipsXml : public XmlEvents {
 public:
  // Keeps only a view of the part's name, so the name must outlive the parse.
  explicit RelationshipsXml(std::string_view part) : part_(part) {}

  void open(const XmlElement& element) override {
    if (element.name != "Relationship" || element.attribute("TargetMode") == "External") return;
    const std::string_view type = element.attribute("Type");
    // An empty result means a target that is missing, holds "://" or comes down to no segments at
    // all; such a relationship is dropped.
    const std::string target = resolvedPartName(part_, element.attribute("Target"));
    if (target.empty()) return;
    // Only the type's last segment is kept. A type with no slash stays whole, as rfind then gives
    // npos and npos + 1 wraps to 0.
    relationships.push_back({std::string(element.attribute("Id")),
                             std::string(type.substr(type.rfind('/') + 1)), target});
  }
  void close(std::string_view, std::string_view) override {}
  void text(std::string_view) override {}

  std::vector<Relationship> relationships;

 private:
  std::string_view part_;
};

}  // namespace

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty name of the package itself gives
// "_rels/.rels".
std::string relationshipsPartOf(std::string_view part) {
  const std::string_view folder = folderOf(part);
  const std::string_view name = part.substr(folder.empty() ? 0 : folder.size() + 1);
  return (folder.empty() ? std::string() : std::string(folder) + "/") + "_rels/" +
         std::string(name) + ".rels";
}

// With part "xl/worksheets/sheet1.xml", the target "../media/a.png" is first joined to
// "xl/worksheets/../media/a.png"; ".." then takes "worksheets" away, leaving "xl/media/a.png". A
// target that begins with a slash ignores the part's folder.
std::string resolvedPartName(std::string_view part, std::string_view target) {
  if (target.empty() || target.find("://") != std::string_view::npos) return "";
  std::string path = target.front() == '/' ? std::string(target)
                                           : std::string(folderOf(part)) + "/" + std::string(target);
  // The path's segments, "." and ".." taken away; a ".." above the root
  // stays at the root.
  std::vector<std::string_view> segments;
  // The segments are views into path, which must stay unchanged until the name is joined.
  const std::string_view whole(path);
  for (size_t from = 0; from <= whole.size();) {
    size_t to = whole.find('/', from);
    if (to == std::string_view::npos) to = whole.size();
    const std::string_view segment = whole.substr(from, to - from);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    from = to + 1;
  }
  std::string name;
  for (std::string_view segment : segments) {
    if (!name.empty()) name += '/';
    name += segment;
  }
  return name;
}

std::vector<Relationship> parseRelationships(std::string_view part, std::string_view xml) {
  RelationshipsXml events(part);
  parseXml(xml, events);
  // The move is needed: a member of a local object would otherwise be copied on return.
  return std::move(events.relationships);
}

}  // namespace qingwu
