#include "spreadsheet/workbooks/xml_events.h"

#include <orcus/sax_ns_parser.hpp>
#include <orcus/xml_namespace.hpp>

#include <cstdint>
#include <exception>

#include "spreadsheet/workbooks/workbook_limits.h"

namespace qingwu {
namespace {

std::string_view uriOf(orcus::xmlns_id_t id) {
  return id == orcus::XMLNS_UNKNOWN_ID || id == nullptr ? std::string_view() : std::string_view(id);
}

// liborcus tells an element's attributes before the element itself.
class Adapter {
 public:
  explicit Adapter(XmlEvents& events) : events_(events) {}

  void doctype(const orcus::sax::doctype_declaration&) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void attribute(std::string_view, std::string_view) {}  // of the <?xml ...?> declaration

  void attribute(const orcus::sax_ns_parser_attribute& attribute) {
    attributes_.push_back({uriOf(attribute.ns), attribute.name, std::string(attribute.value)});
  }
  void start_element(const orcus::sax_ns_parser_element& element) {
    if (++depth_ > kDeepestXml) refuseAsTooComplex();
    events_.open(XmlElement{uriOf(element.ns), element.name, attributes_});
    attributes_.clear();
  }
  void end_element(const orcus::sax_ns_parser_element& element) {
    --depth_;
    events_.close(uriOf(element.ns), element.name);
  }
  void characters(std::string_view characters, bool) { events_.text(characters); }

 private:
  XmlEvents& events_;
  std::vector<XmlAttribute> attributes_;
  uint32_t depth_ = 0;
};

}  // namespace

std::string_view XmlElement::attribute(std::string_view attributeNs,
                                       std::string_view attributeName) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attributeName && a.ns == attributeNs) return a.value;
  }
  return {};
}

std::string_view XmlElement::attribute(std::string_view attributeName) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attributeName) return a.value;
  }
  return {};
}

bool XmlElement::has(std::string_view attributeName) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attributeName) return true;
  }
  return false;
}

namespace {

// Whether every character reference (&#N; or &#xH;) names a character of
// Unicode: liborcus 0.17 trips an assertion on one past U+10FFFF, and takes
// a sign in it as part of the number.
bool charactersReferencedAreUnicode(std::string_view xml) {
  for (size_t at = xml.find("&#"); at != std::string_view::npos; at = xml.find("&#", at + 2)) {
    size_t digit = at + 2;
    const bool hexadecimal = digit < xml.size() && xml[digit] == 'x';
    if (hexadecimal) ++digit;
    uint32_t point = 0;
    size_t digits = 0;
    for (; digit < xml.size() && xml[digit] != ';'; ++digit, ++digits) {
      const char c = xml[digit];
      int value = -1;
      if (c >= '0' && c <= '9') value = c - '0';
      if (hexadecimal && c >= 'a' && c <= 'f') value = c - 'a' + 10;
      if (hexadecimal && c >= 'A' && c <= 'F') value = c - 'A' + 10;
      if (value < 0) return false;
      point = point * (hexadecimal ? 16 : 10) + static_cast<uint32_t>(value);
      if (point > 0x10FFFF) return false;
    }
    if (digits == 0 || digit == xml.size()) return false;
  }
  return true;
}

}  // namespace

bool parseXml(std::string_view xml, XmlEvents& events) {
  // A document ends with its root's end tag. liborcus 0.17 trips an
  // assertion on one cut off in its text (characters_with_encoded_char),
  // and reads on past the end of one cut off inside a tag (it skips blanks
  // and control characters without looking for the end).
  const size_t last = xml.find_last_not_of(" \t\r\n");
  if (last == std::string_view::npos || xml[last] != '>') return false;
  if (!charactersReferencedAreUnicode(xml)) return false;
  orcus::xmlns_repository repository;
  orcus::xmlns_context context = repository.create_context();
  Adapter adapter(events);
  try {
    orcus::sax_ns_parser<Adapter> parser(xml.data(), xml.size(), context, adapter);
    parser.parse();
    return true;
  } catch (const std::exception&) {  // liborcus throws on malformed XML
    return false;
  }
}

}  // namespace qingwu
