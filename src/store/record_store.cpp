// The keyed record store (placeholder bodies: every file reads as empty).
#include <cstring>

#include "store/store.h"

namespace tava {

void PresetStoreFile(int32_t, int32_t, int32_t) {}
void InitRecordStore(const char*, int32_t, const char (*)[5], int32_t) {}
int32_t ReadStoreInt(int32_t, int32_t, int32_t) { return 0; }
float ReadStoreReal(int32_t, int32_t, int32_t) { return 0.0f; }
void ReadStoreInts(int32_t, int32_t, int32_t, int32_t n, int32_t* out) {
  if (n > 0) std::memset(out, 0, sizeof(int32_t) * static_cast<size_t>(n));
}
void ReadStoreReals(int32_t, int32_t, int32_t, int32_t n, float* out) {
  if (n > 0) std::memset(out, 0, sizeof(float) * static_cast<size_t>(n));
}
void WriteStoreInt(int32_t, int32_t, int32_t, int32_t) {}
void WriteStoreReal(int32_t, int32_t, int32_t, float) {}
void WriteStoreFields(int32_t, int32_t, int32_t, int32_t, const int32_t*) {}
int32_t GetHighestRecordKey(int32_t) { return 0; }
void CloseStoreFile(int32_t, int32_t) {}
void CloseAllStoreFiles() {}
void WriteRawRecord(int32_t slot, int32_t q, const void* buffer, int32_t length) {
  WriteRawBytes(slot, buffer, static_cast<int64_t>(q - 1) * length, length);
}

}  // namespace tava
