#include "spreadsheet/workbooks/number_format.h"

#include <cctype>
#include <string>

namespace qingwu {

bool formatShowsDate(std::string_view code) {
  // The codes outside what is shown as it stands, lower case, in order:
  // then an m right after an h or right before an s is a minute.
  std::string codes;
  constexpr std::string_view kGeneral = "general";
  for (size_t at = 0; at < code.size(); ++at) {
    const char c = code[at];
    switch (c) {
      case '"': {  // text shown as it stands
        const size_t close = code.find('"', at + 1);
        if (close == std::string_view::npos) return false;
        at = close;
        continue;
      }
      case '[': {  // a colour, a condition, a locale, a calendar, or elapsed [h] [mm] [ss]
        const size_t close = code.find(']', at + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view inside = code.substr(at + 1, close - at - 1);
        const char first = inside.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(inside[0])));
        if ((first == 'h' || first == 'm' || first == 's') &&
            inside.find_first_not_of(std::string(1, first) + static_cast<char>(std::toupper(first))) ==
                std::string_view::npos) {
          codes += first;
        }
        at = close;
        continue;
      }
      case '\\':  // an escaped character
      case '_':   // room as wide as the next character
      case '*':   // the next character repeated to fill the cell
        ++at;
        continue;
      default:
        break;
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == 'g' && code.size() - at >= kGeneral.size()) {
      bool general = true;
      for (size_t i = 0; i < kGeneral.size(); ++i) {
        general = general && std::tolower(static_cast<unsigned char>(code[at + i])) == kGeneral[i];
      }
      if (general) {
        at += kGeneral.size() - 1;
        continue;
      }
    }
    if (lower == 'y' || lower == 'd') return true;
    if (lower == 'm' || lower == 'h' || lower == 's') {
      if (codes.empty() || codes.back() != lower) codes += lower;  // mm is one code
    }
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 'm') continue;
    const bool minute = (i > 0 && codes[i - 1] == 'h') || (i + 1 < codes.size() && codes[i + 1] == 's');
    if (!minute) return true;
  }
  return false;
}

bool formatIsGeneral(std::string_view code) {
  constexpr std::string_view kGeneral = "general";
  if (code.size() != kGeneral.size()) return code.empty();
  for (size_t i = 0; i < code.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(code[i])) != kGeneral[i]) return false;
  }
  return true;
}

bool builtInFormatShowsDate(size_t id) {
  return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

}  // namespace qingwu
