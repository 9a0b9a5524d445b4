// Worker threads for the module's long loops whose iterations are
// independent: element kernels, line layout, per-node sweeps. A loop is cut
// into contiguous ranges; each range runs on one thread, the calling thread
// taking the first. Results that must come out in order (sums, report lines,
// file records) are kept per item and combined by the caller afterwards, so
// a pass gives the same bytes whatever the number of threads.
//
// A body run on a worker must not stop the run, write the report or a file,
// or read the record store: those stay on the calling thread. A body that
// meets such a case marks the item and leaves it to the caller's sequential
// path.
#ifndef TAVA_RUN_PARALLEL_H
#define TAVA_RUN_PARALLEL_H

#include <cstdint>
#include <functional>

namespace tava {

// The threads a loop may use: the machine's hardware threads, at most 16,
// or the limit a test has set (at least 1).
int32_t WorkerThreadCount();

// Sets the limit of WorkerThreadCount; 0 gives back the machine's count.
// For tests that compare one thread with many.
void SetWorkerThreadLimit(int32_t limit);

// Runs body(first, last, worker) over the items first .. last of [1, count]
// in at most WorkerThreadCount() ranges of at least minItems items each
// (fewer ranges when count is small; one range runs on the calling thread
// alone). worker is 0 .. ranges - 1, range order, so per-range results can
// be combined in item order. Returns when every range is done. An exception
// leaving a body is rethrown on the calling thread after all ranges end.
// The threads are kept between loops (a thread's thread_local state stays
// for its next loop); a loop started inside a body, or while another thread
// runs one, makes threads of its own.
void ForEachRange(int64_t count, int64_t minItems,
                  const std::function<void(int64_t first, int64_t last, int32_t worker)>& body);

// Ends the threads that ForEachRange keeps between loops (the next loop
// starts new ones). Called when a pass is over, so that no thread of the
// module runs while the host has control or after it unloads the module.
// No loop may be running.
void EndWorkerThreads();

// The number of ranges ForEachRange(count, minItems, ...) makes.
int32_t RangeCount(int64_t count, int64_t minItems);

// ------------------------------------------------ items left to the caller
// While a DeferrableItem is alive on a thread, a stop, a message box, a
// report line or a record-store read on that thread throws
// ItemNeedsCallingThread before it does anything: the body drops what the
// item computed and marks it, and the caller's sequential path takes the item
// again in its turn, so the stop text, the report and the reads come in the
// order of the sequential loop.
struct ItemNeedsCallingThread {};

class DeferrableItem {
 public:
  DeferrableItem();
  ~DeferrableItem();
  DeferrableItem(const DeferrableItem&) = delete;
  DeferrableItem& operator=(const DeferrableItem&) = delete;

 private:
  bool outer_;
};

// Throws ItemNeedsCallingThread inside a DeferrableItem; nothing elsewhere.
void LeaveDeferrableItem();

}  // namespace tava

#endif  // TAVA_RUN_PARALLEL_H
