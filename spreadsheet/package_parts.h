#pragma once
// Where the parts of a package (.xlsx, .ods) come from: a zip file
// (ZipParts), or, for the tests and the fuzzer, parts given as they are.

#include <map>
#include <string>
#include <string_view>

namespace qingwu {

class PackageParts {
 public:
  virtual ~PackageParts() = default;
  // The content of the part named `name` (part names are case-insensitive).
  // False when there is no such part or it cannot be had.
  virtual bool read(std::string_view name, std::string* content) const = 0;
};

// Parts held in memory, by their names.
class PartsInMemory : public PackageParts {
 public:
  void add(std::string name, std::string content) { parts_[std::move(name)] = std::move(content); }
  bool read(std::string_view name, std::string* content) const override {
    const auto part = parts_.find(std::string(name));
    if (part == parts_.end()) return false;
    *content = part->second;
    return true;
  }

 private:
  std::map<std::string, std::string> parts_;
};

}  // namespace qingwu
