// tava-mkmodel writes the example problems: the files under examples/ are
// exactly what it writes today, and its arguments are checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "support/problem_folder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, so a committed example that is absent shows
// up as a difference from the written one.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the raw status of std::system, which is not the exit code itself on POSIX; callers
// should only compare it with zero.
int RunMkmodel(const std::string& arguments) {
  const std::string command = std::string(TAVA_BIN_DIR) + "/tava-mkmodel " + arguments + " > /dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(Mkmodel, WritesTheCommittedExamples) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path out = testsupport::TestTempRoot() / ("tava_mkmodel_" + std::to_string(::getpid()));
  fs::remove_all(out);
  ASSERT_EQ(RunMkmodel("plate " + (out / "plate" / "PLATE").string()), 0);  // creates the folders
  ASSERT_EQ(RunMkmodel("block 2 2 2 " + (out / "block" / "BLOCK").string()), 0);
  for (const char* name : {"plate", "block"}) {
    const fs::path committed = fs::path(TAVA_SOURCE_DIR) / "examples" / name;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(out / name)) {
      ++files;
      EXPECT_EQ(Bytes(entry.path()), Bytes(committed / entry.path().filename())) << entry.path();
    }
    // The loop visits the files just written, so an empty folder would pass without a single
    // comparison; this count prevents that.
    EXPECT_GE(files, 7) << name;
  }
  fs::remove_all(out);
}

TEST(Mkmodel, RefusesBadArguments) {
  // In order: no shape, no output stem, one count too few, a zero count, a count that is not a
  // number, and an unknown shape.
  for (const char* a : {"", "plate", "block 2 2 /tmp/x/B", "block 0 1 1 /tmp/x/B", "block 2 2 x /tmp/x/B", "cube /tmp/x/C"})
    EXPECT_NE(RunMkmodel(a), 0) << a;
}

}  // namespace
