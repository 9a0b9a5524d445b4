// A work file of the pass that cannot be created stops the run (exit status
// 1) with the file's name in the run log, before anything that needs it; an
// earlier file of that name that does not open for writing keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipeline/pass_runner.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The extension whose files the injected file layer refuses to create or open.
std::string gRefusedExtension;

bool Refused(const char* path) {
  const std::string p = path;
  return p.size() >= gRefusedExtension.size() &&
         p.compare(p.size() - gRefusedExtension.size(), gRefusedExtension.size(), gRefusedExtension) == 0;
}
tava::platform::FileHandle RefuseCreate(const char* path) {
  return Refused(path) ? tava::platform::kNoFile : tava::platform::PosixFileServices().CreateReplacing(path);
}
tava::platform::FileHandle RefuseOpen(const char* path) {
  return Refused(path) ? tava::platform::kNoFile : tava::platform::PosixFileServices().OpenExisting(path);
}
tava::platform::FileHandle RefuseOpenOrCreate(const char* path) {
  return Refused(path) ? tava::platform::kNoFile : tava::platform::PosixFileServices().OpenOrCreate(path);
}

void RefuseFilesEndingWith(const std::string& extension) {
  gRefusedExtension = extension;
  static tava::platform::FileServices services = tava::platform::PosixFileServices();
  services.CreateReplacing = RefuseCreate;
  services.OpenExisting = RefuseOpen;
  services.OpenOrCreate = RefuseOpenOrCreate;
  tava::platform::SetFileServices(&services);
}

TEST(WorkFileFailure, StopsTheRunNamingTheFile) {
  ASSERT_TRUE(pipetest::WholePassRuns()) << "a kind-0 pass on the small plate ends normally";
  struct Case {
    const char* Extension;
    int32_t Kind;
    int32_t Record, Field, Value;  // the option that brings the file about
    bool OldFile;                  // an earlier file of that name is present
  };
  const Case cases[] = {
      {".LDS", 0, 3, 36, 0, false},
      {".LDS", 0, 3, 36, 0, true},   // write-protected: kept, never replaced
      {".ITP", 0, 3, 36, 1, false},  // solver side files
      {".IDA", 4, 7, 62, 2, false},  // raw form, created
      {".IDA", 4, 7, 62, 2, true},   // raw form, opened in place
      {".NTP", 4, 7, 51, 1, false},  // thermal loading per time curve
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Extension) + (c.OldFile ? " (present)" : ""));
    const std::string dir = pipetest::MakeScratchDir("refused");
    const std::string stem = dir + "/PLATE";
    testkit::ModelBuilder b = pipetest::SmallPlate(c.Kind);
    b.SetOption("ControlModeOption", 2);
    b.SetMasInt(c.Record, c.Field, c.Value);
    ASSERT_TRUE(b.Write(stem));
    if (c.OldFile) pipetest::WriteAll(stem + c.Extension, {1, 2, 3, 4});
    const std::string extension = c.Extension;
    EXPECT_EQ(pipetest::RunPassesInChild(stem, dir, 1, [extension](int) { RefuseFilesEndingWith(extension); }), 1);
    const std::vector<uint8_t> log = pipetest::ReadAll(stem + ".LOG");
    EXPECT_NE(std::string(log.begin(), log.end()).find("PLATE" + extension), std::string::npos)
        << "the run log names the file: " << std::string(log.begin(), log.end());
    EXPECT_EQ(pipetest::MasField(stem, 19, 5), 1) << "the pass did not end normally";
    if (c.OldFile) {
      EXPECT_EQ(pipetest::ReadAll(stem + c.Extension), (std::vector<uint8_t>{1, 2, 3, 4}))
          << "a file that does not open for writing keeps its bytes";
    }
    fs::remove_all(dir);
  }
}

}  // namespace
