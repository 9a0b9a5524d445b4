// Load vectors per time curve (nonlinear and dynamic-response passes) and per
// optimization case, and the nodal temperatures per time curve (.NTP). Each
// vector is summed in node-by-DOF order and written to .LDS in single
// precision through WriteEquationVector. Loads layer; calls the record store,
// the model iterators, the current element, the face dispatcher, the end-force
// file and the load echo.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "loads/loads.h"
#include "report/report.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

constexpr int32_t kActiveDigit = 1, kNodalLoadDigit = 4, kElementLoadDigit = 5;
// The remainder keeps the six direction digits of a load code. Code 3000000 leaves 0 and counts as
// no load, while 1000002 leaves 2 and is kept.
constexpr int32_t kLoadDigitsModulus = 1000000;
constexpr int32_t kDynamicResponsePass = 3;
constexpr int32_t kLastBuiltResponseKind = 5;
constexpr int32_t kSingleCurveControl = 5, kArcLengthControl = 2;
constexpr int32_t kMaxTimeCurves = 100;
constexpr int32_t kLongResponseTable = 500, kLongResponseSets = 1000;
constexpr int32_t kTemperatureValue = 7;  // the seventh value of a .LOD block

// The code packs two numbers: the last two digits are the word of the first set, the rest is the
// step between sets. With code 3005 and index 3 the result is 5 + 30 * 2 = 65.
int32_t LoadBlockWord(int32_t code, int32_t index) { return code % 100 + code / 100 * (index - 1); }

// Curve 1 takes the loads of curve 0 too (force control with one load, or
// arc length with a single load).
bool SingleCurveMode() {
  const int32_t mode = ReadMasInt(kControlModeOption);
  return mode == kSingleCurveControl || (mode == kArcLengthControl && ReadMasInt(kArcLengthSingleLoadOption) == 0);
}

// In single-curve mode curve 1 is built even when it is not defined, because it also has to carry
// the loads of curve 0.
bool CurveBuilt(int32_t t, bool single) {
  return IsCurveDefined(CurveColumn(t)) || (t == 1 && single);
}

// A load (or a face) with curve word w counts in the vector of curve t.
bool CurveSelects(int32_t word, int32_t t, bool single) { return word == t || (t == 1 && single && word < 2); }

// A stored index of 0 means the first set, since LoadBlockWord counts sets from 1.
int32_t LoadSetIndex() {
  const int32_t i = ReadMasInt(kLoadSetIndexOption);
  return i == 0 ? 1 : i;
}

// Widened before the multiplication, so that a large model cannot overflow 32 bits. The clamp is
// the same as in the routines that index the vector, and the two must agree.
int64_t NodeOrderedSize() { return static_cast<int64_t>(gModel.HighestNode) * std::clamp(gModel.DofPerNode, 0, 6); }

// One load whose components count per curve: a .LOD block or an extra node.
struct CurveLoad {
  NodalLoadEntry Entry;
  // One curve number per component, so a single load can feed up to six different vectors.
  int32_t CurveWords[6];
};

