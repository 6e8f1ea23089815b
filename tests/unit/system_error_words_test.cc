// The words for a system error: the program's own for the errors of files
// and directories, the system's text with its number for any other.

#include "charset/system_error_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qingwu {
namespace {

TEST(SystemErrorWords, AreTheProgramsOwnForTheErrorsOfFiles) {
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {ENOENT, "没有这个文件"},       {EACCES, "没有权限"},
      {EPERM, "没有权限"},            {ENOSPC, "磁盘已满"},
      {EDQUOT, "超出了磁盘配额"},     {EROFS, "文件系统是只读的"},
      {EISDIR, "是一个目录"},         {ENOTDIR, "不是目录"},
      {ELOOP, "符号连接的层数过多"},  {EIO, "输入/输出错误"},
      {EFBIG, "文件太大"},            {EBUSY, "设备或资源正忙"},
      {EMLINK, "文件的连接太多"},     {ENAMETOOLONG, "文件名太长"},
  };
  for (const auto& c : cases) EXPECT_EQ(systemErrorWords(c.error), c.words) << c.error;
}

// The unit tests run in the C locale, whose texts are ASCII.
TEST(SystemErrorWords, GiveTheSystemsTextAndItsNumberForAnyOther) {
  EXPECT_EQ(systemErrorWords(ECHRNG), std::string(std::strerror(ECHRNG)) + "（错误码 " +
                                          std::to_string(ECHRNG) + "）");
  EXPECT_EQ(systemErrorWords(100000), "Unknown error 100000（错误码 100000）");
}

}  // namespace
}  // namespace qingwu
