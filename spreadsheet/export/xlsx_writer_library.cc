#include "spreadsheet/export/xlsx_writer_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <optional>
#include <string>

namespace qingwu {
namespace {

template <typename Function>
bool find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(::dlsym(library, name));
  return *function != nullptr;
}

// The libraries it needs and then itself, by the absolute paths of the
// build (its soname's file, so that only that interface is ever taken):
// each one's own needs are loaded before it, so none is looked for on the
// search path, where LD_LIBRARY_PATH may name the current directory. All
// stay loaded to the end of the run. Null where one cannot be loaded.
void* loadByPath() {
  const std::string paths = QINGWU_XLSXWRITER_PATHS;
  void* library = nullptr;
  for (size_t at = 0; at <= paths.size();) {
    const size_t end = std::min(paths.find(':', at), paths.size());
    library = ::dlopen(paths.substr(at, end - at).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    at = end + 1;
  }
  return library;  // the last: libxlsxwriter itself
}

std::optional<XlsxWriterLibrary> load() {
  void* library = loadByPath();
  if (library == nullptr) return std::nullopt;
  XlsxWriterLibrary calls;
  const bool all = find(library, "workbook_new", &calls.workbookNew) &&
                   find(library, "workbook_close", &calls.workbookClose) &&
                   find(library, "workbook_add_worksheet", &calls.addWorksheet) &&
                   find(library, "workbook_add_format", &calls.addFormat) &&
                   find(library, "format_set_bold", &calls.setBold) &&
                   find(library, "format_set_num_format", &calls.setNumFormat) &&
                   find(library, "worksheet_write_string", &calls.writeString) &&
                   find(library, "worksheet_write_number", &calls.writeNumber) &&
                   find(library, "worksheet_write_datetime", &calls.writeDatetime) &&
                   find(library, "worksheet_set_column", &calls.setColumn) &&
                   find(library, "worksheet_freeze_panes", &calls.freezePanes) &&
                   find(library, "worksheet_autofilter", &calls.autofilter) &&
                   find(library, "worksheet_set_paper", &calls.setPaper) &&
                   find(library, "worksheet_repeat_rows", &calls.repeatRows) &&
                   find(library, "worksheet_fit_to_pages", &calls.fitToPages) &&
                   find(library, "worksheet_set_footer", &calls.setFooter);
  if (!all) {
    ::dlclose(library);
    return std::nullopt;
  }
  return calls;
}

}  // namespace

const XlsxWriterLibrary* XlsxWriterLibrary::get() {
  static const std::optional<XlsxWriterLibrary> library = load();
  return library ? &*library : nullptr;
}

}  // namespace qingwu