// The nodal loads of the pass read once: the taken .LOD blocks, then the
// extra nodes with a code word above 0.
std::vector<CurveLoad> GatherCurveLoads(int32_t word) {
  std::vector<CurveLoad> loads;
  // A negative count is raised to 0 first; converted to size_t as it stands it would ask for an
  // enormous reservation.
  loads.reserve(static_cast<size_t>(std::max(gModel.NodalLoadCount, 0)) + std::max(gModel.ExtraNodeCount, 0));
  NodalLoadEntry entry{};
  for (int32_t n = 1; n <= gModel.NodalLoadCount; ++n) {
    if (n > gModel.NodeExists.size() || gModel.NodeExists(n) == 0) continue;
    if (ReadNodalLoad(gModel.HighestNode, n, word, entry) == 0) continue;
    // A block without a direction digit is dropped here, so that the curve loops never see it.
    if (entry.DigitCode % kLoadDigitsModulus == 0) continue;
    entry.Node = n;
    CurveLoad& load = loads.emplace_back();
    load.Entry = entry;
    std::copy_n(entry.HeadWords, 6, load.CurveWords);
  }
  // Bounded by the stored records as well as by the count, so a count larger than the table reads
  // nothing beyond it.
  for (int64_t k = 1; k <= std::min<int64_t>(gModel.ExtraNodeCount, gModel.ExtraNodeRecords.size()); ++k) {
    const ExtraNodeRecord& r = gModel.ExtraNodeRecords(k);
    if (r.DigitCode <= 0) continue;
    CurveLoad& load = loads.emplace_back();
    load.Entry = NodalLoadEntry{};
    load.Entry.Node = r.Node;
    load.Entry.DigitCode = r.DigitCode;
    // This word decides in AddCurveLoad whether the values are added as they stand (0) or are
    // first turned to global axes.
    load.Entry.BlockWord0 = r.PassedOn;
    std::copy_n(r.Values, 6, load.Entry.Values);
    std::copy_n(r.DigitWords, 6, load.CurveWords);
  }
  return loads;
}

// The loads that each curve 1 .. 100 selects a component of: a load whose
// curve words name no curve adds nothing to any vector.
std::vector<std::vector<int32_t>> GroupLoadsByCurve(const std::vector<CurveLoad>& loads, bool single) {
  // One place more than there are curves, so that a curve number is its own index; place 0 stays
  // empty.
  std::vector<std::vector<int32_t>> byCurve(kMaxTimeCurves + 1);
  for (size_t k = 0; k < loads.size(); ++k) {
    int32_t curves[6];
    int32_t count = 0;
    for (int32_t word : loads[k].CurveWords) {
      // Must follow the same rule as CurveSelects, or a load would be listed for a curve that
      // takes nothing from it, or be missed. Words 2, 2, 0, 5, 0, 0 give curves 2 and 5, and in
      // single mode curves 2, 1 and 5.
      const int32_t t = single && word < 2 ? 1 : word;
      // AddCurveLoad adds all components of a curve in one call, so a load listed twice for the
      // same curve would count double.
      if (t < 1 || t > kMaxTimeCurves || std::find(curves, curves + count, t) != curves + count) continue;
      curves[count++] = t;
    }
    for (int32_t i = 0; i < count; ++i) byCurve[static_cast<size_t>(curves[i])].push_back(static_cast<int32_t>(k));
  }
  return byCurve;
}

// Undoes AddCurveLoad for one node by clearing all its components, with the same node limits.
// Several loads may share a node, since clearing it again changes nothing.
void ClearNodeLoads(int32_t n) {
  const int32_t dof = std::clamp(gModel.DofPerNode, 0, 6);
  if (n < 1 || n > gModel.HighestNode) return;
  for (int32_t i = 1; i <= dof; ++i) gWork.LoadVector(static_cast<int64_t>(dof) * (n - 1) + i) = 0.0;
}

// The components of a load that curve t selects, added into LoadVector; a
// load in a system of its own is turned to global axes with its other
// components cleared.
void AddCurveLoad(const CurveLoad& load, int32_t t, bool single) {
  const int32_t dof = std::clamp(gModel.DofPerNode, 0, 6);
  const int32_t n = load.Entry.Node;
  if (n < 1 || n > gModel.HighestNode) return;
  Array1<double>& vector = gWork.LoadVector;
  const int64_t at = static_cast<int64_t>(dof) * (n - 1);
  bool selected[6] = {};
  // All six components are tested even when the nodes have fewer degrees of freedom, because
  // turning a load can move a component beyond that number into one within it.
  for (int32_t i = 1; i <= 6; ++i) selected[i - 1] = CurveSelects(load.CurveWords[i - 1], t, single);
  if (load.Entry.BlockWord0 == 0) {
    for (int32_t i = 1; i <= dof; ++i)
      if (selected[i - 1]) vector(at + i) += load.Entry.Values[i - 1];
    return;
  }
  // Works on a copy: the gathered load must keep its own values and axes for the other curves that
  // select from it.
  NodalLoadEntry turned = load.Entry;
  bool loaded = false;
  // The turn is made only if a component is both selected and has a direction digit; clearing the
  // others first keeps another curve's share out of the rotated result.
  for (int32_t i = 1; i <= 6; ++i) {
    if (!selected[i - 1]) {
      turned.Values[i - 1] = 0.0;
    } else if (GetDecimalDigit(turned.DigitCode, i) != 0) {
      loaded = true;
    }
  }
  if (loaded) TransformLoadRecordToGlobal(turned);
  // After a turn one local component may appear in several global ones, so all are added and the
  // selection is not applied again.
  for (int32_t i = 1; i <= dof; ++i) vector(at + i) += turned.Values[i - 1];
}

