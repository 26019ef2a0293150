// LD_PRELOAD fault injector for save tests. SORVIK_FAULT names the call that fails:
//   write     every write() to a file named *.tmp fails with ENOSPC
//   fsync     fsync() of a regular file fails with EIO
//   dirfsync  fsync() of a directory fails with EIO
//   rename    rename() fails with EIO
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool faultIs(const char* name) {
  const char* f = std::getenv("SORVIK_FAULT");
  return f != nullptr && std::strcmp(f, name) == 0;
}

template <class Fn>
Fn next(const char* symbol) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, symbol));
}

bool isTmpFile(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 4) return false;
  target[n] = '\0';
  return std::strcmp(target + n - 4, ".tmp") == 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
  if (faultIs("write") && isTmpFile(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buf, count);
}

int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) {
    if ((faultIs("fsync") && S_ISREG(st.st_mode)) || (faultIs("dirfsync") && S_ISDIR(st.st_mode))) {
      errno = EIO;
      return -1;
    }
  }
  return next<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) {
  if (faultIs("rename")) {
    errno = EIO;
    return -1;
  }
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // extern "C"
