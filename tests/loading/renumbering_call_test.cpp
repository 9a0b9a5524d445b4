// The renumbering call through fake libraries: a valid order is kept; a
// broken order, a library without its entry and a missing library leave the
// pass in the model's own order with one scroll-back line saying why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "loading/loading_fixture.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "store/model.h"

namespace {

using loading_test::FillHandModel;
using loading_test::TestHost;
using tava::gNumbering;
using tava::gStart;

struct FakeCase {
  const char* folder;  // under bin/fakes/
  int32_t orderActive;
  std::vector<int32_t> order;  // NodeOrder after the call (8 slots)
  const char* line;            // expected scroll-back line ("" = none)
};

class RenumberingCallTest : public testing::TestWithParam<FakeCase> {
 protected:
  void SetUp() override {
    host_.Install();
    gStart = tava::StartupState{};
    tava::ResetArrayPointers();
    FillHandModel();  // nodes 1, 2, 4, 5, 6 of 6
    gStart.NodeOrderActive = 1;
    gStart.NodeSlotCount = 8;  // two slots past the nodes stay empty
    gNumbering.NodeOrder.Allocate(8);
    tava::BuildModelBlock(block_);
  }
  void TearDown() override {
    tava::platform::SetModuleFolderForTests(nullptr);
    RunArguments arguments{0, 0, block_};
    tava::TakeHostModelBlock(arguments);
    tava::ResetArrayPointers();
  }
  TestHost host_;
  ModelBlock* block_ = nullptr;
};

TEST_P(RenumberingCallTest, OrderIsCheckedAndRefusedOrdersFallBack) {
  const FakeCase& c = GetParam();
  const std::string folder = std::string(TAVA_BIN_DIR) + "/fakes/" + c.folder + "/";
  tava::platform::SetModuleFolderForTests(folder.c_str());
  RenumberRequest request{0, 0, gNumbering.NodeOrder.data(), block_};
  tava::RunRenumbering(request);
  EXPECT_EQ(gStart.NodeOrderActive, c.orderActive);
  EXPECT_EQ(std::vector<int32_t>(gNumbering.NodeOrder.data(), gNumbering.NodeOrder.data() + 8), c.order);
  const std::vector<std::string> lines = host_.ScrollBack();
  if (c.line[0] == '\0') {
    EXPECT_TRUE(lines.empty());
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fakes, RenumberingCallTest,
    testing::Values(
        FakeCase{"reverse_order", 1, {6, 5, 4, 2, 1, 0, 0, 0}, ""},
        FakeCase{"broken_order", 0, {0, 0, 0, 0, 0, 0, 0, 0},
                 "Renumbering skipped: node 1 placed twice; model node order kept"},
        FakeCase{"no_export", 0, {0, 0, 0, 0, 0, 0, 0, 0},
                 "Renumbering skipped: libSEQNX64.so has no DLL_MAIN; model node order kept"},
        FakeCase{"missing", 0, {0, 0, 0, 0, 0, 0, 0, 0},
                 "Renumbering skipped: libSEQNX64.so not found; model node order kept"}),
    [](const testing::TestParamInfo<FakeCase>& p) { return std::string(p.param.folder); });

// The checks of the order itself: a library that writes nothing leaves the
// order that the test put into NodeOrder before the call.
TEST(NodeOrderCheck, RefusesEveryKindOfBrokenOrder) {
  struct Case {
    std::vector<int32_t> order;
    const char* fault;  // "" = accepted
  } cases[] = {
      {{1, 2, 4, 5, 6, 0, 0, 0}, ""},
      {{6, 0, 1, 5, 2, 4, 0, 0}, ""},  // zeros may lie between the nodes
      {{0, 6, 0, 1, 5, 2, 4, 0}, "node 4 missing"},  // position 7 is past the nodes
      {{1, 2, 4, 5, 0, 0, 0, 0}, "node 6 missing"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "node 1 missing"},
      {{1, 2, 3, 4, 5, 6, 0, 0}, "position 3 holds 3, not a node"},
      {{1, 2, 4, 5, 6, -7, 0, 0}, "position 6 holds -7, not a node"},
      {{1, 2, 4, 5, 6, 9, 0, 0}, "position 6 holds 9, not a node"},
      {{1, 2, 4, 5, 6, 0, 0, 3}, "position 8 holds 3"},
      {{5, 2, 4, 5, 6, 1, 0, 0}, "node 5 placed twice"},
  };
  const std::string folder = std::string(TAVA_BIN_DIR) + "/fakes/leave_order/";
  tava::platform::SetModuleFolderForTests(folder.c_str());
  for (const Case& c : cases) {
    TestHost host;
    host.Install();
    gStart = tava::StartupState{};
    tava::ResetArrayPointers();
    FillHandModel();
    gStart.NodeOrderActive = 1;
    gStart.NodeSlotCount = 8;
    gNumbering.NodeOrder.Allocate(8);
    for (int i = 1; i <= 8; ++i) gNumbering.NodeOrder(i) = c.order[static_cast<size_t>(i - 1)];
    ModelBlock* block = nullptr;
    tava::BuildModelBlock(block);
    RenumberRequest request{0, 0, gNumbering.NodeOrder.data(), block};
    tava::RunRenumbering(request);
    const std::vector<std::string> lines = host.ScrollBack();
    if (c.fault[0] == '\0') {
      EXPECT_EQ(gStart.NodeOrderActive, 1);
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(gStart.NodeOrderActive, 0) << c.fault;
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], std::string("Renumbering skipped: ") + c.fault + "; model node order kept");
    }
    RunArguments arguments{0, 0, block};
    tava::TakeHostModelBlock(arguments);
  }
  tava::platform::SetModuleFolderForTests(nullptr);
  tava::ResetArrayPointers();
}

}  // namespace
