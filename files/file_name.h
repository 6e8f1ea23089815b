#pragma once
// What a file's name says of it: its ending, compared as file names are
// read by people and by office programs, without regard to the case of its
// letters (名册.XLSX is an .xlsx file as 名册.xlsx is).

#include <string_view>

namespace qingwu {

constexpr char asciiLowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `name` ends with `ending` (ASCII, such as ".xlsx"), its letters
// in any case.
constexpr bool hasEnding(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  const std::string_view end = name.substr(name.size() - ending.size());
  for (size_t at = 0; at < end.size(); ++at) {
    if (asciiLowerCase(end[at]) != asciiLowerCase(ending[at])) return false;
  }
  return true;
}

}  // namespace qingwu
