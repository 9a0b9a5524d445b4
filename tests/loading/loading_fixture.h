// Shared pieces of the model-loading tests: a host context whose message
// boxes print their text to stderr (so a child process's stop shows what it
// said) and whose scroll-back is live, a hand-made model in the run state, and
// a host model block copied from the run state with every slot the host fills.
#ifndef TAVA_TESTS_LOADING_LOADING_FIXTURE_H
#define TAVA_TESTS_LOADING_LOADING_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/test_host.h"
#include "tava/abi.h"

namespace loading_test {

// The temp folder of these tests' problems: one per build tree, so that test
// runs of two build trees at once keep out of each other's files, while a
// death test's child, which runs the test again, finds its parent's folder.
std::string TestFolderName();

// A host with a window, a message catalogue and a scroll-back, whose problem
// stem lies in a scratch folder (a stop writes its run log beside it).
class TestHost : public testsupport::PrintingHost {
 public:
  TestHost();
  // The scroll-back lines written so far.
  std::vector<std::string> ScrollBack() const { return testsupport::ScrollBackLines(Context()); }
};

// A test whose problem stem_ (folder_ / the stem name) lies in a fresh
// folder of its own, named by the test, with the test host installed and the
// host arguments naming the stem; the run state's files and arrays let go and
// the folder removed after it.
class ProblemFolderTest : public testing::Test {
 protected:
  explicit ProblemFolderTest(std::string stemName) : stem_name_(std::move(stemName)) {}
  void SetUp() override;
  void TearDown() override;
  TestHost host_;
  std::filesystem::path folder_;
  std::string stem_;
  std::vector<std::string> arguments_;

 private:
  std::string stem_name_;
};

// Fills the run state's model as a file pass leaves it: nodes 1, 2, 4, 5, 6
// (3 absent), two groups, elements 1, 3, 4 (2 absent), restraints on nodes 2
// and 5, materials 1 and 3, real-constant sets 1 and 2. The problem path is
// cleared, so that no problem file is read beside it.
void FillHandModel();

// A host model block with its own copies of the run state's model arrays.
class HostModelCopy {
 public:
  HostModelCopy();  // copies from the run state as it is now
  ModelBlock& Block() { return block_; }

 private:
  ModelBlock block_{};
  std::vector<uint8_t> exists_;
  std::vector<double> x_, y_, z_;
  std::vector<int32_t> group_types_, group_records_;
  std::vector<int32_t> element_nodes_, element_start_, element_groups_;
  std::vector<uint8_t> element_classes_;
  std::vector<uint16_t> materials_, real_sets_, systems_;
  std::vector<int32_t> material_numbers_;
  std::vector<float> material_properties_;
  std::vector<int32_t> real_start_;
  std::vector<float> real_values_;
  std::vector<int32_t> restraint_records_;
  std::vector<float> restraint_values_;
};

// Writes pointer p into a slot.
template <class T>
void SetSlot(ModelBlock& block, int slot, T* p) {
  block.Slots[slot] = static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
}

// The array a slot points to.
template <class T>
T* SlotArray(ModelBlock& block, int slot) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(block.Slots[slot]));
}

}  // namespace loading_test

#endif  // TAVA_TESTS_LOADING_LOADING_FIXTURE_H
