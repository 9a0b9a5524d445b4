// Pieces the section writers of the input echo share: the report unit, value
// lists built up one value at a time, the option words of element groups and
// the truncation of real constants to the integers they encode. Report layer;
// reads the run state only.
#ifndef TAVA_REPORT_ECHO_SUPPORT_H
#define TAVA_REPORT_ECHO_SUPPORT_H

#include <cstdint>
#include <vector>

#include "report/report_format.h"
#include "run/run_state.h"

namespace tava {

inline int32_t EchoUnit() { return gUnits.ReportUnit; }

// The values of one write, built up by a writer (scalars held by value).
using EchoValues = std::vector<ReportValue>;

// Option word w (1 .. 9) of group g; word 1 is the element kind. 0 for a
// group outside 1 .. HighestGroup.
int32_t GroupWord(int32_t g, int32_t w);
inline int32_t GroupKind(int32_t g) { return GroupWord(g, 1); }

// A whole number stored as a float (material number, end-release code, flag),
// truncated toward zero and clamped to the int32 range; NaN gives 0.
int32_t TruncatedCode(float value);

}  // namespace tava

#endif  // TAVA_REPORT_ECHO_SUPPORT_H