void WriteFaceDirectionError(int32_t element, int32_t face, int32_t digit, int32_t code) {
  static const ReportLineFormat kLine(
      "( '***ERROR Element' I8 ', face' I2 ': load direction' I3 ' of code word' I12 ' is not 1 to 4; the face is "
      "not loaded' )");
  if (gUnits.ReportOpen != 0) WriteReportLines(gUnits.ReportUnit, kLine, {element, face, digit, code});
}

// One element's pressure block, read once.
struct ElementPressure {
  int32_t Element;
  PressureEntry Entry;
};

// The blocks come out in ascending element order, at most one per element, and AddElementPressures
// depends on that order. Each is copied as it is read, so that the list does not rest on the
// pointer the reader hands out.
std::vector<ElementPressure> GatherPressures(int32_t word, int32_t last) {
  std::vector<ElementPressure> pressures;
  if (gModel.PsrFileExists == 0) return pressures;
  for (int32_t e = 1; e <= last; ++e) {
    PressureEntry* entry = nullptr;
    if (ReadElementPressure(gModel.HighestElement, e, word, entry) != 0 && entry != nullptr)
      pressures.push_back({e, *entry});
  }
  return pressures;
}

// The element loop of a pressure vector: every face that `selects` takes,
// then the end-force record of the element while the flag is set. Each
// element starts from zero end forces.
template <class FaceSelection>
void AddElementPressures(const std::vector<ElementPressure>& pressures, int32_t last, FaceSelection selects) {
  gElement.LastFetchedElement = 0;
  double weights[70] = {}, abscissae[70] = {};
  // The position in the sorted list moves on only when the element matches. With blocks for
  // elements 3 and 7 it advances at e = 3 and e = 7, and no search is needed.
  size_t next = 0;
  for (int32_t e = 1; e <= last; ++e) {
    const ElementPressure* p = nullptr;
    if (next < pressures.size() && pressures[next].Element == e) p = &pressures[next++];
    // An element without pressure is still visited while end forces are wanted, so that it gets
    // its record of zeros.
    if (p == nullptr && gLoad.EndForceFlag != 1) continue;
    gLoad.LoadElement = e;
    std::fill(std::begin(gLoad.ElementEndForces), std::end(gLoad.ElementEndForces), 0.0f);
    if (p != nullptr) {
      const PressureEntry& entry = p->Entry;
      // The seventh value holds the bits of an integer label, so it is reinterpreted; a numeric
      // conversion from float would give a different number.
      const int32_t label = std::bit_cast<int32_t>(entry.Values[6]);
      // Reset for each element, so that a label of 0 or out of range leaves index 0 and not the
      // system of the element before.
      gLoad.LoadSystemIndex = 0;
      if (label >= 1 && label <= gModel.HighestSystem && label <= gModel.SystemIndex.size())
        gLoad.LoadSystemIndex = gModel.SystemIndex(label);
      // The element is passed over as a whole here, its end-force record included.
      if (FetchElement(e, kFetchWithCoordinates) == 1) continue;
      const int32_t code = entry.DigitCode;
      for (int32_t face = 1; face <= 6; ++face) {
        if (!selects(entry.Head[face])) continue;
        // The absolute value lets a face of a negative code get past the test for 0 and reach the
        // error line below.
        const int32_t digit = std::abs(GetDecimalDigit(code, face));
        // A face without a direction or with zero pressure is skipped before the check, so it is
        // not reported as an error.
        if (digit == 0 || entry.Values[face - 1] == 0.0f) continue;
        // A negative code rejects every loaded face of the element; a digit that is too large
        // rejects only its own face.
        if (code < 0 || digit > kNormalLoad) {
          WriteFaceDirectionError(e, face, digit, code);
          continue;
        }
        // The dispatcher gets the face through gLoad and not through arguments, so all of these
        // must be set before the call. ElementLoad is cleared for each face, to keep the previous
        // face from being counted again.
        gLoad.LoadFace = face;
        gLoad.LoadDirection = digit;
        gLoad.LoadMagnitude = static_cast<double>(entry.Values[face - 1]);
        gLoad.AsymmetricSet = 0;
        gLoad.ElementLoad.Fill(0.0);
        int32_t order = 0, points = 0, faceOrder = 0;
        AddFacePressureLoads(order, points, weights, abscissae, faceOrder);
      }
    }
    int32_t element = e;
    if (gLoad.EndForceFlag == 1) WriteElementEndForces(element);
  }
}

