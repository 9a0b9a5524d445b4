// Fixture of the model-file tests: a temporary problem stem that the module's
// readers find through gUnits, fresh model arrays for every test, a host
// whose message boxes go to stderr (so that death tests can match the text of
// a stop), and the reading of a whole model as model loading does it.
#ifndef TAVA_TESTS_MODEL_MODEL_FIXTURE_H
#define TAVA_TESTS_MODEL_MODEL_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/host_fixture.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/model.h"
#include "testkit/model_builder.h"
#include "support/problem_folder.h"

namespace modelfixture {

// Catalogue texts of the messages that the readers and FetchElement show.
inline const std::map<int32_t, std::string> kModelTexts = {
    {2501, "NODE %d HAS NO DEGREES OF FREEDOM"},
    {2507, "ELEMENT TYPE %s NOT ALLOWED IN NONLINEAR ANALYSIS"},
    {2512, "RUN STOPPED"},
    {2514, "GROUP OF ELEMENT %d OUT OF RANGE"},
};

class ModelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static int serial = 0;
    dir_ = testsupport::TestTempRoot() /
           ("tava_model_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    // A death-test child of an earlier process with the same pid may have left
    // this folder behind: start from an empty one.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    stem_ = (dir_ / "M").string();
    std::snprintf(tava::gUnits.ProblemPath, sizeof tava::gUnits.ProblemPath, "%s", stem_.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
    tava::gModel = tava::ModelArrays{};
    tava::gStart = tava::StartupState{};
    tava::gElement = tava::CurrentElementBlock{};
    tava::ResetModelFileIterators();
  }
  void TearDown() override {
    tava::ResetModelFileIterators();
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A host with the model messages, boxes copied to stderr.
  void InstallHost() {
    hostfixture::gBoxesToStderr = true;
    host_.reset();  // the old host uninstalls itself: before the new one is made
    host_ = std::make_unique<hostfixture::RecordingHost>(6, 40, kModelTexts);
    host_->context.Batch = 0;
  }

  void Write(const testkit::ModelBuilder& b) { ASSERT_TRUE(b.Write(stem_)); }

  // The readers in the order of model loading from files.
  void ReadModel() {
    tava::ReadNodeFile();
    tava::ReadGroupFile();
    tava::ReadElementFile();
    tava::ReadRestraintFile();
    tava::ReadMaterialFile();
    tava::ReadRealConstantFile();
    tava::ReadCoordinateSystemFile();
  }

  std::filesystem::path dir_;
  std::string stem_;
  std::unique_ptr<hostfixture::RecordingHost> host_;
};

}  // namespace modelfixture

#endif  // TAVA_TESTS_MODEL_MODEL_FIXTURE_H
