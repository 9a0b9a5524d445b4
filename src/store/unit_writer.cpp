// The writer thread of a sequential unit (unit_writer.h). A process forked
// while the thread runs (a child that goes on with the pass, as a death test
// does) has no such thread: the child forgets it, keeps the buffers not yet
// written, and the next Hand starts a thread of the child's own, which
// writes them again from the first (a rewrite of the same bytes at the same
// offsets).
#include "store/unit_writer.h"

#include <pthread.h>

#include <utility>

namespace tava {

namespace {

std::mutex gWritersMutex;
std::vector<UnitWriter*> gWriters;  // every writer, for the fork handlers

}  // namespace

UnitWriter::UnitWriter() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    pthread_atfork(&UnitWriter::LockForFork, &UnitWriter::UnlockAfterFork, &UnitWriter::ForgetThreadInChild);
  });
  std::lock_guard<std::mutex> lock(gWritersMutex);
  gWriters.push_back(this);
}

void UnitWriter::LockForFork() {
  gWritersMutex.lock();
  for (UnitWriter* w : gWriters) w->mutex_.lock();
}

void UnitWriter::UnlockAfterFork() {
  for (UnitWriter* w : gWriters) w->mutex_.unlock();
  gWritersMutex.unlock();
}

void UnitWriter::ForgetThreadInChild() {
  for (UnitWriter* w : gWriters) {
    if (w->thread_ != nullptr) w->forgotten_ = w->thread_;  // not this process's thread
    w->thread_ = nullptr;
  }
  UnlockAfterFork();
}

bool UnitWriter::Hand(platform::FileHandle file, std::string& bytes, int64_t offset) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failed_.load(std::memory_order_relaxed)) {
    bytes.clear();
    return false;
  }
  room_.wait(lock, [this, &bytes] { return queue_.empty() || queuedBytes_ + bytes.size() <= kBytesInFlight; });
  std::string next;
  if (!spare_.empty()) {
    next = std::move(spare_.back());
    spare_.pop_back();
  }
  queuedBytes_ += bytes.size();
  queue_.push_back(Piece{file, offset, std::move(bytes)});
  bytes = std::move(next);
  bytes.clear();
  if (thread_ == nullptr) thread_ = new std::thread([this] { Run(); });
  work_.notify_one();
  return true;
}

void UnitWriter::HandTruncation(platform::FileHandle file) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(Piece{file, 0, {}, true});
  if (thread_ == nullptr) thread_ = new std::thread([this] { Run(); });
  work_.notify_one();
}

bool UnitWriter::Make(const Piece& piece) {
  if (piece.truncation) return platform::TruncateFile(piece.file, 0);
  return platform::WriteFileAt(piece.file, piece.bytes.data(), static_cast<int64_t>(piece.bytes.size()), piece.offset);
}

void UnitWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return !queue_.empty() || stop_; });
    if (queue_.empty()) return;
    Piece& piece = queue_.front();
    if (!failed_.load(std::memory_order_relaxed)) {
      lock.unlock();
      const bool written = Make(piece);
      lock.lock();
      if (!written) failed_.store(true, std::memory_order_release);
    }
    queuedBytes_ -= piece.bytes.size();
    if (spare_.size() < kSpareBuffers) {
      piece.bytes.clear();
      spare_.push_back(std::move(piece.bytes));
    }
    queue_.pop_front();
    room_.notify_all();
  }
}

bool UnitWriter::Finish() {
  std::thread* thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    thread = std::exchange(thread_, nullptr);
    work_.notify_one();
  }
  if (thread != nullptr) {
    thread->join();
    delete thread;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = false;
  // A child that forgot its parent's thread finds the parent's buffers here.
  while (!queue_.empty()) {
    Piece& piece = queue_.front();
    if (!failed_.load(std::memory_order_relaxed) && !Make(piece)) failed_.store(true, std::memory_order_release);
    queue_.pop_front();
  }
  queuedBytes_ = 0;
  return !failed_.exchange(false, std::memory_order_acq_rel);
}

}  // namespace tava
