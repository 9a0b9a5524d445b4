// Bulk readers of the model files (placeholder bodies: every file is missing).
#include "store/model.h"

namespace tava {

int32_t ReadNodeFile() { return 0; }
int32_t ReadGroupFile() { return 0; }
int32_t ReadElementFile() { return 0; }
int32_t ReadRestraintFile() { return 0; }
int32_t ReadMaterialFile() { return 0; }
int32_t ReadRealConstantFile() { return 0; }
int32_t ReadCoordinateSystemFile() { return 0; }
void ReadModelFileCounts(const char*, int32_t& r, int32_t& h) { r = h = 0; }
int32_t ReadExtraNodes() { return 0; }
void MarkLinkedNodes(int32_t*) {}
int32_t ReadElementPressure(int32_t, int32_t, int32_t, PressureEntry*& entry) {
  entry = nullptr;
  return 0;
}
int32_t ReadNodalLoad(int32_t, int32_t, int32_t, NodalLoadEntry&) { return 0; }
void ResetModelFileIterators() {}

}  // namespace tava
