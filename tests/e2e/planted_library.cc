// A library planted in the class directory under the name of one the
// program loads late (libxlsxwriter's, or one of those it needs), for the
// test that an LD_LIBRARY_PATH naming the current directory does not load
// it: loaded, it leaves the file "planted-library-ran" in the current
// directory, and it has none of the calls the real one has.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void markThatItRan() {
  const int fd = ::open("planted-library-ran", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}
