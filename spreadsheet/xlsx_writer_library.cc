/*
 * Opens libxlsxwriter at run time and looks up by name each function the export calls. The result
 * is all or nothing: get() hands out a table with every pointer set, or null. The first call to
 * get() does the loading, and later calls reuse its outcome.
 */
#include "spreadsheet/xlsx_writer_library.h"

#include <dlfcn.h>

#include <optional>

namespace qingwu {
namespace {

// The pointer type comes from the field passed in, so the cast takes the signature the header
// declares. The compiler cannot check that `name` belongs to that field; the two must be kept in
// step by hand.
template <typename Function>
bool find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(::dlsym(library, name));
  return *function != nullptr;
}

std::optional<XlsxWriterLibrary> load() {
  // The name it was built against (its soname), so that only that
  // interface is ever taken; kept loaded to the end of the run.
  void* library = ::dlopen(QINGWU_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  XlsxWriterLibrary calls;
  // The chain stops at the first name not found, leaving the later fields unset, so `calls` may be
  // used only when `all` is true.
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
  // A static local is initialised once, even with several threads calling. A failed load is kept
  // too: it is not tried again during the run.
  static const std::optional<XlsxWriterLibrary> library = load();
  return library ? &*library : nullptr;
}

}  // namespace qingwu
