// Real ANSI art by others: every file must load cleanly and give the same document twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program/ansi/document.h"
#include "scene/document_export.h"

namespace lvn {
namespace {

// Loads every regular file in the corpus's ansi directory twice into the shared document and
// exports it in binary after each load. The two exports must match, and after the first load
// lastRow must lie between 25 and kMaxDocumentRows. releaseDocument runs after each load and
// before the next. A missing or empty corpus skips the test rather than failing it.
TEST(AnsiCorpus, EveryFileLoadsTheSameTwice) {
  const std::filesystem::path directory = std::filesystem::path(LVN_CORPUS_DIR) / "ansi";
  if (!std::filesystem::is_directory(directory)) {
    GTEST_SKIP() << "no ANSI corpus at " << directory;
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    ASSERT_TRUE(loadAnsiFile(path)) << path;
    const std::string first = exportDocumentBin();
    EXPECT_GE(document().lastRow, 25) << path;
    EXPECT_LE(document().lastRow, kMaxDocumentRows) << path;
    releaseDocument();
    ASSERT_TRUE(loadAnsiFile(path)) << path;
    EXPECT_EQ(exportDocumentBin(), first) << path;
    releaseDocument();
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "the ANSI corpus at " << directory << " is empty";
}

}  // namespace
}  // namespace lvn
