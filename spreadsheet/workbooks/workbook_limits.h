#pragma once
// What a workbook may ask of its reader. No class list, nor any file a
// spreadsheet program writes, comes near these; a file past one is refused
// as too large or too complex (WorkbookTooComplex is thrown where it is
// found, and said as 表格文件太大或太复杂，没有导入), never read in part
// or left to swell the reader.

#include <cstddef>
#include <cstdint>

namespace qingwu {

// A zip part's inflated size, as its headers declare it and as it inflates.
constexpr uint64_t kLargestInflatedPart = uint64_t{128} << 20;
// How deep XML elements nest (a sheet's cell sits about ten deep; rich
// text a few more).
constexpr uint32_t kDeepestXml = 256;
// The cells with content one sheet may hold once its repeats are counted
// out (.ods writes one cell for many): five columns of a million records
// and room to spare.
constexpr uint64_t kMostCellsOfASheet = uint64_t{16} << 20;

// Thrown by a reader for a workbook past a limit. Not a std::exception, so
// that no catch of a library's failures takes it for one.
struct WorkbookTooComplex {};

[[noreturn]] inline void refuseAsTooComplex() { throw WorkbookTooComplex(); }

}  // namespace qingwu
