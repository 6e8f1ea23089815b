#pragma once
// Where the parts of a package (.xlsx, .ods) come from: a zip file
// (ZipParts), or, for the tests and the fuzzer, parts given as they are.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

// A part's bytes, as liborcus's zip reader inflates them (no copy is made
// of a part: a sheet's part is the largest thing a reader holds).
using PartBytes = std::vector<unsigned char>;

inline std::string_view viewOf(const PartBytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class PackageParts {
 public:
  virtual ~PackageParts() = default;
  // The content of the part named `name` (part names are case-insensitive).
  // False when there is no such part or it cannot be had.
  virtual bool read(std::string_view name, PartBytes* content) const = 0;
};

// Parts held in memory, by their names.
class PartsInMemory : public PackageParts {
 public:
  void add(std::string name, std::string content) { parts_[std::move(name)] = std::move(content); }
  bool read(std::string_view name, PartBytes* content) const override {
    const auto part = parts_.find(std::string(name));
    if (part == parts_.end()) return false;
    content->assign(part->second.begin(), part->second.end());
    return true;
  }

 private:
  std::map<std::string, std::string> parts_;
};

}  // namespace qingwu
