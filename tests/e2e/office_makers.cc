/*
 * Runs office programs and script interpreters through the shell and reports the outcome as a
 * Made. A maker first probes for its tool; if that is absent, or npm cannot install its packages,
 * it returns a reason with `failed` left false. Otherwise it runs one command in the caller's
 * directory and hands the result to madeIfThere, which sets `failed` when the command or its file
 * is lacking. Output goes to maker.log, which the next run in the same directory overwrites, so it
 * is read straight after a failure.
 */
#include "e2e/office_makers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

bool have(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` in `dir`; its output goes to dir/maker.log.
bool run(const std::string& dir, const std::string& command) {
  // The parentheses bring a compound command wholly under the redirect.
  return std::system(("cd '" + dir + "' && (" + command + ") >maker.log 2>&1").c_str()) == 0;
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

// SheetJS and ExcelJS from npm, installed once into the build tree (tests
// run side by side: the first installs under a lock, the others wait).
// Empty when npm cannot install them, `reason` saying why.
std::string nodeModules(std::string* reason) {
  const std::string folder = QINGWU_OFFICE_MAKERS_DIR;
  const std::string modules = folder + "/node_modules";
  if (fs::exists(modules + "/xlsx/package.json") && fs::exists(modules + "/exceljs/package.json")) {
    return modules;
  }
  if (!have("npm") || !have("node")) {
    *reason = "npm and node are not installed (Debian: npm)";
    return "";
  }
  fs::create_directories(folder);
  // The packages are tested for again under the lock, so a process that waited does not install a
  // second time.
  const std::string install =
      "flock '" + folder + "/.lock' sh -c 'test -f node_modules/xlsx/package.json -a -f "
      "node_modules/exceljs/package.json || timeout 300 npm install --no-audit --no-fund --no-save "
      "--prefix . xlsx exceljs'";
  if (!run(folder, install) || !fs::exists(modules + "/xlsx/package.json") ||
      !fs::exists(modules + "/exceljs/package.json")) {
    *reason = "npm could not install SheetJS (xlsx) and ExcelJS: " + logOf(folder);
    return "";
  }
  return modules;
}

}  // namespace

Made libreOfficeConverted(const std::string& dir, const std::string& file, const std::string& filter,
                          const std::string& ending, const std::string& inputFilter) {
  if (!have("soffice")) return {"", "LibreOffice (libreoffice-calc-nogui) is not installed"};
  const std::string out = dir + "/lo";
  // HOME and the profile lie under `dir`, so runs in different directories do not meet in one
  // LibreOffice profile.
  const bool ran = run(dir, "HOME='" + out + "' soffice -env:UserInstallation=file://" + out +
                                "/profile --headless" +
                                (inputFilter.empty() ? "" : " --infilter='" + inputFilter + "'") +
                                " --convert-to '" + filter + "' --outdir '" + out +
                                "' '" + file + "'");
  // LibreOffice picks the output name from the input's stem: list.fods with ending ods becomes
  // lo/list.ods.
  return madeIfThere(dir, out + "/" + fs::path(file).stem().string() + "." + ending, ran, "LibreOffice");
}

Made gnumericConverted(const std::string& dir, const std::string& from, const std::string& to) {
  if (!have("ssconvert")) return {"", "Gnumeric's ssconvert (Debian: gnumeric) is not installed"};
  // `from` may be absolute or relative to `dir`; `to` must be relative, because `dir` is put
  // before it below.
  const bool ran = run(dir, "HOME='" + dir + "' ssconvert '" + from + "' '" + to + "'");
  return madeIfThere(dir, dir + "/" + to, ran, "ssconvert");
}

Made gnumericExcel95(const std::string& dir, const std::string& from, const std::string& to) {
  if (!have("ssconvert")) return {"", "Gnumeric's ssconvert (Debian: gnumeric) is not installed"};
  // libgsf takes the Windows codepage from WINDOWS_LANGUAGE.
  const bool ran = run(dir, "HOME='" + dir + "' WINDOWS_LANGUAGE=zh_CN ssconvert "
                            "--export-type=Gnumeric_Excel:excel_biff7 '" + from + "' '" + to + "'");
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
  // NODE_PATH lets require() find packages that are installed outside `dir`.
  return madeIfThere(dir, dir + "/" + made, run(dir, "NODE_PATH='" + modules + "' node make.js"), "node");
}

}  // namespace qingwu::test
