/*
 * Checks writeUsageCsv's exact bytes, its quoting, its 4096-byte chunking and its stop at the
 * first refused write, using in-memory sinks. It then drives App::ExportCSV against real files
 * through a recording shell's save dialog: date order, the default name from the local date,
 * truncation, creation mode, cancel, and dialog or system errors.
 */
#include "core/csv_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/local_time.h"
#include "test_support.h"

namespace sorvik {
namespace {

using test::localTime;
using test::readFileOrEmpty;
using test::RecordingShell;
using test::ScopedTimeZone;
using test::TempDir;
using test::TestApp;

// Spelled out instead of taken from kCsvHeader, so a change to the constant shows up here.
const std::string kHeader =
    "date,download_bytes,upload_bytes,total_bytes,download_mb,upload_mb,total_mb\n";

TEST(UsageCsv, WorkedRows) {
  StringSink sink;
  ASSERT_TRUE(writeUsageCsv({{"2024-03-01", 1048576, 524288},
                             {"2024-03-02", 1000, 0},
                             {"2024-03-03", 0, 0},
                             {"2024-03-04", 5'000'000'000'000, 7}},
                            sink)
                  .isOk());
  // Megabytes are bytes / 1048576 to two places: 524288 gives 0.50, 1000 gives 0.00095 shown as
  // 0.00, and 5e12 gives 4768371.58.
  EXPECT_EQ(sink.out, kHeader +
                          "2024-03-01,1048576,524288,1572864,1.00,0.50,1.50\n"
                          "2024-03-02,1000,0,1000,0.00,0.00,0.00\n"
                          "2024-03-03,0,0,0,0.00,0.00,0.00\n"
                          "2024-03-04,5000000000000,7,5000000000007,4768371.58,0.00,4768371.58\n");
}

TEST(UsageCsv, EmptyHistoryIsTheHeaderOnly) {
  StringSink sink;
  ASSERT_TRUE(writeUsageCsv({}, sink).isOk());
  EXPECT_EQ(sink.out, kHeader);
}

TEST(UsageCsv, ADateThatWouldBreakTheLineIsQuoted) {
  StringSink sink;
  ASSERT_TRUE(writeUsageCsv({{"a,\"b\"", 0, 0}}, sink).isOk());
  // The field is wrapped in quotes and each inner quote is doubled.
  EXPECT_EQ(sink.out, kHeader + "\"a,\"\"b\"\"\",0,0,0,0.00,0.00,0.00\n");
}

// Records the chunks it is handed; refuses from the `failAt`-th write on.
class ChunkSink final : public ByteSink {
 public:
  // SIZE_MAX means no write ever fails.
  explicit ChunkSink(size_t failAt = SIZE_MAX) : failAt_(failAt) {}
  Status write(std::string_view bytes) override {
    chunks.emplace_back(bytes);
    // The chunk is recorded before the refusal, so chunks.size() counts the failed write too.
    if (chunks.size() >= failAt_) return Status::fail("disk on fire");
    return Status::ok();
  }
  std::vector<std::string> chunks;

