#pragma once
// The sheets of an OpenDocument spreadsheet (.ods), read from its parts with
// liborcus's zip and XML parsers: every cell's value as the file keeps it
// (formula results too, dates by their date value), its paragraphs joined
// by line breaks, spans at any depth read.

#include "spreadsheet/workbooks/workbook_file.h"
#include "spreadsheet/workbooks/workbook_sheet.h"

namespace qingwu {

// Whether the file is a package that is an OpenDocument spreadsheet: its
// mimetype part, wherever it stands in the zip file, or its manifest names
// the media type.
bool isOpenDocumentSpreadsheet(const WorkbookFile& file);

// Every sheet (table) of content.xml, in order. False when it cannot be read.
bool readOds(const WorkbookFile& file, WorkbookSheets* sheets);

}  // namespace qingwu
