#include "e2e/office_makers.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "common/shell_quoted.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

bool have(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` in `dir`; its output goes to dir/maker.log.
bool run(const std::string& dir, const std::string& command) {
  return std::system(("cd " + shellQuoted(dir) + " && (" + command + ") >maker.log 2>&1").c_str()) == 0;
}

std::string logOf(const std::string& dir) {
  std::ifstream in(dir + "/maker.log");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The end of a long log is kept: of 1000 bytes, the last 600, from offset 400. The cut counts
  // bytes, not characters.
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

Made madeIfThere(const std::string& dir, const std::string& path, bool ran, const std::string& maker) {
  // Exit status 0 alone is not enough, since a converter can end normally without writing the
  // file.
  if (ran && fs::exists(path)) return {path, ""};
  return {"", maker + " made nothing: " + logOf(dir), true};
}

void writeScript(const std::string& path, const std::string& script) {
  // The temporary stream is closed at the end of the statement, so the script is complete on disk
  // before an interpreter starts.
  std::ofstream(path, std::ios::binary) << script;
}

// SheetJS and ExcelJS from npm, installed once for the run into the build
// tree by ctest's OfficeMakers (tests/office_makers.sh) before the tests
// that use them. Empty when they are not there, `reason` saying why.
std::string nodeModules(std::string* reason) {
  const std::string folder = QINGWU_OFFICE_MAKERS_DIR;
  const std::string modules = folder + "/node_modules";
  if (fs::exists(modules + "/xlsx/package.json") && fs::exists(modules + "/exceljs/package.json") &&
      have("node")) {
    return modules;
  }
  std::ifstream unavailable(folder + "/unavailable");
  std::getline(unavailable, *reason, '\0');
  if (reason->empty()) {
    *reason = "SheetJS and ExcelJS are not installed: ctest's OfficeMakers installs them "
              "(tests/office_makers.sh)";
  }
  return "";
}

}  // namespace

Made libreOfficeConverted(const std::string& dir, const std::string& file, const std::string& filter,
                          const std::string& ending, const std::string& inputFilter) {
  if (!have("soffice")) return {"", "LibreOffice (libreoffice-calc-nogui) is not installed"};
  const std::string out = dir + "/lo";
  const std::string made = out + "/" + fs::path(file).stem().string() + "." + ending;
  // The profile is a file URL: its path percent-encoded where a URL must be.
  std::string profile = "file://";
  for (unsigned char c : out + "/profile") {
    static const char kHex[] = "0123456789ABCDEF";
    const bool plain = std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) !=
                                               std::string_view::npos;
    profile += plain ? std::string(1, static_cast<char>(c))
                     : std::string{'%', kHex[c >> 4], kHex[c & 15]};
  }
  const std::string command =
      "HOME=" + shellQuoted(out) + " soffice " + shellQuoted("-env:UserInstallation=" + profile) +
      " --headless" + (inputFilter.empty() ? "" : " --infilter=" + shellQuoted(inputFilter)) +
      " --convert-to " + shellQuoted(filter) + " --outdir " + shellQuoted(out) + " " + shellQuoted(file);
  // A fresh profile's first start may end without converting (LibreOffice
  // restarts itself after making it, which headless it cannot), and a
  // start on a loaded machine now and then fails: tried again, with the
  // profile that the first start left.
  bool ran = false;
  for (int attempt = 0; attempt < 3 && !(ran && fs::exists(made)); ++attempt) {
    fs::remove(made);
    ran = run(dir, command);
  }
  return madeIfThere(dir, made, ran, "LibreOffice");
}

Made gnumericConverted(const std::string& dir, const std::string& from, const std::string& to) {
  if (!have("ssconvert")) return {"", "Gnumeric's ssconvert (Debian: gnumeric) is not installed"};
  const bool ran = run(dir, "HOME=" + shellQuoted(dir) + " ssconvert " + shellQuoted(from) + " " + shellQuoted(to));
  return madeIfThere(dir, dir + "/" + to, ran, "ssconvert");
}

Made gnumericExcel95(const std::string& dir, const std::string& from, const std::string& to) {
  if (!have("ssconvert")) return {"", "Gnumeric's ssconvert (Debian: gnumeric) is not installed"};
  // libgsf takes the Windows codepage from WINDOWS_LANGUAGE.
  const bool ran = run(dir, "HOME=" + shellQuoted(dir) + " WINDOWS_LANGUAGE=zh_CN ssconvert "
                            "--export-type=Gnumeric_Excel:excel_biff7 " + shellQuoted(from) + " " + shellQuoted(to));
  return madeIfThere(dir, dir + "/" + to, ran, "ssconvert");
}

Made pythonMade(const std::string& dir, const std::string& module, const std::string& script,
                const std::string& made) {
  if (std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) != 0) {
    return {"", "Python's " + module + " (Debian: python3-" + module + ") is not installed"};
  }
  writeScript(dir + "/make.py", script);
  return madeIfThere(dir, dir + "/" + made, run(dir, "/usr/bin/python3 make.py"), "Python");
}

Made nodeMade(const std::string& dir, const std::string& script, const std::string& made) {
  std::string reason;
  const std::string modules = nodeModules(&reason);
  if (modules.empty()) return {"", reason};
  writeScript(dir + "/make.js", script);
  return madeIfThere(dir, dir + "/" + made, run(dir, "NODE_PATH=" + shellQuoted(modules) + " node make.js"), "node");
}

}  // namespace qingwu::test
