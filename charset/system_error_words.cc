#include "charset/system_error_words.h"

#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "charset/charset_converter.h"

namespace qingwu {
namespace {

struct ErrorWords {
  int error;
  const char* words;
};

// The errors of opening, reading, writing, renaming and locking a file or
// entering a directory. Two values that are one on Linux (EAGAIN and
// EWOULDBLOCK, ENOTSUP and EOPNOTSUPP) stand once.
constexpr ErrorWords kWords[] = {
    {EACCES, "没有权限"},
    {EPERM, "没有权限"},
    {ENOENT, "没有这个文件"},
    {ENOTDIR, "不是目录"},
    {EISDIR, "是一个目录"},
    {ENOSPC, "磁盘已满"},
    {EDQUOT, "超出了磁盘配额"},
    {EFBIG, "文件太大"},
    {EROFS, "文件系统是只读的"},
    {EIO, "输入/输出错误"},
    {ELOOP, "符号连接的层数过多"},
    {ENAMETOOLONG, "文件名太长"},
    {EBUSY, "设备或资源正忙"},
    {ETXTBSY, "文件正被使用"},
    {EEXIST, "文件已经存在"},
    {ENOTEMPTY, "目录不是空的"},
    {EXDEV, "不在同一个文件系统上"},
    {EMLINK, "文件的连接太多"},
    {EMFILE, "打开的文件太多"},
    {ENFILE, "整个系统打开的文件太多"},
    {ENOMEM, "内存不足"},
    {ENXIO, "没有这个设备"},
    {ENODEV, "没有这个设备"},
    {EAGAIN, "暂时不能使用，请稍后再试"},
    {EINTR, "被打断了"},
    {ENOLCK, "没有可用的锁"},
    {ESTALE, "网络文件已失效"},
    {EOPNOTSUPP, "不支持这个操作"},
};

}  // namespace

std::string systemErrorWords(int error) {
  for (const ErrorWords& known : kWords) {
    if (known.error == error) return known.words;
  }
  const char* system = std::strerror(error);
  CharsetConverter toGbk("GBK", ::nl_langinfo(CODESET));
  const std::string words = toGbk.valid() ? toGbk.convertAll(system) : system;
  return words + "（错误码 " + std::to_string(error) + "）";
}

std::string directoryErrorWords(int error) {
  return error == ENOENT ? "没有这个目录" : systemErrorWords(error);
}

}  // namespace qingwu
