/*
 * Asks for the new password twice and stores only its hash. Each refusal returns 1 before store()
 * is reached, so the old hash stays in force. The typed text is compared and hashed first, then
 * overwritten in memory.
 */
#include "shell/set_password.h"

#include <cstring>

#include "password/teacher_password.h"

namespace qingwu {
namespace {

// One answer, read without echo; the line end that was not echoed follows.
Secret ask(Console& console, const std::string& prompt) {
  console.out() << prompt;
  Secret secret = console.readHiddenLine();
  console.out() << '\n';
  return secret;
}

void wipe(Secret& secret) {
  if (secret.text) ::explicit_bzero(secret.text->data(), secret.text->size());
}

int refuse(Console& console, const char* why) {
  console.out() << why << '\n';
  return 1;
}

}  // namespace

int setPassword(Console& console, const PasswordFile& file, const std::string& shownPath) {
  const std::string prompt =
      file.ownPlace() ? "请输入新的教师密码：" : "请输入新的教师密码（存入 " + shownPath + "）：";
  Secret first = ask(console, prompt);
  if (!first.text || !usablePassword(*first.text)) {
    return refuse(console, "密码不能为空，也不能含有空格");
  }
  if (!first.exact) {
    wipe(first);
    return refuse(console, "密码中有不能用 GBK 表示的字符，密码没有改变");
  }
  Secret second = ask(console, "请再输入一次：");
  // A second entry that was not read exactly counts as a mismatch, even if its converted text
  // equals the first.
  const bool same = second.text == first.text && second.exact;
  // Must precede the wipes, which zero the text in place.
  const std::string hash = same ? hashPassword(*first.text) : "";
  wipe(first);
  wipe(second);
  if (!same) return refuse(console, "两次输入的密码不一致，密码没有改变");
  // An empty hash means hashing failed; it is never stored.
  if (hash.empty() || !file.store(hash)) return refuse(console, "文件写入失败");
  console.out() << "教师密码已设置\n";
  return 0;
}

}  // namespace qingwu
