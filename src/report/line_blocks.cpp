// The large tables' lines laid out in blocks on worker threads and written
// in order by the calling thread (line_blocks.h). The calling thread
// prepares blocks, writes the next one in order when it is done, and
// otherwise lays out blocks itself; the workers take the prepared blocks in
// turn, so that a worker held up by the machine's other work delays one
// block, not a share of the table. A write that cannot be made ends the
// workers first: the stop it leads to comes with no worker running.
#include "report/line_blocks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "report/report_format.h"
#include "run/parallel.h"

namespace tava {

int64_t BlocksInFlight() { return 4 * static_cast<int64_t>(WorkerThreadCount()); }

int64_t WriteBlocksInOrder(int32_t unit, int64_t count, int64_t inFlight,
                           const std::function<bool(int64_t block)>& prepare,
                           const std::function<void(int64_t block, ReportLineBlock& lines)>& layOut) {
  if (count <= 0) return 0;
  const int64_t slotCount = std::max<int64_t>(inFlight, 1);
  // Kept for their storage, and never freed: a stop ends the process with
  // them in place.
  static std::vector<ReportLineBlock>* storage = new std::vector<ReportLineBlock>;
  std::vector<ReportLineBlock>& slots = *storage;
  if (slots.size() < static_cast<size_t>(slotCount)) slots.resize(static_cast<size_t>(slotCount));
  // ready[s]: 0 not laid out, 1 laid out, 2 its layout failed.
  std::unique_ptr<std::atomic<int32_t>[]> ready(new std::atomic<int32_t>[static_cast<size_t>(slotCount)]);
  for (int64_t s = 0; s < slotCount; ++s) ready[s].store(0, std::memory_order_relaxed);
  std::atomic<int64_t> prepared{0};  // blocks 0 .. prepared - 1 may be laid out
  std::atomic<int64_t> claimed{0};   // blocks 0 .. claimed - 1 are taken
  std::atomic<int64_t> wake{0};      // moved on at each prepared block and at the end
  std::atomic<bool> ending{false};   // no further block will be prepared
  std::exception_ptr failure;         // a layout's exception, kept by the calling thread
  bool cancelled = false;             // a write could not be made (calling thread only)
  int64_t written = 0;
  std::string unwritten;              // the block that could not be written

  const auto slotOf = [slotCount](int64_t block) { return static_cast<size_t>(block % slotCount); };
  // Takes the next prepared block and lays it out; false when there is none.
  const auto layOutNext = [&]() {
    int64_t c = claimed.load(std::memory_order_relaxed);
    do {
      if (c >= prepared.load(std::memory_order_acquire)) return false;
    } while (!claimed.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel));
    const size_t s = slotOf(c);
    int32_t state = 1;
    try {
      slots[s].Clear();
      layOut(c, slots[s]);
    } catch (...) {
      state = 2;
    }
    ready[s].store(state, std::memory_order_release);
    ready[s].notify_all();
    return true;
  };
  const auto end = [&] {
    ending.store(true, std::memory_order_release);
    wake.fetch_add(1, std::memory_order_release);
    wake.notify_all();
  };

  ForEachRange(WorkerThreadCount(), 1, [&](int64_t, int64_t, int32_t worker) {
    if (worker != 0) {
      for (;;) {
        const int64_t seen = wake.load(std::memory_order_acquire);
        if (layOutNext()) continue;
        if (ending.load(std::memory_order_acquire) &&
            claimed.load(std::memory_order_acquire) >= prepared.load(std::memory_order_acquire))
          return;
        wake.wait(seen, std::memory_order_acquire);
      }
    }
    // The calling thread.
    int64_t total = count;  // blocks that will be prepared
    int64_t next = 0;       // the next block to prepare
    while (written < total) {
      const size_t s = slotOf(written);
      const int32_t state = written < next ? ready[s].load(std::memory_order_acquire) : 0;
      if (state == 0) {
        // The next block in order is not laid out yet: prepare one more, or
        // lay one out, or wait for it.
        if (next < total && next - written < slotCount) {
          bool more = false;
          try {
            more = prepare(next);
          } catch (...) {
            failure = std::current_exception();
            end();
            break;
          }
          ++next;
          prepared.store(next, std::memory_order_release);
          wake.fetch_add(1, std::memory_order_release);
          wake.notify_all();
          if (!more) total = next;
          if (next == total) end();
        } else if (!layOutNext()) {
          ready[s].wait(0, std::memory_order_acquire);
        }
        continue;
      }
      if (state == 2) {  // laid out again here, where an exception may leave
        ready[s].store(0, std::memory_order_relaxed);
        try {
          slots[s].Clear();
          layOut(written, slots[s]);
        } catch (...) {
          failure = std::current_exception();
          cancelled = true;
          end();
          break;
        }
      }
      ready[s].store(0, std::memory_order_relaxed);
      std::string& text = slots[s].Text();
      if (!TryWriteReportLineBlock(unit, text)) {
        unwritten = std::move(text);
        cancelled = true;
        end();
        break;
      }
      ++written;
    }
    if (!ending.load(std::memory_order_acquire)) end();
  });
  if (failure) std::rethrow_exception(failure);
  // Every worker has ended: the write that could not be made stops the run
  // now, as the unit's writes do.
  if (cancelled) WriteReportLineBlock(unit, unwritten);
  return written;
}

}  // namespace tava
