// ExportCSV from the real page through the desktop shell's save dialog, answered the way tests
// answer it (SORVIK_SAVE_DIALOG_ANSWER): a chosen file receives the header and one row a day;
// a cancelled dialog returns "" and writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/app.h"
#include "core/csv_export.h"
#include "desktop_harness_test.h"
#include "desktop_page_test.h"
#include "shell/desktop_shell_testing.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

constexpr char kExport[] = R"js(
  try { return 'ok:' + await window.sorvik.ops.ExportCSV(); }
  catch (e) { return 'failed:' + String(e.message); }
)js";

struct ExportCase {
  const char* name;
  const char* fileName;  // what the dialog answers inside the output folder; "" is a cancel
};

class DesktopExport : public ::testing::TestWithParam<ExportCase> {
 protected:
  void SetUp() override {
    if (!haveDesktop()) GTEST_SKIP() << "needs DISPLAY and a session bus (run under xvfb-run)";
    t.app->withData([](persisted& d) {
      d.History["2024-03-14"] = DayTotal{"2024-03-14", 3u << 20, 1u << 20};
      d.History["2024-03-15"] = DayTotal{"2024-03-15", 5u << 20, 2u << 20};
    });
  }
  void TearDown() override {
    setDesktopPageHookForTesting(nullptr);
    unsetenv("SORVIK_SAVE_DIALOG_ANSWER");
    if (quitter.joinable()) quitter.join();
  }

  TempDir dir, out;
  TestApp t{dir.path(), localTime("2024-03-15 14:30:00")};
  std::thread quitter;
};

TEST_P(DesktopExport, WritesTheChosenFileOrNothing) {
  const std::string name = GetParam().fileName;
  const std::string answer = name.empty() ? "" : out.file(name);
  // Set before the shell starts: no other thread reads the environment meanwhile.
  setenv("SORVIK_SAVE_DIALOG_ANSWER", answer.c_str(), 1);

  std::string result;
  setDesktopPageHookForTesting([&](WebKitWebView* view) {
    runInPage(view, kExport, [&](std::string text) {
      result = std::move(text);
      quitter = std::thread([this] { t.app->Quit(); });
    });
  });
  ASSERT_EQ(runShellFor(*t.app), "");

  EXPECT_EQ(result, "ok:" + answer);
  if (answer.empty()) {
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    return;
  }
  const std::string csv = readFileOrEmpty(answer);
  EXPECT_EQ(csv.rfind(kCsvHeader, 0), 0u) << csv;
  EXPECT_NE(csv.find("\n2024-03-14,3145728,1048576,4194304,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n2024-03-15,5242880,2097152,7340032,"), std::string::npos) << csv;
  EXPECT_EQ(csv, t.app->historyCsv());
}

INSTANTIATE_TEST_SUITE_P(Answers, DesktopExport,
                         ::testing::Values(ExportCase{"ChosenFile", "usage.csv"},
                                           ExportCase{"Cancelled", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik::test
