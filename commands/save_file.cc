#include "commands/save_file.h"

namespace qingwu {

void saveFile(Session& session) {
  session.load();
  session.save();
  session.out() << "文件写入成功\n";
}

}  // namespace qingwu
