#pragma once
// Whole reads and writes on a descriptor, retried after a signal and after a
// partial transfer.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qingwu {

// Writes every byte at the descriptor's offset; false on an error.
bool writeAll(int fd, std::string_view bytes);

// Reads up to `size` bytes at `offset`, fewer only at the end of the file.
// Returns the number read, or -1 on an error.
ssize_t readAt(int fd, char* buffer, size_t size, off_t offset);

// Copies the first `length` bytes of `from` to the offset of `to`, in the
// kernel where it can.
bool copyPrefix(int from, int to, off_t length);
// The same with the `length` bytes of `from` that start at `offset`.
bool copyRange(int from, off_t offset, int to, off_t length);

}  // namespace qingwu
