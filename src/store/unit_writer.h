// The writer thread of a sequential unit: full buffers handed over by the
// unit are written on a thread of their own, in the order they came, each
// whole at its offset, while the caller goes on filling the next. Store
// layer; calls only the platform's file writes.
#ifndef TAVA_STORE_UNIT_WRITER_H
#define TAVA_STORE_UNIT_WRITER_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace tava {

class UnitWriter {
 public:
  // Bytes handed over and not yet written: a further Hand waits for room
  // (a single buffer of any size always goes).
  static constexpr size_t kBytesInFlight = 32u << 20;
  // Written buffers kept for their storage.
  static constexpr size_t kSpareBuffers = 32;

  UnitWriter();
  UnitWriter(const UnitWriter&) = delete;
  UnitWriter& operator=(const UnitWriter&) = delete;

  // Hands bytes over to be written at offset of file (the thread starts with
  // the first buffer). bytes comes back empty, with the storage of a written
  // buffer when there is one. False, with the bytes dropped, when an earlier
  // write failed.
  bool Hand(platform::FileHandle file, std::string& bytes, int64_t offset);
  // Hands over the cut of file to length 0, made before the writes handed
  // after it (a failed cut counts as a failed write).
  void HandTruncation(platform::FileHandle file);
  // Waits until every buffer handed over is written and ends the thread.
  // False when a write failed since the last Finish: the buffers after the
  // failed one were dropped.
  bool Finish();
  // Whether a write has failed since the last Finish (the caller stops at
  // its next hand-over or at Finish).
  bool Failed() const { return failed_.load(std::memory_order_acquire); }

 private:
  struct Piece {
    platform::FileHandle file = platform::kNoFile;
    int64_t offset = 0;
    std::string bytes;
    bool truncation = false;  // the cut of the file to length 0, no bytes
  };
  // Makes one piece's write or cut; false when it fails.
  static bool Make(const Piece& piece);
  void Run();
  static void LockForFork();
  static void UnlockAfterFork();
  static void ForgetThreadInChild();

  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<Piece> queue_;  // the front one is being written
  size_t queuedBytes_ = 0;
  std::vector<std::string> spare_;
  std::thread* thread_ = nullptr;  // null while no buffer is handed over
  std::thread* forgotten_ = nullptr;  // in a forked child: the parent's thread, never joined
  bool stop_ = false;
  std::atomic<bool> failed_{false};
};

}  // namespace tava

#endif  // TAVA_STORE_UNIT_WRITER_H
