#pragma once
// Where the hash of the teacher's password is kept: one line in
// ${XDG_CONFIG_HOME:-$HOME/.config}/qingwu/teacher-password, in a directory
// of mode 0700, the file of mode 0600; or in the file that --password-file
// names, such as a classroom terminal's /etc/qingwu/kiosk-password (root's,
// mode 0640, readable by the kiosk's group). The password itself is never
// stored.

#include <string>

#include "password/teacher_password.h"

namespace qingwu {

// Why a password file gave no password.
struct PasswordProblem {
  enum Kind {
    kNone,
    kMissing,     // there is no such file: no password has been set
    kUnreadable,  // it, or its directory, could not be opened or read
    kNotTrusted,  // see trusted()
    kNoPassword,  // it holds no crypt string (empty, too long, damaged)
  };
  Kind kind = kNone;
  int error = 0;  // kUnreadable: the errno value, or 0 for no regular file
};

class PasswordFile {
 public:
  // The default file under `configHome`, the user's configuration directory.
  explicit PasswordFile(const std::string& configHome)
      : directory_(configHome + "/qingwu"), name_("teacher-password"), ownPlace_(true) {}

  // The configuration directory as the environment names it: XDG_CONFIG_HOME
  // when it is an absolute path, else ~/.config.
  static PasswordFile fromEnvironment();
  // The file at `path` (--password-file), relative to the working directory.
  static PasswordFile named(const std::string& path);

  std::string path() const;
  // Whether this is the user's own file, not one that --password-file named.
  bool ownPlace() const { return ownPlace_; }

  // Whether the place of the hash may be trusted: the file and its
  // directory, where they exist, belong to the user or to root, and nobody
  // else may write them. Otherwise someone else could have put their own
  // hash there.
  bool trusted() const;

  // The stored hash; the closed password when the file cannot be read,
  // holds no crypt string or is not trusted, and `problem`, when given,
  // says which.
  TeacherPassword read(PasswordProblem* problem = nullptr) const;

  // Replaces the stored hash atomically. A file that exists keeps its
  // owner, group and mode; a new one gets mode 0600. The default directory
  // is made (mode 0700) where it is missing, another missing one with mode
  // 0755, since the file's own mode says who may read it.
  bool store(const std::string& hash) const;

 private:
  PasswordFile(std::string directory, std::string name)
      : directory_(std::move(directory)), name_(std::move(name)), ownPlace_(false) {}

  std::string directory_;
  std::string name_;
  bool ownPlace_;  // the default place, which the program keeps private
};

}  // namespace qingwu
