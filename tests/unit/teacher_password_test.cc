/*
 * Checks how a teacher's password is made from a plain setting or from a stored hash, and which of
 * the two counts when both are there. The first tests work on TeacherPassword alone. The fixture's
 * tests go through PasswordFile, which stores a hash below a directory made for each test and
 * reads it back as a password to match against. PasswordSource then joins the two, taking an
 * optional setting and an optional file and giving the current password.
 */
#include "password/teacher_password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "password/password_file.h"
#include "password/password_source.h"

#include "common/temporary_directory.h"

namespace qingwu {
namespace {

namespace fs = std::filesystem;

TEST(TeacherPassword, SettingMatchesOnlyTheSameBytes) {
  TeacherPassword password = TeacherPassword::fromSetting("123456");
  EXPECT_TRUE(password.configured());
  EXPECT_TRUE(password.matches("123456"));
  // The near misses are a prefix, a longer word, a change in the last or the first digit, and a
  // trailing space, so neither a comparison cut short nor one that trims its input would pass.
  for (const char* typed : {"", "12345", "1234567", "123457", "023456", "123456 "}) {
    EXPECT_FALSE(password.matches(typed)) << typed;
  }
}

// None of these could ever be typed as one word.
TEST(TeacherPassword, EmptyOrBlankSettingClosesTheLogin) {
  for (const char* setting : {"", "12 34", "12\t34", " 1234", "1234\n"}) {
    TeacherPassword password = TeacherPassword::fromSetting(setting);
    EXPECT_FALSE(password.configured()) << setting;
    EXPECT_FALSE(password.matches(setting));
  }
  EXPECT_FALSE(TeacherPassword().configured());
}

TEST(TeacherPassword, HashMatchesItsPasswordOnly) {
  const std::string hash = hashPassword("青梧2026");
  // The prefix "$y$" is crypt's mark for yescrypt. Searching backwards from position 0 can only
  // match at the very start.
  ASSERT_EQ(hash.rfind("$y$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("青梧"), std::string::npos);
  TeacherPassword password = TeacherPassword::fromHash(hash);
  EXPECT_TRUE(password.configured());
  EXPECT_TRUE(password.matches("青梧2026"));
  EXPECT_FALSE(password.matches("青梧2025"));
  EXPECT_FALSE(password.matches(""));
  EXPECT_NE(hashPassword("青梧2026"), hash) << "every hash has a salt of its own";
}

TEST(TeacherPassword, WhatIsNoCryptStringClosesTheLogin) {
  const std::string hash = hashPassword("123456");
  // The damaged strings are empty, plain text, a bare prefix, a hash cut short or made longer, an
  // unknown method, and "*0", which crypt itself gives on failure.
  for (const std::string& damaged :
       {std::string(), std::string("123456"), std::string("$y$"), hash.substr(0, hash.size() - 5),
        hash + "xyz", std::string("$9$abc$def"), std::string("*0")}) {
    EXPECT_FALSE(TeacherPassword::fromHash(damaged).configured()) << damaged;
  }
}

class PasswordFileTest : public testing::Test {
 protected:
  // The order of these two matters: home_ is initialised from made_, so made_ must be declared
  // first.
  test::TemporaryDirectory made_{"qingwu-config"};
  std::string home_ = made_.path();
};

TEST_F(PasswordFileTest, StoresOneLineOfHashInPrivateFiles) {
  // Nothing exists below home_ yet, so store() has to make both .config and the directory inside
  // it.
  PasswordFile file(home_ + "/.config");
  ASSERT_TRUE(file.store(hashPassword("s3cret")));
  EXPECT_EQ(file.path(), home_ + "/.config/qingwu/teacher-password");
  struct stat info;
  ASSERT_EQ(::stat((home_ + "/.config/qingwu").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  std::ifstream stored(file.path());
  std::stringstream read;
  read << stored.rdbuf();
  const std::string bytes = read.str();
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1);
  EXPECT_TRUE(file.read().matches("s3cret"));
  EXPECT_EQ(fs::directory_iterator(home_ + "/.config/qingwu")->path().filename(),
            "teacher-password")
      << "no temporary file is left";
}

TEST_F(PasswordFileTest, MissingOrDamagedFileMeansNoPassword) {
  PasswordFile file(home_);
  EXPECT_FALSE(file.read().configured());
  // No store() ran here, and an ofstream makes no directories, so the test makes the one that
  // file.path() lies in.
  fs::create_directory(home_ + "/qingwu");
  std::ofstream(file.path()) << "not a hash\n";
  EXPECT_FALSE(file.read().configured());
}

TEST_F(PasswordFileTest, SettingTakesPrecedenceOverTheFileUnlessItIsUnusable) {
  PasswordFile file(home_);
  ASSERT_TRUE(file.store(hashPassword("fromfile")));
  EXPECT_TRUE(PasswordSource(std::string("fromenv"), file).current().matches("fromenv"));
  EXPECT_FALSE(PasswordSource(std::string("fromenv"), file).current().matches("fromfile"));
  // The space makes this setting unusable, so the file's password counts, as it does with no
  // setting at all.
  EXPECT_TRUE(PasswordSource(std::string("from env"), file).current().matches("fromfile"));
  EXPECT_TRUE(PasswordSource(std::nullopt, file).current().matches("fromfile"));
  EXPECT_FALSE(PasswordSource(std::nullopt, std::nullopt).current().configured());
}

}  // namespace
}  // namespace qingwu
