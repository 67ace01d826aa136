// From the main menu into the viewer and back, on the demo pack, through a key script: every
// ANSI piece opens, scrolls to its end and returns to its menu with the same entry highlighted,
// and DaANSI holds the section that was shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontends/headless/headless_frontend.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "program/ansi/document.h"
#include "program/content/content_file.h"
#include "program/shell/program_state.h"
#include "program/shell/shell.h"

namespace lvn {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MenuViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    char pattern[] = "/tmp/lvn-menu-views-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    fs::copy_file(fs::path(LVN_SOURCE_DIR) / "demo" / "lvn.dat", directory_ / "lvn.dat");
    fs::current_path(directory_);
    resetProgramState();
  }
  void TearDown() override {
    attachFrontEnd(nullptr);
    releaseDocument();
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  // Runs the program on the script; gives its exit code.
  int run(const std::string& script) {
    ScriptedFrontEnd frontEnd(parseScript(script));
    attachFrontEnd(&frontEnd);
    int status = runProgram();
    attachFrontEnd(nullptr);
    return status;
  }

  // The last 25 rows of section n as the viewer's loader builds them.
  std::string expectedEndScreen(int n) {
    resetContentFileState();
    openContentFile();
    extractAnsiSection(n, "expected.ans");
    EXPECT_TRUE(loadAnsiFile("expected.ans"));
    std::string screen;
    const AnsiDocument& doc = document();
    for (int row = doc.lastRow - 24; row <= doc.lastRow; ++row) {
      screen.append(reinterpret_cast<const char*>(doc.rows[static_cast<std::size_t>(row)].get()),
                    sizeof(DocumentRow));
    }
    releaseDocument();
    return screen;
  }

  std::string sectionAsWorkFile(int n) {
    resetContentFileState();
    openContentFile();
    extractAnsiSection(n, "section.ans");
    return readBytes("section.ans");
  }

  static std::uint8_t attributeAt(const std::string& shot, int column, int row) {
    return static_cast<std::uint8_t>(shot[static_cast<std::size_t>(videoOffset(column, row) + 1)]);
  }

  fs::path previous_;
  fs::path directory_;
};

TEST_F(MenuViewsTest, ContributorsOpensScrollsAndReturns) {
  const int status =
      run("tap Down\n"
          "tap Enter\n"
          "wait 5\n"
          "tap End\n"
          "wait 5\n"
          "shot viewer_end.bin\n"
          "tap Esc\n"
          "wait 5\n"
          "shot menu.bin\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Down\n"
          "tap Enter\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readBytes("viewer_end.bin"), expectedEndScreen(2));
  const std::string menu = readBytes("menu.bin");
  EXPECT_EQ(attributeAt(menu, 54, 5), 15) << "Contributors stays highlighted";
  EXPECT_EQ(attributeAt(menu, 54, 2), 7);
  EXPECT_EQ(readBytes("DaANSI"), sectionAsWorkFile(2));
}

TEST_F(MenuViewsTest, EveryPickOpensScrollsAndReturnsToItsEntry) {
  for (int piece = 1; piece <= 5; ++piece) {
    SCOPED_TRACE("piece " + std::to_string(piece));
    resetProgramState();
    std::string script = "type MMMMMMMMM\ntap Enter\n";  // Right x9: Zorvath's Picks
    for (int i = 1; i < piece; ++i) script += "tap Down\n";
    script +=
        "tap Enter\n"
        "wait 3\n"
        "hold PgDn 800\n"  // one frame a row: enough for the tallest pick
        "wait 3\n"
        "shot viewer_end.bin\n"
        "tap Enter\n"
        "wait 3\n"
        "shot picks.bin\n"
        "tap Esc\n"
        "wait 3\n"
        "tap Esc\n";
    EXPECT_EQ(run(script), 0);
    EXPECT_EQ(readBytes("viewer_end.bin"), expectedEndScreen(9 + piece));
    const std::string picks = readBytes("picks.bin");
    EXPECT_EQ(attributeAt(picks, 54, 4 + piece), 15) << "the piece stays highlighted";
    EXPECT_EQ(readBytes("DaANSI"), sectionAsWorkFile(9 + piece));
  }
}

}  // namespace
}  // namespace lvn
