// Two steps of the pipeline that touch files outside the record-store family:
// the import of nodal temperatures from a heat-transfer result file .HTO and
// the first step of the end of a pass (adaptive marker, pass-end marker).
// Run-control layer; implemented in run/end_of_pass.cpp.
#ifndef TAVA_RUN_END_OF_PASS_H
#define TAVA_RUN_END_OF_PASS_H

namespace tava {

// The fixed name of the p-adaptive marker file in the working directory.
inline constexpr const char* kAdaptiveMarkerFile = "ADAP.ADP";

// Copies the temperatures of step HeatResultStep (.MAS 13,6) of the
// problem's .HTO into field 9 of the .NOD node records. Does nothing when the
// file is missing, does not open, or has no such step.
void ImportThermalResults();
// Deletes ADAP.ADP while a p-adaptive run has passes left, clears the
// pass-end marker (.MAS 3,73) and closes .MAS with its header rewritten.
void EndPreprocessingPass();

}  // namespace tava

#endif  // TAVA_RUN_END_OF_PASS_H
