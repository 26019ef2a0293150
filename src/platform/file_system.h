// File access the data store needs, behind an interface so the core stays platform-free and
// tests can use real files. Implementations must be safe to call from any thread.
#pragma once

#include <optional>
#include <string>

namespace sorvik {

enum class ReadOutcome { kOk, kMissing, kUnreadable };

enum class WriteOutcome {
  kOk,
  kFailedBeforeRename,  // the target is untouched
  kFailedAfterRename,   // the new file is in place but its durability can't be vouched for
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual ReadOutcome readFile(const std::string& path, std::string& out) = 0;
  // Replaces `path` by `bytes` through `path + ".tmp"` (created exclusively, never through a
  // link, with `mode`), flushed to disk before the rename, the directory flushed after it.
  virtual WriteOutcome replaceFile(const std::string& path, const std::string& bytes,
                                   unsigned mode) = 0;
  virtual bool renameFile(const std::string& from, const std::string& to) = 0;
  virtual bool removeFile(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Creates the directory and its missing parents with `mode`.
  virtual bool createDirectories(const std::string& path, unsigned mode) = 0;
};

// Where the user's configuration and temporary files go on this platform.
struct PlatformPaths {
  std::string userConfigDir;  // empty when it can't be determined
  std::string tempDir;
};

}  // namespace sorvik
