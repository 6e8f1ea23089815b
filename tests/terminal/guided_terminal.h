#pragma once
// Guided mode at a terminal of 80 columns and 32 rows, in a UTF-8 locale or
// in a GBK one. The GBK terminal is the pane seen through luit, which turns
// the program's GBK into the pane's UTF-8 and the keys back; its locale is
// compiled with localedef into a directory of the tests' own.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/compiled_locale.h"
#include "terminal/terminal_fixture.h"

namespace qingwu::test {

enum class TerminalCharset { kUtf8, kGbk };

inline std::string charsetName(const testing::TestParamInfo<TerminalCharset>& info) {
  return info.param == TerminalCharset::kUtf8 ? "Utf8" : "Gbk";
}

// A compiled zh_CN.GBK, or an empty path when it could not be made.
inline const std::string& gbkLocaleDirectory() {
  static const CompiledLocale locale("zh_CN.GBK", "zh_CN", "GBK", "LC_CTYPE");
  return locale.directory();
}

class GuidedTerminal : public Terminal, public testing::WithParamInterface<TerminalCharset> {
 protected:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 32;

  void SetUp() override {
    if (GetParam() == TerminalCharset::kGbk) {
      if (std::system("command -v luit >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "luit is not installed: no GBK terminal";
      }
      if (gbkLocaleDirectory().empty()) GTEST_SKIP() << "localedef could not make zh_CN.GBK";
    }
    Terminal::SetUp();
  }

  std::pair<int, int> size() const override { return {kColumns, kRows}; }

  // The program in guided mode (`args` after --guided), in the locale of
  // the test's charset, and the wait for `first`.
  void startGuided(const std::string& settings = "QINGWU_TEACHER_PASSWORD=123456",
                   const std::string& args = "", const std::string& first = "请选择:") {
    std::ofstream script(dir_.path() + "/run.sh");
    script << "echo $$ > pid.txt\nHOME=" << shellQuoted(dir_.path()) << " " << settings;
    if (GetParam() == TerminalCharset::kUtf8) {
      script << " LC_ALL=C.UTF-8 exec " << shellQuoted(stagedProgram());
    } else {
      script << " LOCPATH=" << shellQuoted(gbkLocaleDirectory())
             << " LC_ALL=zh_CN.GBK exec luit -encoding GBK -- " << shellQuoted(stagedProgram());
    }
    script << " --guided " << args << "\n";
    script.close();
    tmux_->type("sh run.sh; echo \"status=$?\"");
    tmux_->press("Enter");
    // A program that could not start, or ended at once, says so at once.
    ASSERT_TRUE(tmux_->waitFor(first, "status=")) << tmux_->screen();
  }

  // Every line on the screen fits in its 80 columns: tmux wrapped none.
  void expectNoRowWider() {
    std::istringstream lines(tmux_->joinedScreen());
    for (std::string row; std::getline(lines, row);) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      std::setlocale(LC_CTYPE, "C.UTF-8");
      std::wstring wide(row.size() + 1, L'\0');
      const size_t n = std::mbstowcs(wide.data(), row.c_str(), wide.size());
      EXPECT_LE(::wcswidth(wide.c_str(), n), kColumns) << row;
    }
  }
};

// A roster of `count` records, 学生1 with number 1001 and so on, in GBK.
inline std::string numberedRoster(int count) {
  std::string roster;
  for (int i = 1; i <= count; ++i) {
    roster += gbk("学生" + std::to_string(i) + "\t" + std::to_string(1000 + i) + "\t男\t" +
                  std::to_string(i) + "\t20080101\n\n");
  }
  return roster;
}

}  // namespace qingwu::test
