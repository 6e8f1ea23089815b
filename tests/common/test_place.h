#pragma once
// Where a run of the tests keeps its files: one directory of the run's own
// (mode 0755) in a temporary directory that every user may enter, whatever
// lies around the clone and whatever TMPDIR names. The program, the shims
// and the test directories of a run lie there, so that a test may run the
// program as a classroom user or nobody wherever the build tree is, under
// a 0700 home directory too.
//
// The first test of a run makes it and names it in a file of the build
// tree; the others of the run find it there; ctest's TestPlaceRemoved
// (the cleanup of the ClassUsers fixture) removes it with everything in
// it at the end of the run.

#include <string>

namespace qingwu::test {

// The run's directory.
const std::string& testPlace();

// A copy of the file `built` (the program, a shim) in the run's directory,
// which every user may run: made once, and again whenever the build
// changed the file.
std::string stagedCopy(const std::string& built);

// The built program as the tests run it: its staged copy.
const std::string& stagedProgram();

}  // namespace qingwu::test
