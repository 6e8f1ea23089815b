/*
 * Settles which teacher password is in force: a setting counts only if it yields a configured one,
 * otherwise the file is read again on each call.
 */
#include "shell/password_source.h"

#include <cstring>

namespace qingwu {

PasswordSource::PasswordSource(std::optional<std::string> setting,
                               std::optional<PasswordFile> file)
    : setting_(std::move(setting)), file_(std::move(file)) {}

TeacherPassword PasswordSource::current() const {
  if (setting_) {
    TeacherPassword fromSetting = TeacherPassword::fromSetting(*setting_);
    if (fromSetting.configured()) return fromSetting;
  }
  return file_ ? file_->read() : TeacherPassword();
}

}  // namespace qingwu
