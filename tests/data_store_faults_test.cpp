// Real disk faults during a save, out of process: a full filesystem and a read-only one in a
// private mount namespace, and failing write/fsync/rename calls through a preloaded injector.
// In every case the previous data.json stays whole and no temporary file is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "test_support.h"

namespace sorvik::test {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

bool canUnshareMounts() {
  return ::geteuid() == 0 && run("unshare -m --propagation private true && echo yes") == "yes\n";
}

// Runs the save tool on a tmpfs of `sizeKb` inside a private mount namespace, optionally
// remounted read-only, after seeding it with `seed`; returns the tool's output and, after it,
// the directory listing and the data file's bytes as they were inside the namespace.
struct Outcome {
  std::string tool, listing, file;
};

Outcome saveOnTmpfs(const TempDir& scratch, const std::string& seed, int sizeKb, bool readOnly,
                    int days) {
  const std::string mnt = scratch.file("mnt");
  fs::create_directory(mnt);
  writeFile(scratch.file("seed.json"), seed);
  const std::string script =
      "mount -t tmpfs -o size=" + std::to_string(sizeKb) + "k tmpfs " + mnt + " && cp " +
      scratch.file("seed.json") + " " + mnt + "/data.json && " +
      (readOnly ? "mount -o remount,ro " + mnt + " && " : std::string()) + SORVIK_SAVE_TOOL +
      " " + mnt + " " + std::to_string(days) + " > " + scratch.file("tool.out") + "; ls -a " +
      mnt + " > " + scratch.file("listing") + "; cat " + mnt + "/data.json > " +
      scratch.file("after.json");
  run("unshare -m --propagation private sh -c '" + script + "'");
  return {readFileOrEmpty(scratch.file("tool.out")), readFileOrEmpty(scratch.file("listing")),
          readFileOrEmpty(scratch.file("after.json"))};
}

std::string validSeed() {
  return R"({"history": {"2019-12-31": {"date": "2019-12-31", "down": 42, "up": 1}},)"
         R"( "hourly": {}, "settings": {"startupDefaulted": true}, "speedTests": null})";
}

TEST(DataStoreFaults, FullDiskKeepsPreviousFile) {
  if (!canUnshareMounts()) GTEST_SKIP() << "needs root and mount namespaces";
  TempDir scratch;
  const Outcome o = saveOnTmpfs(scratch, validSeed(), 64, false, 3000);  // ~300 KB won't fit
  EXPECT_EQ(o.tool, "dirty=1\n");
  EXPECT_EQ(o.file, validSeed());
  EXPECT_EQ(o.listing.find(".tmp"), std::string::npos) << o.listing;
}

TEST(DataStoreFaults, ReadOnlyFilesystemKeepsPreviousFile) {
  if (!canUnshareMounts()) GTEST_SKIP() << "needs root and mount namespaces";
  TempDir scratch;
  const Outcome o = saveOnTmpfs(scratch, validSeed(), 1024, true, 5);
  EXPECT_EQ(o.tool, "dirty=1\n");
  EXPECT_EQ(o.file, validSeed());
  EXPECT_EQ(o.listing.find(".tmp"), std::string::npos) << o.listing;
}

TEST(DataStoreFaults, RoomyTmpfsSavesNormally) {  // the harness itself works
  if (!canUnshareMounts()) GTEST_SKIP() << "needs root and mount namespaces";
  TempDir scratch;
  const Outcome o = saveOnTmpfs(scratch, validSeed(), 4096, false, 3000);
  EXPECT_EQ(o.tool, "dirty=0\n");
  EXPECT_NE(o.file.find("\"2028-03-17\""), std::string::npos);  // day 3000 from 2020-01-01
  EXPECT_NE(o.file.find("\"2019-12-31\""), std::string::npos);
}

TEST(DataStoreFaults, FailingCallsKeepPreviousFileOrStayDirty) {
  struct Case {
    const char* fault;
    bool fileReplaced;  // the new file is in place (only a failed directory flush)
  } cases[] = {{"write", false}, {"fsync", false}, {"rename", false}, {"dirfsync", true}};
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir.file("data.json"), validSeed());
    const std::string out = run(std::string("ASAN_OPTIONS=verify_asan_link_order=0 SORVIK_FAULT=") +
                                c.fault + " LD_PRELOAD=" + SORVIK_FAULT_SHIM + " " +
                                SORVIK_SAVE_TOOL + " " + dir.path() + " 3");
    // Whatever failed, the data stays marked dirty so the next periodic save writes it again.
    EXPECT_EQ(out, "dirty=1\n") << c.fault;
    const std::string after = readFileOrEmpty(dir.file("data.json"));
    if (c.fileReplaced) {
      EXPECT_NE(after.find("\"2020-01-03\""), std::string::npos) << c.fault;
    } else {
      EXPECT_EQ(after, validSeed()) << c.fault;
    }
    EXPECT_FALSE(fs::exists(dir.file("data.json.tmp"))) << c.fault;
  }
}

}  // namespace
}  // namespace sorvik::test
