// The element a kernel test loads: nodes of the model and the current
// element set by hand (kind, local nodes at given points, real constants,
// group words), so that a kernel runs without a model on disk.
#ifndef TAVA_TESTS_LOADKERNELS_KERNEL_FIXTURE_H
#define TAVA_TESTS_LOADKERNELS_KERNEL_FIXTURE_H

#include <array>
#include <cstdint>
#include <vector>

#include "run/run_state.h"

namespace kernelfixture {

using Point = std::array<double, 3>;

// Makes local node k (1-based) global node k at points[k - 1]; a point is
// absent (node 0) when absent[k - 1] is set. Real constants and group words
// are cleared.
inline void SetElement(int32_t kind, const std::vector<Point>& points, const std::vector<bool>& absent = {}) {
  tava::CurrentElementBlock& c = tava::gElement;
  c = tava::CurrentElementBlock{};
  c.CurrentKind = kind;
  c.CurrentNodeCount = static_cast<int32_t>(points.size());
  const int32_t n = static_cast<int32_t>(points.size());
  tava::gModel.NodeX.Allocate(n);
  tava::gModel.NodeY.Allocate(n);
  tava::gModel.NodeZ.Allocate(n);
  for (int32_t k = 1; k <= n; ++k) {
    const bool gone = k <= static_cast<int32_t>(absent.size()) && absent[k - 1];
    c.CurrentNodes[k] = gone ? 0 : k;
    for (int i = 1; i <= 3; ++i) c.CurrentCoordinates[i][k] = gone ? 0.0 : points[k - 1][i - 1];
    tava::gModel.NodeX(k) = points[k - 1][0];
    tava::gModel.NodeY(k) = points[k - 1][1];
    tava::gModel.NodeZ(k) = points[k - 1][2];
  }
}

// Group word w (2 .. 7, or 9) of the current element.
inline void SetGroupWord(int32_t w, int32_t value) { tava::gElement.CurrentGroupWords[w == 9 ? 7 : w - 1] = value; }

}  // namespace kernelfixture

#endif  // TAVA_TESTS_LOADKERNELS_KERNEL_FIXTURE_H
