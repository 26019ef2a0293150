// CSV export of the daily history: the buffered writer, the file target and the operations of
// App that offer them to the shells.
#include "core/csv_export.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <system_error>

#include "core/app.h"
#include "core/local_time.h"

namespace sorvik {
namespace {

constexpr double kBytesPerMB = 1024.0 * 1024.0;

// Collects output in a fixed buffer and hands it to the sink whenever it fills. After the first
// failure nothing more is written and that failure is kept.
class BufferedWriter {
 public:
  explicit BufferedWriter(ByteSink& sink) : sink_(sink) {}

  void write(std::string_view bytes) {
    if (!status_.isOk()) return;
    if (used_ + bytes.size() > kCsvBufferBytes) flush();
    if (bytes.size() > kCsvBufferBytes) {
      pass(bytes);
      return;
    }
    std::copy(bytes.begin(), bytes.end(), buf_ + used_);
    used_ += bytes.size();
  }

  Status flush() {
    if (status_.isOk() && used_ > 0) pass(std::string_view(buf_, used_));
    used_ = 0;
    return status_;
  }

 private:
  void pass(std::string_view bytes) {
    if (status_.isOk()) status_ = sink_.write(bytes);
  }

  ByteSink& sink_;
  char buf_[kCsvBufferBytes];
  size_t used_ = 0;
  Status status_;
};

// A date is written as it is unless it holds something that would break the line apart.
void writeField(BufferedWriter& w, std::string_view field) {
  const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!field.empty() && field.front() == ' ');
  if (!quote) {
    w.write(field);
    return;
  }
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  w.write(quoted);
}

void writeRow(BufferedWriter& w, const DayTotal& d) {
  writeField(w, d.Date);
  const uint64_t total = d.Down + d.Up;
  char buf[160];
  const int n = std::snprintf(
      buf, sizeof buf, ",%" PRIu64 ",%" PRIu64 ",%" PRIu64 ",%.2f,%.2f,%.2f\n", d.Down, d.Up, total,
      static_cast<double>(d.Down) / kBytesPerMB, static_cast<double>(d.Up) / kBytesPerMB,
      static_cast<double>(total) / kBytesPerMB);
  w.write(std::string_view(buf, static_cast<size_t>(std::clamp(n, 0, int{sizeof buf} - 1))));
}

std::string systemErrorText(int err) {
  return std::error_code(err, std::generic_category()).message();
}

// Writes straight to the file: the CSV writer's buffer is the only one, so every failed write
// is seen where it happens.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  Status write(std::string_view bytes) override {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size()) return Status::ok();
    return Status::fail(systemErrorText(errno != 0 ? errno : EIO));
  }

 private:
  std::FILE* f_;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Status writeUsageCsv(const std::vector<DayTotal>& days, ByteSink& sink) {
  BufferedWriter w(sink);
  w.write(kCsvHeader);
  for (const DayTotal& d : days) writeRow(w, d);
  return w.flush();
}

Result<std::string> writeUsageCsvFile(const std::string& path, const std::vector<DayTotal>& days) {
  using R = Result<std::string>;
  // "w+": read-write, created with 0666 before the mask, truncated when it exists.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w+"));
  if (!file) return R::fail(systemErrorText(errno));
  Status st;
  if (std::setvbuf(file.get(), nullptr, _IONBF, 0) != 0) st = Status::fail(systemErrorText(errno));
  FileSink sink(file.get());
  if (st.isOk()) st = writeUsageCsv(days, sink);
  if (st.isOk() && std::fflush(file.get()) != 0) st = Status::fail(systemErrorText(errno));
  errno = 0;
  const int closed = std::fclose(file.release());
  if (st.isOk() && closed != 0) st = Status::fail(systemErrorText(errno != 0 ? errno : EIO));
  return st.isOk() ? R::ok(path) : R::fail(*st.error, path);
}

std::vector<DayTotal> App::historySnapshot() {
  std::vector<DayTotal> days;
  {
    MutexLock lock(mu);
    days.reserve(data.History.size());
    for (const auto& entry : data.History) days.push_back(entry.second);
  }
  std::stable_sort(days.begin(), days.end(),
                   [](const DayTotal& a, const DayTotal& b) { return a.Date < b.Date; });
  return days;
}

std::string App::historyCsv() {
  StringSink sink;
  writeUsageCsv(historySnapshot(), sink);  // a string never refuses bytes
  return std::move(sink.out);
}

std::string App::defaultExportName() {
  return "sorvik-bandwidth-usage-" + compactDateKey(localDate(env_.clock->now())) + ".csv";
}

Result<std::string> App::ExportCSV() {
  Shell* shell = ctx();
  if (shell == nullptr) return Result<std::string>::fail("the save dialog isn't available");
  Result<std::string> chosen = shell->saveFileDialog("Export usage history", defaultExportName(),
                                                     FileFilter{"CSV (*.csv)", "*.csv"});
  if (!chosen.isOk()) return Result<std::string>::fail(*chosen.error);
  if (chosen.value.empty()) return Result<std::string>::ok("");
  return writeUsageCsvFile(chosen.value, historySnapshot());
}

}  // namespace sorvik
