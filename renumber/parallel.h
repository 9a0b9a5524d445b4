// Work shared among a few threads: a range of indices cut into pieces, the
// same pieces however many threads are to be had. Used by the graph and the
// orderings of the renumbering library; calls nothing but the C++ standard
// library.
#ifndef SEQNX_PARALLEL_H
#define SEQNX_PARALLEL_H

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>

namespace seqnx {

constexpr int32_t kMostPieces = 4;
constexpr int32_t kLeastPerPiece = 1 << 16;

// How many pieces a range of count indices is cut into.
inline int32_t PiecesOf(int32_t count) { return std::clamp(count / kLeastPerPiece, 1, kMostPieces); }

// Runs part(piece, first, last) over 0 .. count-1 cut into PiecesOf(count)
// pieces, the pieces after the first on threads of their own where threads
// are to be had (the calling thread runs any piece that gets none). An
// exception from a piece is thrown again once every piece has ended.
template <typename Part>
void RunInPieces(int32_t count, const Part& part) {
  const int32_t pieces = PiecesOf(count);
  const int32_t size = count / pieces;
  std::exception_ptr failures[kMostPieces];
  const auto run = [&](int32_t piece) {
    const int32_t first = piece * size, last = piece + 1 == pieces ? count : first + size;
    try {
      part(piece, first, last);
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  std::thread threads[kMostPieces];
  for (int32_t piece = 1; piece < pieces; ++piece) {
    try {
      threads[piece] = std::thread(run, piece);
    } catch (const std::exception&) {
      run(piece);
    }
  }
  run(0);
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// RunInPieces for a part that needs only its range: part(first, last).
template <typename Part>
void RunInParts(int32_t count, const Part& part) {
  RunInPieces(count, [&part](int32_t, int32_t first, int32_t last) { part(first, last); });
}

}  // namespace seqnx

#endif  // SEQNX_PARALLEL_H
