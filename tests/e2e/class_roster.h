#pragma once
// The small roster of the shared-directory tests and the keys they type.

#include <string>

namespace qingwu::test {

inline const std::string kLogin = "1\n123456\n";
inline const std::string kLogout = "0\n0\n";

inline const std::string kR1 = "甲\t1\t男\t101\t20000101\n\n";
inline const std::string kR2 = "乙\t2\t女\t102\t20000202\n\n";
inline const std::string kNew = "新\t9\t女\t109\t20000909\n\n";
// Menu 7, keeping the roster: 新 in front of it.
inline const std::string kAddInFront = "7\n1\n新 9 女 109 20000909\n1\n";

}  // namespace qingwu::test
