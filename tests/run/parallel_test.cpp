#include "run/parallel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tava {
namespace {

struct LimitGuard {
  explicit LimitGuard(int32_t n) { SetWorkerThreadLimit(n); }
  ~LimitGuard() { SetWorkerThreadLimit(0); }
};

// Every item is visited once, ranges are contiguous and in worker order, for
// counts around the range boundaries and several thread limits.
TEST(Parallel, RangesCoverEveryItemOnceInWorkerOrder) {
  for (int32_t threads : {1, 2, 3, 7, 16}) {
    const LimitGuard limit(threads);
    for (int64_t count : {0, 1, 2, 5, 99, 100, 101, 1000, 12345}) {
      for (int64_t minItems : {1, 10, 100}) {
        const int32_t ranges = RangeCount(count, minItems);
        std::vector<int64_t> firsts(static_cast<size_t>(ranges), -1), lasts(static_cast<size_t>(ranges), -1);
        std::vector<std::atomic<int32_t>> seen(static_cast<size_t>(count + 1));
        ForEachRange(count, minItems, [&](int64_t first, int64_t last, int32_t worker) {
          firsts[static_cast<size_t>(worker)] = first;
          lasts[static_cast<size_t>(worker)] = last;
          for (int64_t i = first; i <= last; ++i) ++seen[static_cast<size_t>(i)];
        });
        for (int64_t i = 1; i <= count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], 1) << count << " " << i;
        ASSERT_LE(ranges, threads);
        if (count > 0) {
          ASSERT_GE(ranges, 1);
          EXPECT_EQ(firsts.front(), 1);
          EXPECT_EQ(lasts.back(), count);
        }
        for (int32_t r = 1; r < ranges; ++r) EXPECT_EQ(firsts[static_cast<size_t>(r)], lasts[static_cast<size_t>(r - 1)] + 1);
        if (ranges > 1) {
          for (int32_t r = 0; r < ranges; ++r) EXPECT_GE(lasts[static_cast<size_t>(r)] - firsts[static_cast<size_t>(r)] + 1, minItems);
        }
      }
    }
  }
}

TEST(Parallel, AFailureInARangeReachesTheCallerAfterEveryRangeEnds) {
  const LimitGuard limit(4);
  std::atomic<int64_t> done{0};
  EXPECT_THROW(ForEachRange(4000, 1, [&](int64_t first, int64_t last, int32_t worker) {
                 if (worker == 2) throw std::runtime_error("range 2");
                 done += last - first + 1;
               }),
               std::runtime_error);
  EXPECT_EQ(done, 3000);
}

// The threads kept between loops: range 0 runs on the calling thread, a loop
// started from a range's body runs whole on threads of its own, and many
// loops one after another each visit every item once.
TEST(Parallel, KeptThreadsRunRangeZeroHereNestedLoopsAndManyLoops) {
  const LimitGuard limit(8);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int64_t> inner{0};
  std::atomic<int32_t> zeroElsewhere{0};
  ForEachRange(8, 1, [&](int64_t, int64_t, int32_t worker) {
    if (worker == 0 && std::this_thread::get_id() != caller) ++zeroElsewhere;
    ForEachRange(1000, 1, [&](int64_t first, int64_t last, int32_t) { inner += last - first + 1; });
  });
  EXPECT_EQ(zeroElsewhere, 0);
  EXPECT_EQ(inner, 8 * 1000);
  for (int loop = 0; loop < 300; ++loop) {
    std::atomic<int64_t> sum{0};
    ForEachRange(64, 1, [&](int64_t first, int64_t last, int32_t) {
      for (int64_t i = first; i <= last; ++i) sum += i;
    });
    ASSERT_EQ(sum, 64 * 65 / 2) << "loop " << loop;
  }
}

// A child process made by fork after the parent's loops has none of the
// parent's threads; its loops run on threads of its own.
TEST(Parallel, LoopsRunInAChildOfFork) {
  const LimitGuard limit(6);
  std::atomic<int64_t> sum{0};
  ForEachRange(600, 1, [&](int64_t first, int64_t last, int32_t) { sum += last - first + 1; });
  ASSERT_EQ(sum, 600);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int64_t> n{0};
    for (int loop = 0; loop < 20; ++loop)
      ForEachRange(600, 1, [&](int64_t first, int64_t last, int32_t) { n += last - first + 1; });
    _exit(n == 20 * 600 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The threads kept between loops end with EndWorkerThreads (the end of a
// pass), and the next loop starts new ones.
TEST(Parallel, KeptThreadsEndWhenThePassIsOver) {
  auto threadsOfProcess = [] {
    int32_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  EndWorkerThreads();
  const int32_t alone = threadsOfProcess();
  const LimitGuard limit(6);
  for (int pass = 1; pass <= 3; ++pass) {
    std::atomic<int64_t> sum{0};
    ForEachRange(600, 1, [&](int64_t first, int64_t last, int32_t) { sum += last - first + 1; });
    EXPECT_EQ(sum, 600);
    EXPECT_GT(threadsOfProcess(), alone);
    EndWorkerThreads();
    EXPECT_EQ(threadsOfProcess(), alone) << "pass " << pass;
  }
}

}  // namespace
}  // namespace tava