void WriteLoadRecord(int32_t equationTotal, int32_t q) {
  WriteEquationVector(gWork.LoadVector.data(), equationTotal, q, gUnits.LdsUnit);
}

// Whether the dynamic-response pass builds the pressure vector of set i.
bool ResponseSetBuilt(int32_t i, int32_t responseKind) {
  namespace D = DynamicResponseStore;
  // Builds a set only if its first field is above 0, c is at least 2 and b is 0. Kind 2 also
  // refuses a = 1, while kinds 4 and 5 require it: a = 1, b = 0, c = 2 is built for kind 4 but not
  // for kind 2.
  const int32_t r = D::CurveSelectionRecord(i);
  if (ReadStoreInt(kStoreDYN, r, D::kCurveSelectionFields[0]) <= 0) return false;
  const int32_t a = ReadStoreInt(kStoreDYN, r, D::kCurveSelectionFields[1]);
  const int32_t b = ReadStoreInt(kStoreDYN, r, D::kCurveSelectionFields[2]);
  const int32_t c = ReadStoreInt(kStoreDYN, r, D::kCurveSelectionFields[3]);
  if ((responseKind == 2 && a == 1) || ((responseKind == 4 || responseKind == 5) && a != 1)) return false;
  return c >= 2 && b == 0;
}

// The assembly writes the load-case builder's asymmetric arrays only; these
// builders never run it.
struct PlainAssembly {
  // The constructor does all the work and nothing is restored at the end of the scope, so the
  // zeros stay in gLoad after the builder returns.
  PlainAssembly() {
    gLoad.AssemblyPOrder = 0;
    gLoad.AsymmetricAssembly = 0;
  }
};

}  // namespace

