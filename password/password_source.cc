/*
 * Each call to current() decides afresh: a usable setting wins, otherwise the file is read again,
 * and only the flag for the refusal notice outlives a call.
 */
#include "password/password_source.h"

#include <cstring>

namespace qingwu {

PasswordSource::PasswordSource(std::optional<std::string> setting,
                               std::optional<PasswordFile> file,
                               std::function<void(const std::string& path)> refused)
    : setting_(std::move(setting)), file_(std::move(file)), refused_(std::move(refused)) {}

TeacherPassword PasswordSource::current() const {
  if (setting_) {
    TeacherPassword fromSetting = TeacherPassword::fromSetting(*setting_);
    // An empty or blank-holding setting does not close the login here; the file is tried next.
    if (fromSetting.configured()) return fromSetting;
  }
  if (!file_) return TeacherPassword();
  PasswordProblem problem;
  TeacherPassword stored = file_->read(&problem);
  if (problem.kind == PasswordProblem::kNotTrusted && !saidRefused_ && refused_) {
    saidRefused_ = true;
    refused_(file_->path());
  }
  return stored;
}

}  // namespace qingwu
