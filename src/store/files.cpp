// Units, file naming and the problem path (placeholder bodies).
#include "store/store.h"

namespace tava {

int32_t OpenUnit(int32_t) { return 0; }
void CloseUnit(int32_t) {}
void SetExtension(const char*) {}
bool ProblemFileWithExtensionExists(const char*) { return false; }
void OpenRawWorkFile(const char*, int32_t) {}
void ProbeProblemFiles() {}
void InitStoreFiles() {}
int32_t FindTrimmedLength(const char*, int32_t) { return 1; }
void WriteEquationVector(const double*, int32_t, int32_t, int32_t) {}
void WriteUnitRecord(int32_t, const void*, int64_t) {}
void BeginUnitRecord(int32_t) {}
void AddToUnitRecord(int32_t, const void*, int64_t) {}
void EndUnitRecord(int32_t) {}
void WriteUnitLine(int32_t, const char*, int64_t) {}

}  // namespace tava
