#include "run/parallel.h"

#include <algorithm>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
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

namespace {

// The loop of ForEachRange being run by the pool: its ranges are claimed
// one at a time by the pool's threads and by the caller, range 0 by the
// caller first.
struct PoolJob {
  const std::function<void(int64_t, int64_t, int32_t)>* Body = nullptr;
  int64_t Count = 0;
  int32_t Ranges = 0;
  std::atomic<int32_t> Next{1};
  std::atomic<int32_t> Done{0};  // ranges 1 .. Ranges - 1 finished
  std::vector<std::exception_ptr> Failures;
  int64_t First(int32_t r) const { return Count * r / Ranges + 1; }
  void RunRange(int32_t r) {
    try {
      (*Body)(First(r), First(r + 1) - 1, r);
    } catch (...) {
      Failures[static_cast<size_t>(r)] = std::current_exception();
    }
  }
  // Claims and runs ranges until none is left; the number run.
  int32_t RunClaimed() {
    int32_t run = 0;
    for (int32_t r = Next.fetch_add(1); r < Ranges; r = Next.fetch_add(1), ++run) RunRange(r);
    return run;
  }
};

// Threads kept waiting between loops, so that a loop starts without
// creating threads and ends without waiting for a thread that has not yet
// begun: such a thread finds the loop gone and waits again. One loop at a
// time; a loop started while one runs (from a body, or from another thread)
// makes threads of its own.
class WorkerPool {
 public:
  // False when the pool is taken; else runs the job and returns true.
  bool Run(PoolJob& job) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (job_ != nullptr) return false;
      while (static_cast<int32_t>(workers_.size()) < job.Ranges - 1) workers_.emplace_back([this] { Serve(); });
      job_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    job.RunRange(0);
    const int32_t run = job.RunClaimed();
    std::unique_lock<std::mutex> lock(mutex_);
    job.Done.fetch_add(run);
    finished_.wait(lock, [&] { return job.Done.load() == job.Ranges - 1 && inside_ == 0; });
    job_ = nullptr;
    return true;
  }

 private:
  void Serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen || ending_; });
      if (ending_) return;
      seen = generation_;
      PoolJob* job = job_;
      if (job == nullptr) continue;
      ++inside_;
      lock.unlock();
      const int32_t run = job->RunClaimed();
      lock.lock();
      job->Done.fetch_add(run);
      --inside_;
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  PoolJob* job_ = nullptr;
  uint64_t generation_ = 0;
  int32_t inside_ = 0;
  bool ending_ = false;
  std::vector<std::thread> workers_;

 public:
  // Ends the threads once they are waiting; no loop may be running.
  void End() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }
};

// The pool of the process, made on first use and ended by EndWorkerThreads
// when the pass is over. A child process of fork has
// none of its parent's threads: it makes a pool of its own, the parent's is
// kept where it can still be reached.
std::atomic<WorkerPool*> gPool{nullptr};
std::vector<WorkerPool*>* gPoolsOfParent = nullptr;
std::mutex gPoolCreation;

void ForgetPoolAfterFork() {
  if (gPoolsOfParent == nullptr) gPoolsOfParent = new std::vector<WorkerPool*>;
  if (WorkerPool* pool = gPool.load()) gPoolsOfParent->push_back(pool);
  gPool.store(nullptr);
  new (&gPoolCreation) std::mutex;
}

WorkerPool& Pool() {
  if (WorkerPool* pool = gPool.load()) return *pool;
  std::lock_guard<std::mutex> lock(gPoolCreation);
  if (gPool.load() == nullptr) {
    static const bool registered = pthread_atfork(nullptr, nullptr, ForgetPoolAfterFork) == 0;
    (void)registered;
    gPool.store(new WorkerPool);
  }
  return *gPool.load();
}

}  // namespace

void EndWorkerThreads() {
  WorkerPool* pool = nullptr;
  {
    std::lock_guard<std::mutex> lock(gPoolCreation);
    pool = gPool.exchange(nullptr);
  }
  if (pool == nullptr) return;
  pool->End();
  delete pool;
}

namespace {

// Each range on a thread of its own, made for this loop.
void RunOnNewThreads(int64_t count, int32_t ranges,
                     const std::function<void(int64_t first, int64_t last, int32_t worker)>& body) {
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

}  // namespace

void ForEachRange(int64_t count, int64_t minItems,
                  const std::function<void(int64_t first, int64_t last, int32_t worker)>& body) {
  const int32_t ranges = RangeCount(count, minItems);
  if (ranges == 0) return;
  if (ranges == 1) {
    body(1, count, 0);
    return;
  }
  PoolJob job;
  job.Body = &body;
  job.Count = count;
  job.Ranges = ranges;
  job.Failures.resize(static_cast<size_t>(ranges));
  if (!Pool().Run(job)) {
    RunOnNewThreads(count, ranges, body);
    return;
  }
  for (const std::exception_ptr& failure : job.Failures)
    if (failure) std::rethrow_exception(failure);
}

DeferrableItem::DeferrableItem() : outer_(tInDeferrableItem) { tInDeferrableItem = true; }

DeferrableItem::~DeferrableItem() { tInDeferrableItem = outer_; }

void LeaveDeferrableItem() {
  if (tInDeferrableItem) throw ItemNeedsCallingThread{};
}

}  // namespace tava
