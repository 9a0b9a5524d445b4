// The numbering files that a pass hands to the solver stages: the
// equation-number file .IDA (long, short and raw forms), the full
// equation-number file .ITP and the load header file .LDT. Run-control layer;
// written by the pipeline through the unit and raw-file services of the store.
#ifndef TAVA_RUN_NUMBERING_FILES_H
#define TAVA_RUN_NUMBERING_FILES_H

#include <cstdint>

namespace tava {

// The counts of one pass. RunPipeline owns one instance for the length of the
// pass and hands its fields by reference to the routines that set or read them.
struct PassCounts {
  int32_t EquationTotal = 0;
  int32_t PrescribedEquationCount = 0;
  int32_t RestrainedEquationCount = 0;
  int32_t KeptRestraintCount = 0;
  int32_t EntryCount = 0, NodeAndFaceCount = 0, FaceCount = 0, PNodeDofCount = 0;
  int32_t RbarPairCount = 0, RbarPairNodeCount = 0;
  int32_t POrder = 0;
  int32_t LoadVectorCount = 0;
  int32_t TemperatureCurveCount = 0;
  // Switches the temperature-curve listing and the temperature step on; the
  // pipeline sets it to TemperatureCurveCount.
  int32_t TemperatureCurveGate = 0;
  int32_t ThermalCurveCount = 0;
  int32_t NtpRecordCount = 0;
};

// Linear road: .IDA recreated and written (short form for kind 16, else the
// long form); in solver side-file mode .ITP first, with the reaction numbers
// that .IDA carries as 0. The in-memory numbering is unchanged afterwards.
void WriteNumberingFiles(PassCounts& counts);
// The record sequences of the two sequential forms, onto the open IdaUnit.
void WriteLongEquationRecords(PassCounts& counts);
void WriteShortEquationRecords(PassCounts& counts);
// Nonlinear and optimization roads: EquationNumbers of nodes 1 .. HighestNode
// at byte 0 of .IDA, opened in place (not truncated) or created.
void WriteRawEquationNumberFile();
// .ITP created new: RestrainedIdBase, RestrainedEquationCount, then
// EquationNumbers of nodes 1 .. HighestNode; left open in ItpUnit.
void CreateFullEquationNumberFile(PassCounts& counts);
void CloseFullEquationNumberFile();
// .LDT recreated and written for analysis kind 3, 4 or 5, then closed.
void WriteLoadHeaderFile(int32_t kind, PassCounts& counts);

}  // namespace tava

#endif  // TAVA_RUN_NUMBERING_FILES_H
