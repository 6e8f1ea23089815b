#include "commands/save_file.h"

namespace qingwu {

// Returning kKept lets Session::run() save once more after this confirmed save.
DialogEnd saveFile(Session& session) {
  if (session.saveNow()) session.out() << "文件写入成功\n";
  return DialogEnd::kKept;
}

}  // namespace qingwu
