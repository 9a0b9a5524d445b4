// The total thickness of a layered shell (SHELL3L, SHELL4L, SHELL9L,
// SHELL6L) from its real constants, for the shell edge loads. Loads layer;
// reads the current element only.
#include "loads/loads.h"
#include "run/run.h"

namespace tava {
namespace {

// Layer k holds its thickness in real constant 3k; the element carries 150.
constexpr int32_t kLastLayer = 150 / 3;

}  // namespace

float ComputeLayeredThickness() {
  const CurrentElementBlock& c = gElement;
  const float* rc = c.CurrentRealConstants;
  const bool nineNode = c.CurrentKind == kSHELL9L;
  // Group word 4 of SHELL9L, word 3 of the others; word 9 marks sandwich input.
  const int32_t layers = nineNode ? c.CurrentGroupWords[3] : c.CurrentGroupWords[2];
  if (!nineNode && c.CurrentGroupWords[7] != 0) return 2.0f * rc[3] + rc[5];
  float sum = 0.0f;
  for (int32_t k = 1; k <= layers && k <= kLastLayer; ++k) sum += rc[3 * k];
  return sum;
}

}  // namespace tava
