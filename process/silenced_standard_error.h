#pragma once
// Standard error put on /dev/null while the guard lives: for a library that
// prints its own English errors (libxlsxwriter, which names the paths it
// was handed), whose failures the program says in its own words.

namespace qingwu {

class SilencedStandardError {
 public:
  SilencedStandardError();
  ~SilencedStandardError();
  SilencedStandardError(const SilencedStandardError&) = delete;
  SilencedStandardError& operator=(const SilencedStandardError&) = delete;

 private:
  int saved_;  // the descriptor standard error was, or -1
};

}  // namespace qingwu
