#pragma once
// Where a fuzzer keeps its roster. libFuzzer reads and writes its corpus by
// relative paths, so the roster lives at an absolute path instead of in a
// changed working directory: a directory of its own, memory-backed where
// there is one (every save syncs the file), removed at exit.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "roster/roster_file.h"

inline const std::string& fuzzRosterPath() {
  static const std::string path = [] {
    char memory[] = "/dev/shm/qingwu-fuzz-XXXXXX";
    char disk[] = "/tmp/qingwu-fuzz-XXXXXX";
    char* pattern = ::mkdtemp(memory) != nullptr ? memory : ::mkdtemp(disk);
    if (pattern == nullptr) std::abort();
    static std::string directory = pattern;
    std::atexit([] { std::filesystem::remove_all(directory); });
    return directory + "/" + qingwu::kRosterFileName;
  }();
  return path;
}