// Nodal vectors are written first, then pressure vectors, under one running number that is also
// the record number in .LDS. On return loadVectorCount is therefore the number of vectors written.
// The result is 1 if the response kind is above the last one built, otherwise 0.
int32_t BuildTimeCurveLoadVectors(int32_t& equationTotal, int32_t& loadVectorCount) {
  loadVectorCount = 0;
  gLoad.LoadDirection = 0;
  std::fill(std::begin(PressureSurfaceCounts), std::end(PressureSurfaceCounts), 0);
  const bool single = SingleCurveMode();
  const bool dynamic = gStart.AnalysisType == kDynamicResponsePass;
  int32_t responseKind = 0;
  if (dynamic) {
    responseKind = ReadStoreInt(kStoreDYN, DynamicResponseStore::kKindRecord, DynamicResponseStore::kKindField);
    // Leaves before the load vector is allocated, so there is nothing to free.
    if (responseKind > kLastBuiltResponseKind) return 1;
    gPass.PrintLoadVectors = 1;
  }
  PlainAssembly plain;
  const int32_t index = LoadSetIndex();
  const int32_t nodalWord = LoadBlockWord(ReadMasInt(kNodalLoadSetCode), index);
  const int32_t pressureWord = LoadBlockWord(ReadMasInt(kPressureSetCode), index);
  // The nodal loop below never fills the whole vector; it only clears what each curve touched. The
  // vector therefore has to be all zeros when that loop starts.
  gWork.LoadVector.Allocate(NodeOrderedSize(), "LoadVector");
  int32_t dynamicFlag = dynamic ? 1 : 0;

  // Nodal vectors, one per built curve.
  static const ReportLineFormat kNodalHeading("( / / / 5X 'Nodal Loads corresponding to Time Curve Number =' I4 / )");
  std::vector<CurveLoad> loads;
  std::vector<std::vector<int32_t>> loadsOfCurve;  // per curve, the loads with a curve word naming it
  bool gathered = false;
  for (int32_t t = 1; t <= kMaxTimeCurves; ++t) {
    if (!CurveBuilt(t, single)) continue;
    if (gPass.PrintLoadVectors != 0) WriteReportLines(gUnits.ReportUnit, kNodalHeading, {t});
    // Tested after the heading, so the first built curve still prints its heading although no
    // nodal vector follows. A dynamic pass always leaves here and goes on to the pressure sets.
    if (dynamic || gModel.NodalLoadCount + gModel.ExtraNodeCount == 0) break;
    // The store is read at the first curve that needs it and only once, however many curves
    // follow.
    if (!gathered) {
      loads = GatherCurveLoads(nodalWord);
      loadsOfCurve = GroupLoadsByCurve(loads, single);
      gathered = true;
    }
    ++loadVectorCount;
    const std::vector<int32_t>& selected = loadsOfCurve[static_cast<size_t>(t)];
    for (int32_t k : selected) AddCurveLoad(loads[static_cast<size_t>(k)], t, single);
    if (gPass.PrintLoadVectors != 0) PrintAssembledNodalLoads(dynamicFlag);
    WriteLoadRecord(equationTotal, loadVectorCount);
    // Back to zeros for the next curve: only the nodes of this curve's loads
    // hold anything.
    for (int32_t k : selected) ClearNodeLoads(loads[static_cast<size_t>(k)].Entry.Node);
  }

  // Pressure vectors, one per built set.
  if (gPass.ElementLoadCount != 0) {
    // Only a dynamic pass with a highest record key above 500 looks at 1000 sets; otherwise the
    // limit is 100.
    int32_t sets = kMaxTimeCurves;
    if (dynamic && GetHighestRecordKey(kStoreDYN) > kLongResponseTable) sets = kLongResponseSets;
    const std::vector<ElementPressure> pressures = GatherPressures(pressureWord, gModel.HighestElement);
    static const ReportLineFormat kDynamicHeading(
        "( / / 5X 'N O D A L   L O A D S   D U E   T O   ' 'P R E S S U R E' / / 5X 'TIME CURVE NUMBER = ' I4 / )");
    static const ReportLineFormat kPressureHeading(
        "( / / / 5X 'Equivalent Nodal loads due to pressure for' ' Time Curve Number =' I4 / )");
    for (int32_t i = 1; i <= sets; ++i) {
      gTotals.CurrentLoadCase = i;
      const bool built = dynamic ? ResponseSetBuilt(i, responseKind) : i <= kMaxTimeCurves && CurveBuilt(i, single);
      if (!built) continue;
      if (dynamic)
        WriteReportLines(gUnits.ReportUnit, kDynamicHeading, {i});
      else if (gPass.PrintLoadVectors != 0)
        WriteReportLines(gUnits.ReportUnit, kPressureHeading, {i});
      // Continues the count of the nodal vectors: after three of them the first pressure vector
      // becomes record 4.
      ++loadVectorCount;
      // Face loads spread over the nodes of many elements, so the whole vector is cleared and not
      // just a list of nodes.
      gWork.LoadVector.Fill(0.0);
      AddElementPressures(pressures, gModel.HighestElement,
                          [i, single](int32_t word) { return CurveSelects(word, i, single); });
      if (gPass.PrintLoadVectors != 0) PrintAssembledNodalLoads(dynamicFlag);
      WriteLoadRecord(equationTotal, loadVectorCount);
    }
    if (gUnits.FrcOpen == 1) CloseUnit(gUnits.FrcUnit);
  }
  gWork.LoadVector.Free();
  return 0;
}

