#include "run/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace tava {

namespace {

std::atomic<int32_t> gWorkerLimit{0};
thread_local bool tInDeferrableItem = false;

int32_t MachineThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::clamp(n == 0 ? 1u : n, 1u, 16u));
}

}  // namespace

int32_t WorkerThreadCount() {
  const int32_t limit = gWorkerLimit.load(std::memory_order_relaxed);
  return limit > 0 ? std::min(limit, 64) : MachineThreads();
}

void SetWorkerThreadLimit(int32_t limit) { gWorkerLimit.store(std::max(limit, 0), std::memory_order_relaxed); }

int32_t RangeCount(int64_t count, int64_t minItems) {
  if (count <= 0) return 0;
  const int64_t byItems = count / std::max<int64_t>(minItems, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(byItems, 1, WorkerThreadCount()));
}

void ForEachRange(int64_t count, int64_t minItems,
                  const std::function<void(int64_t first, int64_t last, int32_t worker)>& body) {
  const int32_t ranges = RangeCount(count, minItems);
  if (ranges == 0) return;
  if (ranges == 1) {
    body(1, count, 0);
    return;
  }
  // Range r holds the items after the first r * count / ranges.
  auto first = [&](int32_t r) { return count * r / ranges + 1; };
  std::vector<std::exception_ptr> failures(static_cast<size_t>(ranges));
  auto run = [&](int32_t r) {
    try {
      body(first(r), first(r + 1) - 1, r);
    } catch (...) {
      failures[static_cast<size_t>(r)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(ranges - 1));
  for (int32_t r = 1; r < ranges; ++r) threads.emplace_back(run, r);
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

DeferrableItem::DeferrableItem() : outer_(tInDeferrableItem) { tInDeferrableItem = true; }

DeferrableItem::~DeferrableItem() { tInDeferrableItem = outer_; }

void LeaveDeferrableItem() {
  if (tInDeferrableItem) throw ItemNeedsCallingThread{};
}

}  // namespace tava
