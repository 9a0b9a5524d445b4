// Shared pieces of the degree-of-freedom numbering: node-number checks with
// their stops, the restraint record of a node and the presence of the
// constraint store. Degree-of-freedom layer; reads the run state, stops
// through the host bridge.
#ifndef TAVA_DOF_DOF_COMMON_H
#define TAVA_DOF_DOF_COMMON_H

#include <cstdint>
#include <string>

#include "host/host.h"
#include "run/run.h"
#include "store/store.h"

namespace tava::dof {

inline bool NodeInModel(int64_t node) { return node >= 1 && node <= gModel.HighestNode; }

// Message (2502 .. 2505) with the node and HighestNode, box type 2, then the
// stop.
[[noreturn]] inline void StopOnNodeRange(int32_t message, int64_t node) {
  StopWithMessage(message, {static_cast<float>(node), static_cast<float>(gModel.HighestNode)});
}

// A nonzero node outside 1 .. HighestNode stops the run with message.
inline void RequireNode(int32_t message, int64_t node) {
  if (node != 0 && !NodeInModel(node)) StopOnNodeRange(message, node);
}

// The box of a constraint-equation node outside the model.
[[noreturn]] inline void StopOnEquationNodeLabel(int64_t node) {
  const std::string text = "CE node label " + std::to_string(node) + " is greater than maximum " +
                           std::to_string(gModel.HighestNode);
  ShowMessage(text.c_str(), kBoxTypeError);
  TerminateRun(1);
  EndRunAndExit();
}

// A nonzero node outside the model, met in a store, stops the run naming the
// file, the record and the value.
[[noreturn]] inline void StopOnStoreNode(const char* ext, int32_t record, int64_t node) {
  StopWithText(std::string(ext) + " record " + std::to_string(record) + " lists node " + std::to_string(node) +
               "; nodes are 1 to " + std::to_string(gModel.HighestNode));
}

// The column of the node's restraint record in RestraintRecords, 0 for none.
inline int32_t RestraintRecordOf(int64_t node) {
  const ModelArrays& m = gModel;
  if (node < 1 || node > m.HighestRestrainedNode || node > m.RestraintIndex.size()) return 0;
  const int32_t r = m.RestraintIndex(node);
  return r >= 1 && r <= m.RestraintRecords.columns() ? r : 0;
}

// A restraint record whose code is not 0.
inline bool NodeIsRestrained(int64_t node) {
  const int32_t r = RestraintRecordOf(node);
  return r != 0 && gModel.RestraintRecords(2, r) != 0;
}

inline bool StoreFileExists(const char* ext) { return ProblemFileWithExtensionExists(ext); }

}  // namespace tava::dof

#endif  // TAVA_DOF_DOF_COMMON_H
