#pragma once
// libxlsxwriter, loaded when a workbook is first written. Linked into the
// program, it brings libcrypto and minizip into every run: some 2 MB of
// memory (its peak at a million records is held to 56 B a record) that
// only an export to .xlsx uses.

#include <xlsxwriter.h>

namespace qingwu {

struct XlsxWriterLibrary {
  decltype(&::workbook_new) workbookNew;
  decltype(&::workbook_close) workbookClose;
  decltype(&::workbook_add_worksheet) addWorksheet;
  decltype(&::workbook_add_format) addFormat;
  decltype(&::format_set_bold) setBold;
  decltype(&::format_set_num_format) setNumFormat;
  decltype(&::worksheet_write_string) writeString;
  decltype(&::worksheet_write_number) writeNumber;
  decltype(&::worksheet_write_datetime) writeDatetime;
  decltype(&::worksheet_set_column) setColumn;
  decltype(&::worksheet_freeze_panes) freezePanes;
  decltype(&::worksheet_autofilter) autofilter;
  decltype(&::worksheet_set_paper) setPaper;
  decltype(&::worksheet_repeat_rows) repeatRows;
  decltype(&::worksheet_fit_to_pages) fitToPages;
  decltype(&::worksheet_set_footer) setFooter;

  // The library, loaded on the first call; null where it cannot be (the
  // package is missing), which the export says as a failed write.
  static const XlsxWriterLibrary* get();
};

}  // namespace qingwu
