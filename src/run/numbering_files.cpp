// Writers of the numbering files .IDA (long, short, raw), .ITP and the load
// header file .LDT. Run-control layer: reads the run state and the pass
// counts; calls the store's units and raw slots and the numbering's
// prescribed-displacement writer; a count that overruns its array stops the
// run through the host bridge.
#include "run/numbering_files.h"

#include <string>

#include "dof/dof.h"
#include "host/host.h"
#include "loads/loads.h"
#include "run/run_state.h"
#include "store/store.h"

namespace tava {
namespace {

constexpr int32_t kDofPerEntry = 6;
constexpr int32_t kFacesPerElement = 4;
constexpr int32_t kLoadCaseFlagsInHeader = 20;
constexpr int32_t kCurveTableSize = 100;
constexpr int32_t kItpTableOffset = 8;

// Stops the run when a count asks for more entries than its array holds: the
// file would otherwise carry memory that is no part of the numbering.
void RequireEntries(const char* array, int64_t needed, int64_t held) {
  if (needed < 0 || needed > held)
    StopWithText("numbering file: " + std::to_string(needed) + " entries of " + array +
                 " are to be written; it holds " + std::to_string(held));
}

// The first 6 x entries words of EquationNumbers.
int32_t* EquationTable(int32_t entries) {
  RequireEntries("EquationNumbers", int64_t{kDofPerEntry} * entries, gNumbering.EquationNumbers.flat().size());
  return gNumbering.EquationNumbers.data();
}

int64_t EquationBytes(int32_t entries) { return int64_t{4} * kDofPerEntry * entries; }

void AddInt(int32_t value) { AddToUnitRecord(gUnits.IdaUnit, &value, 4); }

void WritePrescribedRecord(PassCounts& counts) {
  int32_t n = counts.PrescribedEquationCount;
  RequireEntries("PrescribedEquations", n, gNumbering.PrescribedEquations.size());
  BeginUnitRecord(gUnits.IdaUnit);
  AddInt(n);
  AddToUnitRecord(gUnits.IdaUnit, gNumbering.PrescribedEquations.data(), int64_t{4} * n);
  EndUnitRecord(gUnits.IdaUnit);
}

// The raw file of the problem with extension ext in a slot: opened in place
// when keepContents and it exists, else created. A failure stops the run.
int32_t OpenProblemRawFile(const char* ext, bool keepContents) {
  SetExtension(ext);
  int32_t slot = 0, error = 0;
  if (keepContents && ProblemFileWithExtensionExists(ext))
    OpenRawFile(gUnits.ProblemPath, slot, error);
  else
    CreateRawFile(gUnits.ProblemPath, slot, error);
  if (error != 0 || slot == 0) StopOnFileFailure(gUnits.ProblemPath);
  return slot;
}

// Entries of nodes 1 .. HighestNode above RestrainedIdBase become 0.
void ZeroReactionNumbers() {
  const int64_t n = int64_t{kDofPerEntry} * gModel.HighestNode;
  Array1<int32_t>& table = gNumbering.EquationNumbers.flat();
  for (int64_t i = 1; i <= n; ++i)
    if (table(i) > gStart.RestrainedIdBase) table(i) = 0;
}

// EquationNumbers of nodes 1 .. HighestNode back from byte 8 of .ITP.
void RestoreFromFullEquationFile() {
  const int64_t bytes = EquationBytes(gModel.HighestNode);
  int32_t* table = EquationTable(gModel.HighestNode);
  if (ReadRawBytesCounted(gUnits.ItpUnit, table, kItpTableOffset, bytes) != bytes)
    StopOnFileFailure(RawSlotPath(gUnits.ItpUnit));
}

}  // namespace

void WriteLongEquationRecords(PassCounts& counts) {
  const int32_t unit = gUnits.IdaUnit;
  const int32_t entries = counts.EntryCount;
  const int32_t* table = EquationTable(entries);
  BeginUnitRecord(unit);
  AddInt(counts.EquationTotal);
  AddInt(counts.NodeAndFaceCount);
  AddInt(entries);
  AddToUnitRecord(unit, table, EquationBytes(entries));
  EndUnitRecord(unit);

  if (counts.POrder > 0) {
    const int64_t faceWords = int64_t{kFacesPerElement} * gModel.HighestElement;
    RequireEntries("ElementFaces", faceWords, gNumbering.ElementFaces.flat().size());
    BeginUnitRecord(unit);
    AddInt(counts.FaceCount);
    AddToUnitRecord(unit, gNumbering.ElementFaces.data(), 4 * faceWords);
    EndUnitRecord(unit);

    RequireEntries("EntryPCodes", entries, gNumbering.EntryPCodes.size());
    BeginUnitRecord(unit);
    AddInt(gPass.AdaptiveState);
    AddInt(gPass.PassPOrder);
    AddInt(gPass.HighestPOrder);
    AddInt(gPass.AdaptivePassLimit);
    AddInt(gPass.AdaptivePass);
    AddToUnitRecord(unit, &gPass.AdaptiveFraction, 8);
    AddToUnitRecord(unit, gNumbering.EntryPCodes.data(), int64_t{4} * entries);
    EndUnitRecord(unit);
  }
  if (counts.POrder > 4) WriteUnitRecord(unit, nullptr, 0);
  WritePrescribedRecord(counts);
}

void WriteShortEquationRecords(PassCounts& counts) {
  const int32_t* table = EquationTable(gModel.HighestNode);
  BeginUnitRecord(gUnits.IdaUnit);
  AddInt(counts.EquationTotal);
  AddToUnitRecord(gUnits.IdaUnit, table, EquationBytes(gModel.HighestNode));
  EndUnitRecord(gUnits.IdaUnit);
  WritePrescribedRecord(counts);
}

void CreateFullEquationNumberFile(PassCounts& counts) {
  OpenRawWorkFile(".ITP", 0);
  SetExtension(".ITP");
  if (gUnits.ItpOpen == 0 || FindRawSlot(gUnits.ProblemPath) != gUnits.ItpUnit)
    StopOnFileFailure(gUnits.ProblemPath);
  const int32_t head[2] = {gStart.RestrainedIdBase, counts.RestrainedEquationCount};
  WriteRawBytes(gUnits.ItpUnit, head, 0, sizeof head);
  WriteRawBytes(gUnits.ItpUnit, EquationTable(gModel.HighestNode), kItpTableOffset,
                EquationBytes(gModel.HighestNode));
}

void CloseFullEquationNumberFile() {
  if (gUnits.ItpOpen == 0) return;
  CloseRawFile(gUnits.ItpUnit);
  gUnits.ItpOpen = 0;
}

void WriteNumberingFiles(PassCounts& counts) {
  OpenUnit(gUnits.IdaUnit);
  const bool sideFiles = gPass.SolverFileMode != 0;
  if (sideFiles) {
    CreateFullEquationNumberFile(counts);
    ZeroReactionNumbers();
  }
  if (gStart.AnalysisType == 16)
    WriteShortEquationRecords(counts);
  else
    WriteLongEquationRecords(counts);
  if (sideFiles) {
    RestoreFromFullEquationFile();
    CloseFullEquationNumberFile();
  }
  CloseUnit(gUnits.IdaUnit);
}

void WriteRawEquationNumberFile() {
  const int32_t slot = OpenProblemRawFile(".IDA", true);
  WriteRawBytes(slot, EquationTable(gModel.HighestNode), 0, EquationBytes(gModel.HighestNode));
  CloseRawFile(slot);
}

void WriteLoadHeaderFile(int32_t kind, PassCounts& counts) {
  const int32_t unit = gUnits.LdtUnit;
  OpenUnit(unit);
  if (kind == 5) {
    int32_t head[4 + kLoadCaseFlagsInHeader] = {counts.EquationTotal, counts.LoadVectorCount,
                                                gModel.NodalLoadCount, gPass.ElementLoadCount};
    for (int32_t lc = 1; lc <= kLoadCaseFlagsInHeader; ++lc) head[3 + lc] = gPass.LoadCaseFlagsCopy[lc];
    WriteUnitRecord(unit, head, sizeof head);
  } else {
    // A dynamic-response pass writes no temperatures: word 3 is 0 and word 4
    // the thermal option as read.
    const int32_t ntpRecords = kind == 3 ? 0 : counts.NtpRecordCount;
    const int32_t head[6] = {counts.EquationTotal,  counts.LoadVectorCount,
                             ntpRecords,            counts.ThermalCurveCount,
                             gModel.NodalLoadCount + gModel.ExtraNodeCount, gPass.ElementLoadCount};
    WriteUnitRecord(unit, head, sizeof head);
  }
  if (kind == 4 || kind == 5) WriteUnitRecord(unit, &PressureSurfaceCounts[1], 5 * 4);
  if (kind == 4) {
    const NonlinearNumberingCounts& nl = gNonlinearCounts;
    const int32_t first[6] = {counts.PrescribedEquationCount, nl.CoupledNodeTotal,
                              nl.ConstraintEquationCount,     nl.PrescribedValueCount,
                              nl.LocalSystemRestraintCount,   nl.LocalCoupledSetCount};
    const int32_t last[2] = {counts.KeptRestraintCount, nl.LocalSystemCurveCount};
    BeginUnitRecord(unit);
    AddToUnitRecord(unit, first, sizeof first);
    AddToUnitRecord(unit, &nl.CurveUsedTable[1], 4 * kCurveTableSize);
    AddToUnitRecord(unit, last, sizeof last);
    EndUnitRecord(unit);
    if (nl.PrescribedValueCount != 0) {
      int32_t highestNode = gModel.HighestNode;
      WritePrescribedDisplacements(highestNode);
    }
  }
  CloseUnit(unit);
}

}  // namespace tava
