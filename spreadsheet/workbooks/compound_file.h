#pragma once
// The streams of a compound file (OLE2, the container of an .xls), read
// here because FreeXL cannot read every one that spreadsheet programs
// write: it finds a workbook's small streams (the "mini stream") through a
// root entry named "Root Entry", and SheetJS names it "R" (FreeXL's error
// -24). This reader takes the root as the directory's first entry, as the
// format defines it, and checks every sector number and size it is given.

#include <string>
#include <string_view>

namespace qingwu {

// The content of the stream named `name` (compared without regard to
// case) among the root storage's own entries. False when `file` is no
// compound file that can be read or holds no such stream.
bool readCompoundStream(std::string_view file, std::string_view name, std::string* content);

}  // namespace qingwu
