#include "commands/save_file.h"

namespace qingwu {

void saveFile(Session& session) {
  session.load();
  session.out() << "文件写入成功\n";
  session.save();
}

}  // namespace qingwu