 private:
  size_t failAt_;
};

std::vector<DayTotal> manyDays(int n) {
  std::vector<DayTotal> days;
  for (LocalDate d{2020, 1, 1}; static_cast<int>(days.size()) < n; d = addDays(d, 1)) {
    days.push_back({dateKey(d), 123456789, 987654321});
  }
  return days;
}

TEST(UsageCsv, WritesInBufferSizedChunks) {
  // Each row is 64 bytes (123456789 / 1048576 gives 117.74, for example), so 1000 rows need many
  // flushes.
  const std::vector<DayTotal> days = manyDays(1000);  // about 70 KB
  ChunkSink chunks;
  ASSERT_TRUE(writeUsageCsv(days, chunks).isOk());
  StringSink whole;
  ASSERT_TRUE(writeUsageCsv(days, whole).isOk());
  std::string joined;
  const size_t n = chunks.chunks.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t size = chunks.chunks[i].size();
    EXPECT_LE(size, 4096u);
    if (i + 1 < n) {
      // A flush happens only when a write would overflow, so every chunk but the last is the
      // buffer filled to within one piece of a row.
      EXPECT_GT(size, 4096u - 80u) << i;  // full but for less than one line
    }
    joined += chunks.chunks[i];
  }
  EXPECT_EQ(joined, whole.out);
}

TEST(UsageCsv, FirstFailedWriteIsReportedAndEndsTheWriting) {
  // failAt 1 fails the first flush and failAt 3 lets two through; either way no further chunk is
  // handed over and the first error is returned.
  for (size_t failAt : {1u, 3u}) {
    ChunkSink sink(failAt);
    const Status st = writeUsageCsv(manyDays(1000), sink);
    EXPECT_EQ(st.error, "disk on fire");
    EXPECT_EQ(sink.chunks.size(), failAt);
  }
  // The final flush is checked too.
  ChunkSink flushFails(1);
  // The header and two rows fit in the buffer, so the final flush is the only write.
  EXPECT_EQ(writeUsageCsv(manyDays(2), flushFails).error, "disk on fire");
}

// Export through the save dialog into real files.
class ExportTest : public testing::Test {
 protected:
  // The export target out_ is a directory apart from the app's own, so CancelWritesNothing can
  // check that it stays empty.
  ExportTest() : tz_("America/New_York"), t_(app_.path(), localTime("2024-03-15 23:30:00")) {
    t_.app->withData([](persisted& d) {
      // Entries go in out of date order; the expected text shows them sorted.
      d.History["2024-03-02"] = {"2024-03-02", 1000, 0};
      d.History["2023-12-31"] = {"2023-12-31", 1048576, 524288};
      d.History["2024-03-01"] = {"2024-03-01", 0, 0};
    });
    t_.app->startup(&shell_);
  }
  const std::string expected_ = kHeader +
                                "2023-12-31,1048576,524288,1572864,1.00,0.50,1.50\n"
                                "2024-03-01,0,0,0,0.00,0.00,0.00\n"
                                "2024-03-02,1000,0,1000,0.00,0.00,0.00\n";
  ScopedTimeZone tz_;
  TempDir app_;
  TempDir out_;
  TestApp t_;
  RecordingShell shell_;
};

TEST_F(ExportTest, WritesTheChosenFileInDateOrder) {
  const std::string path = out_.file("usage.csv");
  shell_.dialogAnswer = Result<std::string>::ok(path);
  const Result<std::string> r = t_.app->ExportCSV();
  EXPECT_TRUE(r.isOk()) << *r.error;
  EXPECT_EQ(r.value, path);
  // Local date in New York, although it is already the 16th in UTC.
  EXPECT_EQ(shell_.lastDialog,
            "Export usage history|sorvik-bandwidth-usage-20240315.csv|CSV (*.csv)|*.csv");
  EXPECT_EQ(readFileOrEmpty(path), expected_);
  EXPECT_EQ(t_.app->historyCsv(), expected_);  // the browser mode's download: the same bytes
  EXPECT_EQ(t_.app->defaultExportName(), "sorvik-bandwidth-usage-20240315.csv");
}

TEST_F(ExportTest, OverwritesRatherThanAppends) {
  const std::string path = out_.file("usage.csv");
  // 10000 bytes is far longer than the export, so any leftover after the write would show.
  test::writeFile(path, std::string(10000, 'x'));
  shell_.dialogAnswer = Result<std::string>::ok(path);
  ASSERT_TRUE(t_.app->ExportCSV().isOk());
  EXPECT_EQ(readFileOrEmpty(path), expected_);
}

TEST_F(ExportTest, CreatesTheFileWithModeSixSixSixUnderTheMask) {
  const std::string path = out_.file("usage.csv");
  shell_.dialogAnswer = Result<std::string>::ok(path);
  // 0666 without the bits in 027 is 0640; the old mask is put back before any assertion can end
  // the test.
  const mode_t old = ::umask(027);
  const Result<std::string> r = t_.app->ExportCSV();
  ::umask(old);
  ASSERT_TRUE(r.isOk());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ExportTest, CancelWritesNothing) {
  // An empty chosen path means the dialog was cancelled.
  shell_.dialogAnswer = Result<std::string>::ok("");
  const Result<std::string> r = t_.app->ExportCSV();
  EXPECT_TRUE(r.isOk());
  EXPECT_EQ(r.value, "");
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
}

TEST_F(ExportTest, DialogErrorIsReturned) {
  shell_.dialogAnswer = Result<std::string>::fail("portal went away");
  const Result<std::string> r = t_.app->ExportCSV();
  EXPECT_EQ(r.error, "portal went away");
  EXPECT_EQ(r.value, "");
}

TEST_F(ExportTest, UnwritableTargetsReturnTheSystemsError) {
  struct Case {
    std::string path;
    std::string value;  // "" when nothing was created
    std::string error;
  };
  // fopen fails for the first two, so value stays empty; /dev/full opens but refuses every write
  // with ENOSPC.
  const Case cases[] = {
      {out_.file("missing/usage.csv"), "", "No such file or directory"},
      {out_.path(), "", "Is a directory"},
      // Created, but every write fails: the path comes back with the error, never as success.
      {"/dev/full", "/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    shell_.dialogAnswer = Result<std::string>::ok(c.path);
    const Result<std::string> r = t_.app->ExportCSV();
    EXPECT_EQ(r.value, c.value) << c.path;
    EXPECT_EQ(r.error, c.error) << c.path;
  }
}

TEST(ExportWithoutWindow, FailsWithoutWritingAndTheBytesStayAvailable) {
  ScopedTimeZone tz("Europe/Berlin");
  TempDir dir;
  TestApp t(dir.path(), localTime("2024-03-15 12:00:00"));
  // Without startup there is no shell, so the dialog path fails, while historyCsv of the empty
  // history still gives the header.
  const Result<std::string> r = t.app->ExportCSV();
  EXPECT_EQ(r.value, "");
  EXPECT_EQ(r.error, "the save dialog isn't available");
  EXPECT_EQ(t.app->historyCsv(), kHeader);
}

}  // namespace
}  // namespace sorvik
