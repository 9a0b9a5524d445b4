// The renumbering entry when memory runs out: whichever allocation fails,
// the node order is either left untouched or whole, and nothing leaves the
// library as an exception. Every allocation of this test program goes
// through the counting operator new below, which fails the one it is armed
// for.
#include <gtest/gtest.h>

// The replacements below pair operator new with std::free on purpose; seen
// inlined at each delete, that pairing draws a warning that does not apply.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "renumber.h"
#include "test_model.h"

namespace {

// Allocations still to pass before one fails; below 0, none fails.
std::atomic<long> gAllocationsBeforeFailure{-1};

}  // namespace

void* operator new(std::size_t size) {
  if (gAllocationsBeforeFailure.load() >= 0 && gAllocationsBeforeFailure.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using renumber_test::FillModel;
using renumber_test::TestModel;

constexpr int32_t kUntouched = -7;

TEST(RenumberEntry, FailedAllocationLeavesTheOrderUntouchedOrWhole) {
  // Big enough that Sloan's ordering runs beside the search's check.
  constexpr int32_t kWide = 90, kHigh = 70, kNodes = kWide * kHigh;
  TestModel model;
  FillModel(model, kNodes, renumber_test::Shuffled(renumber_test::QuadGrid(kWide, kHigh), kNodes, 41));
  std::vector<int32_t> whole(static_cast<size_t>(kNodes));
  for (int32_t node = 1; node <= kNodes; ++node) whole[node - 1] = node;
  int untouched = 0;
  for (long failing = 0;; ++failing) {
    std::vector<int32_t> order(static_cast<size_t>(kNodes), kUntouched);
    RenumberRequest request{0, 0, order.data(), &model.block};
    gAllocationsBeforeFailure = failing;
    const int32_t result = seqnx::RenumberEntry(nullptr, &request, 1);
    const bool failed = gAllocationsBeforeFailure.exchange(-1) < 0;
    SCOPED_TRACE("allocation " + std::to_string(failing) + " failing");
    EXPECT_EQ(result, 1);
    if (std::all_of(order.begin(), order.end(), [](int32_t node) { return node == kUntouched; })) {
      ++untouched;
    } else {
      std::sort(order.begin(), order.end());
      ASSERT_EQ(order, whole);
    }
    if (!failed) break;  // this run made fewer allocations than it was allowed
  }
  EXPECT_GT(untouched, 0);
}

}  // namespace
