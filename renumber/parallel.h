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

constexpr int32_t kMostPieces = 8;
constexpr int32_t kLeastPerPiece = 1 << 16;

// How many pieces a range of count indices is cut into.
inline int32_t PiecesOf(int32_t count) { return std::clamp(count / kLeastPerPiece, 1, kMostPieces); }

// The same for a range whose indices carry work steps of about one
// neighbour each in all: a graph of few vertices with long rows is still
// shared among threads.
constexpr int64_t kLeastStepsPerPiece = int64_t{1} << 18;

inline int32_t PiecesOf(int32_t count, int64_t steps) {
  const int64_t byVertices = PiecesOf(count), bySteps = steps / kLeastStepsPerPiece;
  return static_cast<int32_t>(std::clamp<int64_t>(std::max(byVertices, bySteps), 1, std::min(kMostPieces, std::max(count, 1))));
}

// Runs part(piece, first, last) over 0 .. count-1 cut into pieces pieces,
// the pieces after the first on threads of their own where threads are to
// be had (the calling thread runs any piece that gets none). An exception
// from a piece is thrown again once every piece has ended.
template <typename Part>
void RunInPiecesOf(int32_t count, int32_t pieces, const Part& part) {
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

// RunInPiecesOf in PiecesOf(count) pieces.
template <typename Part>
void RunInPieces(int32_t count, const Part& part) {
  RunInPiecesOf(count, PiecesOf(count), part);
}

// RunInPieces for a part that needs only its range: part(first, last).
template <typename Part>
void RunInParts(int32_t count, const Part& part) {
  RunInPieces(count, [&part](int32_t, int32_t first, int32_t last) { part(first, last); });
}

// RunInParts over a range of steps work steps in all.
template <typename Part>
void RunInPartsOfWork(int32_t count, int64_t steps, const Part& part) {
  RunInPiecesOf(count, PiecesOf(count, steps), [&part](int32_t, int32_t first, int32_t last) { part(first, last); });
}

}  // namespace seqnx

#endif  // SEQNX_PARALLEL_H
