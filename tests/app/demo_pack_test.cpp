/*
 * Tests the demo pack helpers: findDemoPack picks lvn.dat from prefix/share/lvn/demo above the
 * executable's bin directory, else from a fallback directory, else gives an empty path;
 * DemoDirectory copies a pack into a new directory under TMPDIR, works inside it and removes it
 * when it ends. The fixture points TMPDIR at a fresh tmp folder so any leftover shows as a
 * non-empty folder, and restores or unsets the old value afterwards.
 */
#include "app/demo_pack.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "temp_directory.h"

namespace lvn {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

// Works in a fresh directory, with TMPDIR pointing into it so that what --demo leaves behind
// is easy to see.
class DemoPackTest : public ::testing::Test {
 protected:
  // Both the old value and whether it was set are kept, since an unset TMPDIR must be unset again
  // rather than left empty.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) oldTmpDir_ = old;
    hadTmpDir_ = old != nullptr;
    fs::create_directory(tmp());
    setenv("TMPDIR", tmp().c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpDir_) {
      setenv("TMPDIR", oldTmpDir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  fs::path tmp() const { return directory_.path() / "tmp"; }
  bool tmpIsEmpty() const { return fs::is_empty(tmp()); }

  testing::TemporaryDirectory directory_;

 private:
  std::string oldTmpDir_;
  bool hadTmpDir_ = false;
};

TEST_F(DemoPackTest, FindsTheInstalledPackBeforeTheFallback) {
  const fs::path root = directory_.path();
  fs::create_directories(root / "prefix/bin");
  fs::create_directories(root / "prefix/share/lvn/demo");
  fs::create_directories(root / "source/demo");
  fs::create_directories(root / "empty");
  const fs::path installed = root / "prefix/share/lvn/demo/lvn.dat";
  const fs::path bundled = root / "source/demo/lvn.dat";
  const fs::path executable = root / "prefix/bin/lvn";
  struct Case {
    bool withInstalled;
    bool withBundled;
    fs::path expected;
  };
  for (const Case& c : {Case{true, true, installed}, Case{true, false, installed},
                        Case{false, true, bundled}, Case{false, false, {}}}) {
    // Both candidate packs are removed first so each case sees only the files it asks for.
    fs::remove(installed);
    fs::remove(bundled);
    if (c.withInstalled) writeFile(installed.string(), "x");
    if (c.withBundled) writeFile(bundled.string(), "x");
    SCOPED_TRACE(::testing::Message() << c.withInstalled << c.withBundled);
    EXPECT_EQ(findDemoPack(executable, root / "source/demo"), c.expected);
  }
  // A directory named lvn.dat is no pack; no executable and no fallback find nothing.
  fs::remove(installed);
  fs::create_directory(installed);
  EXPECT_EQ(findDemoPack(executable, root / "empty"), fs::path());
  EXPECT_EQ(findDemoPack({}, {}), fs::path());
}

TEST_F(DemoPackTest, RunsInAPrivateCopyAndRemovesItAfterwards) {
  writeFile("lvn.dat", "pack");
  // With the source read-only, the check below shows the copy is still made writable.
  fs::permissions("lvn.dat", fs::perms::owner_read);
  const fs::path started = fs::current_path();
  fs::path inside;
  {
    DemoDirectory demo(started / "lvn.dat");
    inside = demo.path();
    EXPECT_EQ(inside.parent_path(), tmp());
    EXPECT_EQ(fs::current_path(), inside);
    EXPECT_EQ(readFile("lvn.dat"), "pack");
    // The copy can be opened for writing even though the installed pack cannot.
    EXPECT_NE(fs::status("lvn.dat").permissions() & fs::perms::owner_write, fs::perms::none);
    // A work file written inside must go away with the directory.
    writeFile("DaANSI", "work file");
  }
  EXPECT_EQ(fs::current_path(), started);
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(tmpIsEmpty());
  EXPECT_FALSE(fs::exists("DaANSI"));
}

TEST_F(DemoPackTest, AMissingPackThrowsAndLeavesNothing) {
  const fs::path started = fs::current_path();
  EXPECT_THROW(DemoDirectory demo(started / "missing.dat"), std::runtime_error);
  EXPECT_EQ(fs::current_path(), started);
  EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(DemoPackTest, TheDirectoryGoesEvenWhenTheProgramIsKilled) {
  writeFile("lvn.dat", "pack");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    // The child makes the directory, reports its path through the pipe and then dies by SIGKILL,
    // so no destructor of its own can remove it.
    DemoDirectory demo(fs::current_path() / "lvn.dat");
    writeFile("DaANSI", "work file");
    const std::string path = demo.path().string();
    // _exit leaves at once without running the test framework's exit handlers in the forked copy.
    if (write(ends[1], path.data(), path.size()) < 0) _exit(1);
    raise(SIGKILL);
  }
  // The parent closes its write end so read sees end of file once the child is gone; otherwise the
  // loop below would block.
  close(ends[1]);
  std::string path;
  char buffer[256];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0) path.append(buffer, buffer + got);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_FALSE(path.empty());
  // Removal has to happen outside the killed process, so the test polls for up to ten seconds
  // instead of checking once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(tmpIsEmpty());
}

}  // namespace
}  // namespace lvn
