#pragma once
// The parts of a workbook that are XML, read with liborcus's namespace-aware
// SAX parser (it decodes character references and the five named entities,
// and expands no other entity).

#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

struct XmlAttribute {
  std::string_view ns;  // the namespace's URI; empty for none
  std::string_view name;
  std::string value;
};

struct XmlElement {
  std::string_view ns;  // the namespace's URI; empty for none
  std::string_view name;
  const std::vector<XmlAttribute>& attributes;

  // The value of the attribute `name` in namespace `ns`; empty when absent.
  std::string_view attribute(std::string_view attributeNs, std::string_view attributeName) const;
  // The value of the attribute `name` in any namespace or none.
  std::string_view attribute(std::string_view attributeName) const;
  bool has(std::string_view attributeName) const;
};

// What parseXml() tells, in document order. Each view holds only during
// the call.
class XmlEvents {
 public:
  virtual ~XmlEvents() = default;
  virtual void open(const XmlElement& element) = 0;
  virtual void close(std::string_view ns, std::string_view name) = 0;
  virtual void text(std::string_view characters) = 0;
};

// Reads `xml` through. False when it is no well-formed XML (what was told
// before the fault stands). Elements nested deeper than kDeepestXml throw
// WorkbookTooComplex (workbook_limits.h).
bool parseXml(std::string_view xml, XmlEvents& events);

}  // namespace qingwu
