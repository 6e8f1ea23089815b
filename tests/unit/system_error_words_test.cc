// The words for a system error: the program's own for the errors of files
// and directories, the system's text with its number for any other.

#include "charset/system_error_words.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/charset_converter.h"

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

// Where the C library speaks the locale's language (LANGUAGE=zh_CN in a
// UTF-8 locale), its text is converted from the locale's UTF-8 to GBK.
TEST(SystemErrorWords, ConvertTheSystemsTextFromTheLocalesCharset) {
  if (::access("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo", R_OK) != 0) {
    GTEST_SKIP() << "the C library's Chinese messages (libc-l10n) are not installed";
  }
  const char* before = std::getenv("LANGUAGE");
  const std::string oldLanguage = before != nullptr ? before : "";
  ::setenv("LANGUAGE", "zh_CN", 1);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  const std::string system = std::strerror(ECHRNG);
  const std::string words = systemErrorWords(ECHRNG);
  std::setlocale(LC_ALL, "C");
  if (before != nullptr) ::setenv("LANGUAGE", oldLanguage.c_str(), 1); else ::unsetenv("LANGUAGE");
  ASSERT_NE(system.rfind("Channel", 0), 0u) << "the C library gave no Chinese text here";
  EXPECT_EQ(words, CharsetConverter("GBK", "UTF-8").convertAll(system) + "（错误码 " +
                       std::to_string(ECHRNG) + "）");
  EXPECT_EQ(words.find(system), std::string::npos);  // not the UTF-8 bytes as they were
}

}  // namespace
}  // namespace qingwu
