// Run control: the run state's start and shared services (run_state.cpp),
// element kinds (element_kinds.cpp), the current element
// (current_element.cpp), start-up (startup.cpp) and the preprocessing
// pipeline (pipeline.cpp). The run options of .MAS are in run_options.h.
#ifndef TAVA_RUN_RUN_H
#define TAVA_RUN_RUN_H

#include <cstdint>

#include "run/run_state.h"
#include "tava/abi.h"

namespace tava {

// ------------------------------------------------ run state and services
// Puts the per-pass blocks into their start state (units, flags, constant
// tables, load totals).
void InitRunState();
void InitIntegrationConstants();
void InitFaceNodeTables();
// Digit k (1 = units .. 8) of a decimal-digit flag word; 0 for k outside 1..8.
int32_t GetDecimalDigit(int32_t a, int32_t k);
// a with digit k replaced by d.
int32_t SetDecimalDigit(int32_t a, int32_t k, int32_t d);
inline int32_t ExtractDigit(int32_t a, int32_t k) { return GetDecimalDigit(a, k); }
inline int32_t ReplaceDigit(int32_t a, int32_t k, int32_t d) { return SetDecimalDigit(a, k, d); }
// A float from a file converted to int32: in double, clamped to the int32 range.
int32_t ClampToInt32(double value);
// Takes the equation total and numbering of the preceding frequency pass.
void ReuseFrequencyNumbering(int32_t& equationTotal);
// Refuses nonlinear passes without time curves or time data; adds the
// defined temperature curves to temperatureCurves.
void CheckNonlinearLoadData(int32_t& temperatureCurves);

// ---------------------------------------------------------- element kinds
inline constexpr int kElementKindCount = 100;
int32_t NodesPerElement(int32_t kind);   // 0 for codes outside 0..99
int32_t DofPerNodeOfKind(int32_t kind);  // the run-time value of the table
int32_t ElementClassOfKind(int32_t kind);
// Types 2 and 42 with three degrees of freedom per node for the rest of the
// loaded module's life.
void SetKindDofPerNode(int32_t kind, int32_t dof);
// The kind's name ("" when it has none).
const char* ElementKindName(int32_t kind);
void CheckNonlinearElementTypes();

// -------------------------------------------------------- current element
enum FetchElementMode : int32_t { kFetchWithCoordinates = 1, kFetchWithoutCoordinates = 2 };
// 0 when gElement now describes element e, 1 when e is to be skipped.
int32_t FetchElement(int32_t e, int32_t mode);

// ------------------------------------------------------- start-up, pipeline
// One analysis pass: start-up, model loading, renumbering, then RunPipeline.
void RunPreprocessor(RunArguments& arguments);
void RunPipeline();

}  // namespace tava

#endif  // TAVA_RUN_RUN_H
