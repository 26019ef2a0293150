/*
 * Implements the POSIX file system on raw descriptors. readFile reads until end of file, and
 * replaceFile writes a new copy beside the target, flushes it, renames it over the target and then
 * flushes the parent directory so the rename itself is on disk. The helpers in the anonymous
 * namespace serve replaceFile in that order: exclusive creation, full write, directory flush.
 * platformPaths picks the configuration and temporary folders from the environment.
 */
#include "platform/file_system_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace sorvik {
namespace {

// Loops because write may take fewer bytes than asked; EINTR retries without advancing, and any
// other error gives up with the file partly written.
bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Creates the temporary file exclusively and never through a link: a planted symlink or a stale
// file from a crashed save is removed (the link itself, not its target) and creation retried.
int createExclusive(const std::string& tmp, unsigned mode) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), flags, mode);
  // Only one retry: if the unlink fails or the name is taken again, the negative descriptor goes
  // back to the caller.
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), flags, mode);
  return fd;
}

bool syncDirectoryOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent component, so its directory is the current one.
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

ReadOutcome PosixFileSystem::readFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kUnreadable;
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ::close(fd);
      return ReadOutcome::kUnreadable;
    }
    if (r == 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return ReadOutcome::kOk;
}

WriteOutcome PosixFileSystem::replaceFile(const std::string& path, const std::string& bytes,
                                          unsigned mode) {
  const std::string tmp = path + ".tmp";
  const int fd = createExclusive(tmp, mode);
  if (fd < 0) return WriteOutcome::kFailedBeforeRename;
  bool ok = ::fchmod(fd, mode) == 0;  // exact mode whatever the process's mask
  ok = ok && writeAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fsync(fd) == 0;
  // close runs even after an earlier failure so the descriptor is not leaked, and its result
  // counts because a failed close can report a lost write.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return WriteOutcome::kFailedBeforeRename;
  }
  return syncDirectoryOf(path) ? WriteOutcome::kOk : WriteOutcome::kFailedAfterRename;
}

bool PosixFileSystem::renameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool PosixFileSystem::exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates each prefix in turn: for "/a/b" it tries "/", "/a" and "/a/b", ignoring EEXIST. EEXIST
// also hides a plain file of that name, so the final stat checks that the whole path really is a
// directory.
bool PosixFileSystem::createDirectories(const std::string& path, unsigned mode) {
  std::string partial;
  for (const auto& part : std::filesystem::path(path)) {
    partial = (std::filesystem::path(partial) / part).string();
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PlatformPaths platformPaths() {
  PlatformPaths p;
  // XDG_CONFIG_HOME counts only when absolute; otherwise HOME plus "/.config" is used, and with
  // neither userConfigDir stays empty.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    p.userConfigDir = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    p.userConfigDir = std::string(home) + "/.config";
  }
  const char* tmp = std::getenv("TMPDIR");
  p.tempDir = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp";
  return p;
}

}  // namespace sorvik
