// A pipeline test whose problem lies in a scratch folder of its own: dir_ is
// made before each test (the test stops when it cannot be) and removed after
// it, and stem_ is dir_ / the stem name.
#ifndef TAVA_TESTS_PIPELINE_SCRATCH_TEST_H
#define TAVA_TESTS_PIPELINE_SCRATCH_TEST_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "pipeline/pass_runner.h"

namespace pipetest {

class ScratchFolderTest : public ::testing::Test {
 protected:
  ScratchFolderTest(std::string folderName, std::string stemName)
      : folder_name_(std::move(folderName)), stem_name_(std::move(stemName)) {}
  void SetUp() override {
    dir_ = MakeScratchDir(folder_name_);
    ASSERT_FALSE(dir_.empty());
    stem_ = dir_ + "/" + stem_name_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, stem_;

 private:
  std::string folder_name_, stem_name_;
};

}  // namespace pipetest

#endif  // TAVA_TESTS_PIPELINE_SCRATCH_TEST_H
