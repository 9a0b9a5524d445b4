// p-version nodal loads and the load-vector print: a concentrated load on the
// mid-side node of a p-element edge spread over the end nodes and the even
// modes, the stop for a load on a SHELL9L centre node, the face modes of a
// TETRA10 face scattered onto the mode nodes of .LST, and the table of nodal
// loads of a load case in the report. Loads layer; calls the checked mode
// additions, the host bridge and the report writer.
#include <algorithm>
#include <cstdint>
#include <span>

#include "host/host.h"
#include "loads/loads.h"
#include "loads/p_version_loads.h"
#include "report/report_format.h"
#include "run/run_state.h"

namespace tava {

using pload::AddModeNodeForce;
using pload::AddToEquation;
using pload::EquationOf;
using pload::IsFree;
using pload::ModeEquation;

namespace {

constexpr int32_t kModeNodeVariant = 2;
constexpr int32_t kFirstFaceCode = 20;
constexpr int32_t kHighestFaceOrder = 5;
constexpr int32_t kModeListEntries = 57;  // 56 modes of level 5, from entry 1

// Shares of a mid-side node load (end share, then the modes of degree 2, 4,
// 6, 8, 10 at the edge centre): the edge family of plane edges and shells,
// and the triangle modes of TETRA10 faces.
constexpr float kEdgeFamilyShares[6] = {0.5f, -0.125f, -0.0026041667f, 0.03125f, 0.0078125f, 0.001953125f};
constexpr float kTriangleShares[6] = {0.5f, 0.25f, -0.25f, 0.0f, 0.0f, 0.0f};

// A TETRA10 face a: corners C1 .. C3, the mid-side nodes of C1-C2, C2-C3,
// C3-C1 and the vertex opposite.
constexpr int32_t kFaceCorners[4][3] = {{1, 2, 3}, {1, 4, 2}, {2, 4, 3}, {3, 4, 1}};
constexpr int32_t kFaceMidSides[4][3] = {{5, 6, 7}, {8, 9, 5}, {9, 10, 6}, {10, 8, 7}};
constexpr int32_t kFaceVertices[4] = {4, 3, 1, 2};
// The element's mode list: the edge modes of degree 2 .. 5 of the edge of
// mid-side node M at M + offset; the face modes of levels 3 .. 5 of the face
// opposite V at a V + b.
constexpr int32_t kEdgeModeOffsets[4] = {0, 6, 16, 31};
struct FaceModeRule {
  int32_t level, a, b;
};
constexpr FaceModeRule kFaceModeRules[6] = {{3, 1, 16}, {4, 2, 25}, {4, 2, 26}, {5, 3, 39}, {5, 3, 40}, {5, 3, 41}};
// The level of face mode t of a face (1 at level 3, 2 more at 4, 3 at 5).
constexpr int32_t FaceModeLevel(int32_t t) { return kFaceModeRules[t - 1].level; }
// The level-4 edge modes of the element's edges 1 .. 6 follow entry 20.
constexpr int32_t kLevelFourEdgeBase = 20;
constexpr int32_t kFirstMidSideNode = 5, kLastMidSideNode = 10;

bool ModeNodePass(int32_t dofPerNode) {
  return gStart.ModeNodeVariant == kModeNodeVariant && dofPerNode == 3 && gLoad.AssemblyPOrder > 1;
}

// The level-4 mode node of the edge of mid-side node `node`, from the mode
// list of an element that holds the node and lists the mode; 0 when none does.
int32_t LevelFourEdgeModeNode(int32_t node) {
  const Array2<int32_t>& tetra = gNumbering.TetraNodes;
  int32_t list[kModeListEntries + 1] = {};
  for (int64_t e = 1; e <= tetra.columns(); ++e) {
    for (int32_t r = kFirstMidSideNode; r <= kLastMidSideNode && r <= tetra.rows(); ++r) {
      if (tetra(r, e) != node) continue;
      if (pload::ReadElementModeList(static_cast<int32_t>(e), list) < 4) break;
      const int32_t mode = list[kLevelFourEdgeBase + r - 4];
      if (mode != 0) return mode;
      break;
    }
  }
  return 0;
}

int64_t EquationLimit() { return std::min<int64_t>(gLoad.CaseEquationTotal, gWork.LoadVector.size()); }

// LoadVector(e) as printed (0 past the equations of the pass).
float PrintedValue(int64_t e) {
  return e >= 1 && e <= EquationLimit() ? static_cast<float>(gWork.LoadVector(e)) : 0.0f;
}

}  // namespace

// ------------------------------------------------------------ mid-side nodes
void GetMidNodeLoadWeights(int32_t& dofPerNode, double* weights) {
  const float* shares = dofPerNode == 2 || dofPerNode == 6 ? kEdgeFamilyShares : kTriangleShares;
  for (int32_t k = 0; k < 6; ++k) weights[k] = static_cast<double>(shares[k]);
}

void SpreadMidNodeLoad(int32_t& node, int32_t& p, int32_t& dofPerNode, double* loadValues) {
  double W[6];
  GetMidNodeLoadWeights(dofPerNode, W);
  const int32_t dof = std::clamp(dofPerNode, 1, 6);
  const Array2<int32_t>& ends = gNumbering.EdgeEndNodes;
  int32_t end[2] = {};
  if (node >= 1 && node <= ends.columns() && ends.rows() >= 2) end[0] = ends(1, node), end[1] = ends(2, node);
  // A node on no p-element edge takes its load on its own equations.
  if (end[0] == 0 && end[1] == 0) {
    for (int32_t j = 1; j <= dof; ++j) {
      const int32_t e = EquationOf(j, node);
      if (IsFree(e)) AddToEquation(e, loadValues[j - 1], 0, node);
    }
    return;
  }
  int32_t nA = 0;
  for (int32_t j = 1; j <= dof; ++j) nA += IsFree(EquationOf(j, node)) ? 1 : 0;
  // In the mode-node variant the modes above degree 2 are mode nodes: the
  // degree-4 share goes to the edge's level-4 mode node.
  const bool modeNodes = ModeNodePass(dofPerNode);
  const int32_t levelFour = modeNodes && p >= 4 ? LevelFourEdgeModeNode(node) : 0;
  for (int32_t j = 1; j <= dof; ++j) {
    const int32_t e = EquationOf(j, node);
    if (!IsFree(e)) continue;  // nothing passes on, to the end nodes neither
    const double f = loadValues[j - 1];
    for (int32_t k = 2; k <= std::min(p, 10); k += 2) {
      const double share = W[k / 2] * f;
      if (!modeNodes || k == 2)
        AddToEquation(ModeEquation(e, k - 1, nA), share, 0, node);
      else if (k == 4 && levelFour != 0)
        AddModeNodeForce(levelFour, j, share, 0);
    }
    for (const int32_t n : end) {
      if (n == 0) continue;
      const int32_t q = EquationOf(j, n);
      if (IsFree(q)) AddToEquation(q, W[0] * f, 0, n);
    }
  }
}

void RejectCentreNodeLoad(int32_t&, int32_t&, int32_t&, double*) {
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(kCentreNodeLoadMessage, nullptr, 0, length, text);
  int32_t answer = 0;
  AskUser(text, kBoxTypeError, answer);
  EndRunAndExit();
}

// ------------------------------------------------------------ mode-node faces
void GetFaceModeIndices(int32_t& face, int32_t& oppositeVertex, int32_t& p, int32_t* positions) {
  oppositeVertex = 0;
  if (face < 1 || face > 4 || p < 2 || p > kHighestFaceOrder) return;
  const int32_t* C = kFaceCorners[face - 1];
  const int32_t* M = kFaceMidSides[face - 1];
  const int32_t V = kFaceVertices[face - 1];
  oppositeVertex = V;
  int32_t k = 0;
  for (int32_t i = 0; i < 3; ++i) positions[k++] = C[i];
  for (int32_t degree = 2; degree <= p; ++degree)
    for (int32_t i = 0; i < 3; ++i) positions[k++] = M[i] + kEdgeModeOffsets[degree - 2];
  for (const FaceModeRule& rule : kFaceModeRules)
    if (rule.level <= p) positions[k++] = rule.a * V + rule.b;
}

// The values are taken in the layout of the face's own order (corners, the
// modes of each edge by degree, the face modes); each goes to the element's
// mode for the same corner, edge and degree or face mode. Modes above the
// element's level have no mode node and are left out.
void ScatterFaceLoadToModes(int32_t&, int32_t& faceEntry, double* faceModeLoads) {
  const int32_t q = pload::PCodeOf(faceEntry) - kFirstFaceCode;
  if (q < 1 || q > kHighestFaceOrder) return;
  const int32_t element = gLoad.LoadElement;
  int32_t list[kModeListEntries + 1] = {};
  int32_t level = pload::ReadElementModeList(element, list);
  int32_t positions[21] = {}, vertex = 0, face = gLoad.LoadFace;
  GetFaceModeIndices(face, vertex, level, positions);
  if (vertex == 0) return;
  const double* value = faceModeLoads;
  auto scatter = [&](int32_t position) {
    const int32_t mode = list[positions[position - 1]];
    for (int32_t i = 1; i <= 3; ++i)
      if (mode != 0) AddModeNodeForce(mode, i, value[i - 1], element);
  };
  for (int32_t k = 1; k <= 3; ++k, value += 3) scatter(k);
  for (int32_t edge = 1; edge <= 3; ++edge)
    for (int32_t degree = 2; degree <= q; ++degree, value += 3)
      if (degree <= level) scatter(3 + edge + 3 * (degree - 2));
  for (int32_t t = 1; t <= (q - 1) * (q - 2) / 2; ++t, value += 3)
    if (FaceModeLevel(t) <= level) scatter(3 * level + t);
}

// ------------------------------------------------------------ the print
void PrintNodalLoadVector(int32_t& pOrder, int32_t& dofPerNode) {
  static const ReportLineFormat kHeader("( 4X 'NODE' 5X 'FX' 10X 'FY' 10X 'FZ' 10X 'MX' 10X 'MY' 10X 'MZ' )");
  static const ReportLineFormat kNodeLine("( I8 6( 1X G11.4 ) )");
  static const ReportLineFormat kModeLines("( I8 6( 1X G11.4 ) / 9X 6( 1X G11.4 ) / 9X 6( 1X G11.4 ) )");
  static const ReportLineFormat kTotalLine("( 'Total' 3X 6( 1X G11.4 ) / / )");
  const int32_t unit = gUnits.ReportUnit;
  float totals[6] = {};
  WriteReportLines(unit, kHeader);
  const int32_t dof = std::clamp(dofPerNode, 1, 6);
  for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
    float row[24] = {};
    const int32_t code = pOrder > 0 ? pload::PCodeOf(n) : 0;
    bool any = false;
    if (code == 0) {
      for (int32_t j = 1; j <= 6; ++j) {
        const int32_t e = EquationOf(j, n);
        if (!IsFree(e) || PrintedValue(e) == 0.0f) continue;
        row[j - 1] = PrintedValue(e);
        any = true;
      }
      if (!any) continue;
      for (int32_t j = 0; j < 6; ++j) totals[j] += row[j];
      WriteReportLines(unit, kNodeLine, {n, std::span<const float>(row, 6)});
      continue;
    }
    // A p-node shows its modes: plane and TETRA10 mid-side nodes those of
    // their own order (in the mode-node variant their own equations only),
    // shell nodes those of the pass order.
    int32_t p = dofPerNode == 2 || dofPerNode == 3 ? code : pOrder;
    if (ModeNodePass(dofPerNode)) p = std::min(p, 2);
    if (p <= 1) continue;
    int32_t nA = 0;
    for (int32_t j = 1; j <= dof; ++j) nA += IsFree(EquationOf(j, n)) ? 1 : 0;
    for (int32_t j = 1; j <= dof; ++j) {
      const int32_t e = EquationOf(j, n);
      if (!IsFree(e) || PrintedValue(e) == 0.0f) continue;
      for (int32_t m = 1; m <= p - 1 && j + dof * (m - 1) <= 24; ++m)
        row[j + dof * (m - 1) - 1] = PrintedValue(ModeEquation(e, m, nA));
      any = true;
    }
    if (any) WriteReportLines(unit, kModeLines, {n, std::span<const float>(row, 18)});
  }
  WriteReportLines(unit, kTotalLine, {std::span<const float>(totals, 6)});
}

}  // namespace tava
