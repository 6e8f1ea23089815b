#include "commands/display.h"

#include "commands/answers.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"

namespace qingwu {

void display(Session& session, int mode) {
  if (mode == 1) session.load();
  std::ostream& out = session.out();
  writeTableHeader(out);
  int row = 1;
  for (const Student* record = session.list().first(); record != nullptr;
       record = record->next()) {
    writeRowPrefix(out, row++);
    out << *record;
  }
  pause(session.in());
  session.save();
}

}  // namespace qingwu