// The caller's caseFlags is indexed from 1, so it needs kMaxLoadCases + 1 places; place 0 is not
// written.
void BuildOptimizationLoadVectors(int32_t& equationTotal, int32_t& loadVectorCount, int32_t* caseFlags) {
  gLoad.LoadDirection = 0;
  // The descriptors go to .LDT whatever the loads.
  for (int32_t lc = 1; lc <= kMaxLoadCases; ++lc) caseFlags[lc] = ReadMasInt(kLoadCaseFlags.At(lc));
  if (gModel.HighestPressureElement + gModel.NodalLoadCount == 0) return;
  PlainAssembly plain;
  Array1<double>& vector = gWork.LoadVector;
  vector.Allocate(NodeOrderedSize(), "LoadVector");
  Array1<double> nodalPart;
  // The working vector serves both parts of a case in turn, so that each can be printed alone. The
  // nodal part waits here until the two are added.
  nodalPart.Allocate(NodeOrderedSize(), "NodalLoadPart");
  loadVectorCount = 0;
  const int32_t dof = std::clamp(gModel.DofPerNode, 0, 6);
  const int32_t last = std::min(gModel.HighestPressureElement, gModel.HighestElement);
  int32_t zero = 0;
  static const ReportLineFormat kNodalHeading("( / / / 5X 'Nodal Loads in Load Case:' I3 / )");
  static const ReportLineFormat kFaceHeading(
      "( / / / 5X 'Equivalent Nodal loads due to Pressure in ' 'Load Case:' I3 / )");
  for (int32_t lc = 1; lc <= kMaxLoadCases; ++lc) {
    gTotals.CurrentLoadCase = lc;
    const int32_t flags = caseFlags[lc];
    // An inactive case takes no record number: with only cases 1 and 3 active, their vectors are
    // records 1 and 2.
    if (GetDecimalDigit(flags, kActiveDigit) == 0) continue;
    const bool nodal = GetDecimalDigit(flags, kNodalLoadDigit) != 0;
    // This digit both switches the printing and decides below whether the case has a pressure part
    // at all.
    gPass.PrintLoadVectors = GetDecimalDigit(flags, kElementLoadDigit);
    ++loadVectorCount;
    if (nodal) WriteReportLines(gUnits.ReportUnit, kNodalHeading, {lc});
    vector.Fill(0.0);
    nodalPart.Fill(0.0);
    const int32_t pressureWord = gModel.PsrFileExists != 0 ? LoadBlockWord(ReadMasInt(kPressureSetCode), lc) : 0;
    if (nodal) {
      const int32_t word = LoadBlockWord(ReadMasInt(kNodalLoadSetCode), lc);
      NodalLoadEntry entry{};
      for (int32_t n = 1; n <= gModel.NodalLoadCount; ++n) {
        if (n > gModel.NodeExists.size() || gModel.NodeExists(n) == 0) continue;
        if (ReadNodalLoad(gModel.HighestNode, n, word, entry) == 0) continue;
        if (entry.DigitCode % kLoadDigitsModulus == 0) continue;
        entry.Node = n;
        // The entry may be turned in place because the next node reads its own block into it.
        // Curve words play no part here: every component of the block belongs to the case.
        if (entry.BlockWord0 != 0) TransformLoadRecordToGlobal(entry);
        for (int32_t i = 1; i <= dof; ++i) vector(static_cast<int64_t>(dof) * (n - 1) + i) += entry.Values[i - 1];
      }
      if (gModel.NodalLoadCount != 0) PrintAssembledNodalLoads(zero);
      std::copy_n(vector.data(), vector.size(), nodalPart.data());
    }
    vector.Fill(0.0);
    if (gPass.PrintLoadVectors != 0) {
      WriteReportLines(gUnits.ReportUnit, kFaceHeading, {lc});
      const std::vector<ElementPressure> pressures = GatherPressures(pressureWord, last);
      // Each face with a direction and a value counts, whatever its curve word says.
      AddElementPressures(pressures, last, [](int32_t) { return true; });
      PrintAssembledNodalLoads(zero);
    }
    // Without a pressure part the vector is still zero here, so the record holds the nodal loads
    // alone.
    for (int64_t k = 1; k <= vector.size(); ++k) vector(k) += nodalPart(k);
    WriteLoadRecord(equationTotal, loadVectorCount);
  }
  if (gUnits.FrcOpen == 1) CloseUnit(gUnits.FrcUnit);
  vector.Free();
}

