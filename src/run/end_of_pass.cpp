// The thermal import from .HTO into the node store and the first step of the
// end of a pass. Run-control layer: reads the run state, calls the record
// store and the raw slots of the store layer.
#include "run/end_of_pass.h"

#include <cstdint>

#include "run/run_options.h"
#include "run/run_state.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

// .HTO header words (int32, from byte 0) that the import reads.
constexpr int32_t kHtoHeaderWords = 9;
constexpr int32_t kHtoRecordLengthWord = 0;
constexpr int32_t kHtoLastStepWord = 1;
constexpr int32_t kHtoNodeCountWord = 5;
constexpr int32_t kHtoStepEntryBytes = 8;
constexpr int32_t kHtoTemperatureOffset = 8;

// Reads the node records of one step from byte offset first on and writes
// their temperatures into .NOD. Stops at the end of the file.
void CopyStepTemperatures(int32_t slot, int64_t recordLength, int64_t first, int32_t nodeCount) {
  for (int64_t j = 0; j < nodeCount; ++j) {
    const int64_t at = first + j * recordLength;
    int32_t node = 0;
    float temperature = 0.0f;
    if (ReadRawBytesCounted(slot, &node, at, 4) != 4) return;
    if (ReadRawBytesCounted(slot, &temperature, at + kHtoTemperatureOffset, 4) != 4) return;
    if (node != 0) WriteStoreReal(kStoreNOD, node, NodeStore::kTemperature, temperature);
  }
}

}  // namespace

void ImportThermalResults() {
  const int32_t step = ReadMasInt(kHeatResultStep);
  // A step below 1 would address bytes before the step table: nothing to import.
  if (step < 1) return;
  if (!ProblemFileWithExtensionExists(".HTO")) return;
  SetExtension(".HTO");
  int32_t slot = 0, error = 0;
  OpenRawFile(gUnits.ProblemPath, slot, error);
  if (error != 0 || slot == 0) return;

  int32_t header[kHtoHeaderWords] = {};
  const bool headerRead = ReadRawBytesCounted(slot, header, 0, sizeof header) == sizeof header;
  const int64_t length = header[kHtoRecordLengthWord];
  if (headerRead && length > 0 && step <= header[kHtoLastStepWord]) {
    int32_t firstRecord = 0;
    ReadRawBytesCounted(slot, &firstRecord, length + int64_t{kHtoStepEntryBytes} * (step - 1), 4);
    // Node record j of the step is record firstRecord + j - 1 of the file.
    if (firstRecord != 0)
      CopyStepTemperatures(slot, length, (int64_t{firstRecord} - 1) * length, header[kHtoNodeCountWord]);
  }
  CloseRawFile(slot);
}

void EndPreprocessingPass() {
  if (gPass.AdaptiveState == kPAdaptivePassState && gPass.AdaptivePass < gPass.AdaptivePassLimit)
    DeleteFileIfExists(kAdaptiveMarkerFile);
  WriteMasInt(kPassEndMarker, 0);
  CloseRunOptions(kCloseRewritingHeader);
}

}  // namespace tava
