// The daily history as CSV: one writer shared by the desktop export (a file the user picks) and
// the browser mode (a download of the same bytes). Pure apart from the sink; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/result.h"

namespace sorvik {

inline constexpr char kCsvHeader[] =
    "date,download_bytes,upload_bytes,total_bytes,download_mb,upload_mb,total_mb\n";
inline constexpr size_t kCsvBufferBytes = 4096;

// Where the CSV bytes go. `write` takes all of `bytes` or reports why it couldn't.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
 public:
  Status write(std::string_view bytes) override {
    out.append(bytes);
    return Status::ok();
  }
  std::string out;
};

// Writes the header and one line per day, in the order given, through a buffer of
// kCsvBufferBytes. Returns the first failed write (the buffer's last flush included).
Status writeUsageCsv(const std::vector<DayTotal>& days, ByteSink& sink);

// Creates or truncates `path` (mode 0666 before the process's mask) and writes the CSV into it;
// the file is closed on every path. Returns the path; or the system's text of the error, with
// "" when the file couldn't be created and with the path when it was created but not fully
// written.
Result<std::string> writeUsageCsvFile(const std::string& path, const std::vector<DayTotal>& days);

}  // namespace sorvik
