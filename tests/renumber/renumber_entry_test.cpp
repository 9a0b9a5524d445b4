// The renumbering entry on small and hostile model blocks: the node order is
// a permutation of the present nodes followed by zeros, nothing is written
// past HighestNode, and blocks without data leave the order untouched.
// Also the entry called through the built libSEQNX64.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "renumber.h"
#include "test_model.h"

namespace {

using renumber_test::ElementList;
using renumber_test::FillModel;
using renumber_test::TestModel;

// A value the entry has no reason to write: node numbers start at 1 and unused positions get 0, so
// a -7 left in the order marks an entry that was not written.
constexpr int32_t kUntouched = -7;

// Positions 1 .. present count hold each present node once; the rest up to
// HighestNode hold 0.
void ExpectPresentPermutation(const TestModel& model, const std::vector<int32_t>& order) {
  // The present count comes from the block itself, so a model must have its slots filled before
  // this check.
  const int32_t present = static_cast<int32_t>(model.block.Slots[kSlotNodeCount]);
  std::vector<int> seen(static_cast<size_t>(model.highestNode) + 1, 0);
  for (int32_t p = 0; p < present; ++p) {
    const int32_t node = order[p];
    // Both range checks are fatal because the node then indexes exists and seen. A failure returns
    // from this helper only; the calling test goes on.
    ASSERT_GE(node, 1) << "position " << p + 1;
    ASSERT_LE(node, model.highestNode) << "position " << p + 1;
    EXPECT_EQ(model.exists[node - 1], 1) << "absent node " << node << " at position " << p + 1;
    // With as many positions as there are present nodes, no node absent and none placed twice, no
    // present node can be missing either, so that needs no check of its own.
    EXPECT_EQ(++seen[node], 1) << "node " << node << " placed twice";
  }
  for (int32_t p = present; p < model.highestNode; ++p) EXPECT_EQ(order[p], 0) << "position " << p + 1;
}

// Runs the entry on an order prefilled with kUntouched. The guard adds entries past HighestNode,
// which the caller can inspect for stray writes.
std::vector<int32_t> RunEntry(TestModel& model, int32_t guard = 0) {
  std::vector<int32_t> order(static_cast<size_t>(model.highestNode + guard), kUntouched);
  RenumberRequest request{0, 0, order.data(), &model.block};
  EXPECT_EQ(seqnx::RenumberEntry(nullptr, &request, 1), 1);
  return order;
}

struct PermutationCase {
  const char* name;
  int32_t highestNode;
  ElementList elements;
  std::vector<int32_t> absent;
};

TEST(RenumberEntry, OrderIsPermutationOfPresentNodes) {
  // In the gaps case 7 of the 12 numbers are absent, so positions 1 to 5 hold 1, 3, 5, 7 and 12 in
  // some order and positions 6 to 12 hold 0.
  const PermutationCase cases[] = {
      {"shuffled grid", 42, renumber_test::Shuffled(renumber_test::QuadGrid(7, 6), 42, 3), {}},
      {"gaps in numbering", 12, {{1, 3, 5}, {5, 7, 12}}, {2, 4, 6, 8, 9, 10, 11}},
      {"isolated nodes", 9, {{2, 3}, {3, 4}}, {}},
      {"two components", 8, {{8, 1, 6}, {6, 8}, {2, 3}, {3, 5, 7}}, {4}},
      {"element lists an absent node", 6, {{1, 2, 3}, {3, 4, 5}}, {4}},
      {"node twice in an element", 4, {{1, 2, 2, 3}, {3, 4, 4}}, {}},
      {"single node", 1, {{1}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestModel model;
    FillModel(model, c.highestNode, c.elements, c.absent);
    const std::vector<int32_t> order = RunEntry(model, 3);
    ExpectPresentPermutation(model, order);
    for (int32_t g = 0; g < 3; ++g) EXPECT_EQ(order[model.highestNode + g], kUntouched);
  }
}

TEST(RenumberEntry, HostileElementListsDoNotCrash) {
  TestModel model;
  FillModel(model, 10, {{1, 2, 0, -5}, {2, 3, INT_MAX, INT_MIN}, {11, 3, 4}, {4, 5, 6}, {7, 8}}, {9});
  // The five elements name 4 + 4 + 3 + 3 + 2 = 16 nodes, so a start of 40 lies well beyond the
  // list.
  model.elementNodeStart[3] = 40;  // element 4 starts past the end of the list
  model.elementNodeStart[4] = 2;   // element 5 ends before it starts
  model.groupTypes = {4, 45};
  model.elementGroups = {0, 3, -1, 2, 1};  // groups outside 1 .. HighestGroup
  model.Publish();
  // Only node 9 is absent, so however broken the lists are, nine positions must hold 1 to 8 and
  // 10, and the tenth must hold 0.
  ExpectPresentPermutation(model, RunEntry(model));
}

TEST(RenumberEntry, BlockWithoutDataLeavesOrderUntouched) {
  struct Case {
    const char* name;
    int slot;  // slot cleared, -1 = none (the request itself is broken)
  };
  const Case cases[] = {{"no node count", kSlotNodeCount},     {"no highest node", kSlotHighestNode},
                        {"no node flags", kSlotNodeExists},     {"no element count", kSlotElementCount},
                        {"no highest element", kSlotHighestElement},
                        {"no element nodes", kSlotElementNodes}, {"no element starts", kSlotElementNodeStart}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestModel model;
    FillModel(model, 4, {{1, 2}, {3, 4}});
    // One slot is cleared per case on a freshly filled model, so each missing item is tested with
    // the others still in place. The entry still has to return 1.
    model.block.Slots[c.slot] = 0;
    const std::vector<int32_t> order = RunEntry(model);
    EXPECT_EQ(order, std::vector<int32_t>(4, kUntouched));
  }
  std::vector<int32_t> order(4, kUntouched);
  RenumberRequest noBlock{0, 0, order.data(), nullptr};
  EXPECT_EQ(seqnx::RenumberEntry(nullptr, &noBlock, 1), 1);
  EXPECT_EQ(order, std::vector<int32_t>(4, kUntouched));
  TestModel model;
  FillModel(model, 4, {{1, 2}, {3, 4}});
  // Without an order array only the return value can be checked, as with the null request below.
  RenumberRequest noOrder{0, 0, nullptr, &model.block};
  EXPECT_EQ(seqnx::RenumberEntry(nullptr, &noOrder, 1), 1);
  EXPECT_EQ(seqnx::RenumberEntry(nullptr, nullptr, 1), 1);
}

TEST(RenumberEntry, BuiltLibraryFillsTheOrder) {
  const std::string path = std::string(TAVA_BIN_DIR) + "/libSEQNX64.so";
  // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails the
  // assertion below instead of the later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << path << ": " << dlerror();
  // dlsym returns an untyped address, so the compiler cannot check this signature against the
  // library; it has to be kept in step with the entry by hand.
  auto entry = reinterpret_cast<int32_t (*)(HostContext*, RenumberRequest*, int32_t)>(
      dlsym(library, "DLL_MAIN"));
  ASSERT_NE(entry, nullptr) << "DLL_MAIN missing from " << path;
  TestModel model;
  FillModel(model, 30, renumber_test::Shuffled(renumber_test::QuadGrid(6, 5), 30, 11), {});
  std::vector<int32_t> order(30, kUntouched);
  RenumberRequest request{1, 0, order.data(), &model.block};
  EXPECT_EQ(entry(nullptr, &request, 1), 1);
  ExpectPresentPermutation(model, order);
  // The entry pointer is dead from here on, so the call and its checks come first.
  dlclose(library);
}

}  // namespace