// Every built curve gets a record in .NTP, all zeros if no node has a temperature for it.
// recordCount counts these records, curveCount only the curves that took at least one node, so
// curveCount is never the larger.
void BuildTimeCurveTemperatures(int32_t& curveCount, int32_t& recordCount) {
  curveCount = 0;
  recordCount = 0;
  const int32_t highest = std::max(gModel.HighestNode, 0);
  Array1<float> temperatures;
  temperatures.Allocate(highest, "NodalTemperatureVector");
  const bool single = SingleCurveMode();
  const int32_t word = LoadBlockWord(ReadMasInt(kNodalLoadSetCode), LoadSetIndex());
  WriteReportLines(gUnits.ReportUnit, "( / / 10X 'Reference  Temperature =' G14.5 )",
                   {ReadMasReal(kReferenceTemperature)});

  // The blocks of the nodes read once: node, curve word and temperature.
  struct NodeTemperature {
    int32_t Node, CurveWord;
    float Value;
  };
  std::vector<NodeTemperature> blocks;
  NodalLoadEntry entry{};
  // Limited to the highest node too, because the node number is used as an index into the
  // temperature vector.
  for (int32_t n = 1; n <= std::min(gModel.NodalLoadCount, highest); ++n)
    if (ReadNodalLoad(gModel.HighestNode, n, word, entry) != 0)
      blocks.push_back({n, entry.HeadWord20, static_cast<float>(entry.Values[kTemperatureValue - 1])});

  static const ReportLineFormat kHeading(
      "( / / / 10X 'Time Curve Number = ' I3 / 10X 'Node Number' 8X 'Temperature Value' / )");
  static const ReportLineFormat kLine("( 13X I8 10X F10.3 )");
  for (int32_t t = 1; t <= kMaxTimeCurves; ++t) {
    if (!CurveBuilt(t, single)) continue;
    temperatures.Fill(0.0f);
    bool carries = false;
    for (const NodeTemperature& b : blocks) {
      // In single mode every block is taken. Otherwise a block goes to the curve it names, and one
      // with curve word 0 goes to curve 1 if its value is not zero: word 0 with 20.0 enters curve
      // 1 and no other.
      const bool taken = single || b.CurveWord == t || (b.CurveWord == 0 && t == 1 && b.Value != 0.0f);
      if (!taken) continue;
      temperatures(b.Node) = b.Value;
      carries = true;
    }
    if (carries) ++curveCount;
    ++recordCount;
    // The length is in bytes, four for each single-precision value, so a record has the same size
    // for every curve.
    WriteRawRecord(gUnits.NtpUnit, recordCount, temperatures.data(), highest * 4);
    if (!carries) continue;
    WriteReportLines(gUnits.ReportUnit, kHeading, {t});
    for (int32_t n = 1; n <= highest; ++n)
      if (temperatures(n) != 0.0f) WriteReportLines(gUnits.ReportUnit, kLine, {n, temperatures(n)});
  }
}

}  // namespace tava
