#include "commands/save_file.h"

namespace qingwu {

void saveFile(Session& session) {
  if (!session.load() || !session.save()) return;
  session.out() << "文件写入成功\n";
}

}  // namespace qingwu
