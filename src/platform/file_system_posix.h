// The FileSystem of POSIX systems: real files, crash-safe replacement.
#pragma once

#include "platform/file_system.h"

namespace sorvik {

// Implements FileSystem directly on POSIX calls; the class has no fields.
class PosixFileSystem final : public FileSystem {
 public:
  ReadOutcome readFile(const std::string& path, std::string& out) override;
  WriteOutcome replaceFile(const std::string& path, const std::string& bytes,
                           unsigned mode) override;
  bool renameFile(const std::string& from, const std::string& to) override;
  bool removeFile(const std::string& path) override;
  // Uses lstat, so a dangling symlink counts as existing.
  bool exists(const std::string& path) override;
  bool createDirectories(const std::string& path, unsigned mode) override;
};

// Reads XDG_CONFIG_HOME, HOME and TMPDIR anew on each call.
PlatformPaths platformPaths();

}  // namespace sorvik
