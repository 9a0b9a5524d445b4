// Face pressure dispatch: for the face or edge gLoad.LoadFace of the current
// element it decides whether the face exists, writes its node list into
// FaceNodeList (the order that fixes its orientation), raises one of the
// PressureSurfaceCounts, calls the element family's kernel (or the p-version
// load routines) and assembles the result. Loads layer; calls the kernels,
// the assembly, the quadrature rules and the report writer.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run_state.h"

namespace tava {
namespace {

enum SurfaceFamily : int32_t { kPlaneFamily = 1, kSolidFamily = 2, kBeamFamily = 3, kShellFamily = 4, kAxisymmetricShellFamily = 5 };

constexpr int32_t kFaceModeLoadCount = 180;
constexpr int32_t kNonlinearPass = 4;
constexpr int32_t kModeNodeVariant = 2;
constexpr int32_t kFirstFaceCode = 20;
constexpr int32_t kHighestFaceOrder = 5;

// The faces of the hexahedron: four corners, then four mid-side nodes.
constexpr int32_t kSolidFaces[6][8] = {
    {1, 5, 6, 2, 17, 13, 18, 9}, {2, 6, 7, 3, 18, 14, 19, 10}, {3, 7, 8, 4, 19, 15, 20, 11},
    {4, 8, 5, 1, 20, 16, 17, 12}, {1, 2, 3, 4, 9, 10, 11, 12},  {5, 8, 7, 6, 16, 15, 14, 13},
};
constexpr int32_t kSixNodeShellFaces[2][6] = {{1, 3, 2, 6, 5, 4}, {1, 2, 3, 4, 5, 6}};
constexpr int32_t kNineNodeShellFaces[2][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 4, 3, 2, 8, 7, 6, 5, 9}};

// Work vectors of the p-version face roads.
double FaceModeLoads[kFaceModeLoadCount];
double TriangleFirstCoordinates[72];
double TriangleSecondCoordinates[72];

void Count(int32_t family) { ++PressureSurfaceCounts[family]; }

void SetList(std::initializer_list<int32_t> nodes) {
  int32_t p = 1;
  for (const int32_t n : nodes) gLoad.FaceNodeList[p++] = n;
}
void SetList(const int32_t* nodes, int32_t count) {
  for (int32_t p = 1; p <= count; ++p) gLoad.FaceNodeList[p] = nodes[p - 1];
}

int32_t GlobalOfLocal(int32_t local) { return local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0; }
int32_t GlobalOfEntry(int32_t p) { return GlobalOfLocal(gLoad.FaceNodeList[p]); }

void Assemble(int32_t n) { AssembleElementLoad(n); }

// Compaction of a face with collapsed nodes: the distinct corners first,
// then (when asked) the mid-side nodes that differ from every corner taken.
// Returns the number of entries kept; below 3 the face is not loaded. The
// entries after those kept, up to 8, are cleared (entry 9, the centre of a
// nine-node shell face, stays). cornerCount, when given, receives the number
// of distinct corners.
int32_t CompactFaceEntries(bool midSides, int32_t* cornerCount);
int32_t CompactFace(bool midSides, int32_t* cornerCount = nullptr) {
  const int32_t k = CompactFaceEntries(midSides, cornerCount);
  for (int32_t p = std::max(k, 0) + 1; p <= 8; ++p) gLoad.FaceNodeList[p] = 0;
  return k;
}
int32_t CompactFaceEntries(bool midSides, int32_t* cornerCount) {
  int32_t* list = gLoad.FaceNodeList;
  int32_t previous = GlobalOfEntry(4);
  const bool firstDropped = GlobalOfEntry(1) == 0 || GlobalOfEntry(1) == previous;
  int32_t k = 0;
  for (int32_t i = 1; i <= 4; ++i) {
    const int32_t g = GlobalOfEntry(i);
    if (g != 0 && g != previous) {
      list[++k] = list[i];
      previous = g;
    }
  }
  if (cornerCount != nullptr) *cornerCount = k;
  if (k < 3 || !midSides) return k;
  const int32_t corners = k;
  // The kept mid-side entries follow the kept sides: when corner 1 went (it
  // lies on corner 4), the sides start at side 2-3 and side 1-2 comes last.
  int32_t sides[4] = {5, 6, 7, 8};
  if (firstDropped) sides[0] = 6, sides[1] = 7, sides[2] = 8, sides[3] = 5;
  int32_t mid[4];
  for (int32_t j = 0; j < 4; ++j) mid[j] = list[sides[j]];
  previous = GlobalOfLocal(mid[3]);
  for (int32_t j = 0; j < 4; ++j) {
    const int32_t g = GlobalOfLocal(mid[j]);
    if (g == 0 || g == previous) continue;
    bool isCorner = false;
    for (int32_t c = 1; c <= corners; ++c) isCorner = isCorner || GlobalOfEntry(c) == g;
    if (isCorner) continue;
    list[++k] = mid[j];
    previous = g;
  }
  return k;
}

void WriteFaceOrderError(int32_t order) {
  static const ReportLineFormat kLine(
      "( '***ERROR Element' I8 ', face' I2 ': face order' I6 ' is not 1 to 5; the face is not loaded' )");
  if (gUnits.ReportOpen != 0) WriteReportLines(gUnits.ReportUnit, kLine, {gLoad.LoadElement, gLoad.LoadFace, order});
}

// ------------------------------------------------------------ the families
void LoadPlaneEdge(int32_t corners, int32_t pOrder, int32_t& pointCount, double* weights, double* abscissae,
                   int32_t& faceOrder) {
  const int32_t f = gLoad.LoadFace;
  if (f > corners) return;
  Count(kPlaneFamily);
  SetList({f, f == corners ? 1 : f + 1, f + corners});
  int32_t count = 0;
  if (pOrder >= 1) {
    IntegrateEdgeLoad(count, pointCount, weights, abscissae, faceOrder);
    AssembleEdgeLoad(count, faceOrder);
    return;
  }
  ComputePlaneEdgeLoad(count);
  Assemble(count);
}

void LoadBeam() {
  Count(kBeamFamily);
  SetList({1, 2});
  ComputeBeamUniformLoad();
  gLoad.EndForceFlag = 1;
  Assemble(2);
}

void LoadAxisymmetricShell() {
  SetList({1, 2});
  ComputeAxisymmetricShellLineLoad();
  Count(kAxisymmetricShellFamily);
  Assemble(2);
}

void LoadTriangleSide() {
  if (gPass.MomentLoadSwitch != 0)
    ComputeTriangleBendingFaceLoad();
  else
    ComputeTriangleFaceLoad();
}

void LoadThreeNodeShell() {
  const int32_t f = gLoad.LoadFace;
  Count(kShellFamily);
  if (f == 4) return;
  const int32_t* cycle = gTables.TriangleCornerCycle;
  if (f <= 3) {
    SetList({cycle[f], cycle[f + 1], cycle[f + 2]});
    int32_t shape = 1;
    ComputeShellEdgeLoad(shape);
    Assemble(2);
    return;
  }
  if (f == 5)
    SetList({1, 2, 3});
  else
    SetList({3, 2, 1});
  LoadTriangleSide();
  Assemble(3);
}

void LoadFourNodeShell() {
  const int32_t f = gLoad.LoadFace;
  Count(kShellFamily);
  if (f <= 4) {
    // A quadrilateral whose nodes 3 and 4 are one node, or that has no node
    // 4, has the edges of a triangle (its edge 4 runs from node 1 to node 2).
    int32_t shape = 2;
    if (gElement.CurrentNodes[3] == gElement.CurrentNodes[4] || gElement.CurrentNodes[4] == 0) {
      const int32_t* cycle = gTables.TriangleCornerCycle;
      SetList({cycle[f], cycle[f + 1], cycle[f + 2]});
      shape = 1;
    } else {
      const int32_t* cycle = gTables.QuadCornerCycle;
      SetList({cycle[f], cycle[f + 1], cycle[f + 2], cycle[f + 3]});
    }
    ComputeShellEdgeLoad(shape);
    Assemble(2);
    return;
  }
  if (gElement.CurrentNodes[4] == 0) {
    if (f == 5)
      SetList({1, 2, 3});
    else
      SetList({3, 2, 1});
    LoadTriangleSide();
  } else {
    if (f == 5)
      SetList({1, 2, 3, 4});
    else
      SetList({4, 3, 2, 1});
    if (gPass.MomentLoadSwitch != 0)
      ComputeShellBendingFaceLoad();
    else
      ComputeQuadFaceLoad();
  }
  Assemble(4);
}

void LoadSixNodeShell() {
  const int32_t f = gLoad.LoadFace;
  Count(kShellFamily);
  if (f == 4) return;
  const int32_t option = gElement.CurrentKind == kSHELL6 ? gElement.CurrentGroupWords[2] : gElement.CurrentGroupWords[1];
  bool split = option == 1, segmented = option == 1;
  if (gStart.AnalysisType == kNonlinearPass) {
    split = true;
    segmented = false;
  }
  if (f <= 3) {
    SetList({f, f == 3 ? 1 : f + 1, f + 3});
    int32_t triangle = 1;
    if (segmented)
      ComputeSegmentedEdgeLoad(triangle);
    else
      ComputeQuadraticEdgeLoad(triangle);
    Assemble(3);
    return;
  }
  SetList(kSixNodeShellFaces[f - 5], 6);
  int32_t sign = +1;
  if (split)
    ComputeSplitSixNodeFaceLoad(sign);
  else
    ComputeSixNodeFaceLoad(sign);
  Assemble(6);
}

void LoadNineNodeShell(int32_t pOrder, int32_t& pointCount, double* weights, double* abscissae) {
  const int32_t f = gLoad.LoadFace;
  Count(kShellFamily);
  if (f <= 4) {
    const int32_t next = f == 4 ? 1 : f + 1;
    if (gElement.CurrentNodes[f] == gElement.CurrentNodes[next]) return;  // a collapsed edge
    SetList({f, next, f + 4});
    int32_t count = 0;
    if (pOrder >= 1) {
      int32_t p = pOrder;
      ComputeHierarchicEdgeLoad(count, pointCount, weights, abscissae, p);
      ScatterHierarchicEdgeLoad(count, p, gWork.LoadVector.data());
      return;
    }
    int32_t quadrilateral = 0;
    ComputeQuadraticEdgeLoad(quadrilateral);
    Assemble(3);
    return;
  }
  SetList(kNineNodeShellFaces[f - 5], 9);
  const int32_t k = CompactFace(true);
  if (k < 3) return;
  if (pOrder >= 1 && gElement.CurrentKind == kSHELL9L) {
    std::fill(std::begin(FaceModeLoads), std::end(FaceModeLoads), 0.0);
    int32_t p = pOrder, positions = 6, entry = 0;
    IntegrateQuadrilateralFacePressure(p, pointCount, abscissae, weights, FaceModeLoads);
    AssembleFaceLoad(positions, p, entry, FaceModeLoads);
    return;
  }
  if (k == 6) {
    // A face collapsed to six nodes keeps the sides of the full face.
    int32_t sign = -1;
    ComputeSixNodeFaceLoad(sign);
    Assemble(6);
  } else if (k == 8) {
    ComputeNineNodeShellFaceLoad();
    Assemble(NineNodeShellFaceNodeCount());
  }
}

// A solid face is told apart by its distinct corners: four go to the
// eight-node kernel on the whole list when any mid-side node is given (an
// absent one leaves its side straight), else to the flat quadrilateral;
// three go to the six-node kernel when all three mid-side nodes of the
// triangle are given, else to the flat triangle.
void LoadSolidFace() {
  const int32_t f = gLoad.LoadFace;
  Count(kSolidFamily);
  const bool midSides = gElement.CurrentNodeCount > 8;
  const int32_t* face = kSolidFaces[f - 1];
  SetList(face, midSides ? 8 : 4);
  bool anyMidSide = false;
  for (int32_t p = 5; midSides && p <= 8; ++p) anyMidSide = anyMidSide || GlobalOfLocal(face[p - 1]) != 0;
  int32_t corners = 0;
  const int32_t k = CompactFace(midSides, &corners);
  int32_t sign = -1;
  if (corners == 4 && anyMidSide) {
    SetList(face, 8);
    ComputeEightNodeFaceLoad();
    Assemble(8);
  } else if (corners == 4) {
    ComputeQuadFaceLoad();
    Assemble(4);
  } else if (corners == 3 && k == 6) {
    ComputeSixNodeFaceLoad(sign);
    Assemble(6);
  } else if (corners == 3) {
    ComputeTriangleFaceLoad();
    Assemble(3);
  }
}

// The p-version face of a ten-node tetrahedron: the order of its face entry,
// the triangle rule of that order, the integrated modes and their assembly.
void LoadHierarchicTetraFace(int32_t pOrder, int32_t& pointCount, double* weights, int32_t& faceOrder) {
  const Array2<int32_t>& faces = gNumbering.ElementFaces;
  const int32_t vertex = gLoad.FaceNodeList[7], e = gLoad.LoadElement;
  int32_t entry = 0;
  if (vertex >= 1 && vertex <= faces.rows() && e >= 1 && e <= faces.columns()) entry = faces(vertex, e);
  int32_t code = 0;
  if (entry >= 1 && entry <= gNumbering.EntryPCodes.size()) code = gNumbering.EntryPCodes(entry);
  const int32_t order = code - kFirstFaceCode;
  if (entry < 1 || order < 1 || order > kHighestFaceOrder) {
    WriteFaceOrderError(order);
    return;
  }
  faceOrder = order;
  const int32_t degree = 2 * code - 42;
  GetTriangleRule(degree, pointCount, weights, TriangleFirstCoordinates, TriangleSecondCoordinates);
  std::fill(std::begin(FaceModeLoads), std::end(FaceModeLoads), 0.0);
  IntegrateTriangleFacePressure(faceOrder, pointCount, weights, TriangleFirstCoordinates, TriangleSecondCoordinates,
                                FaceModeLoads);
  if (pOrder >= 2 && gStart.ModeNodeVariant == kModeNodeVariant) {
    int32_t p = pOrder;
    ScatterFaceLoadToModes(p, entry, FaceModeLoads);
  } else {
    int32_t positions = 6;
    AssembleFaceLoad(positions, faceOrder, entry, FaceModeLoads);
  }
}

void LoadTetrahedronFace(int32_t pOrder, int32_t& pointCount, double* weights, int32_t& faceOrder) {
  const int32_t f = gLoad.LoadFace;
  if (f > 4) return;  // a tetrahedron has four faces
  Count(kSolidFamily);
  const int32_t kind = gElement.CurrentKind;
  if (kind != kTETRA10 || gElement.CurrentNodeCount <= 4) {
    for (int32_t k = 1; k <= 3; ++k) gLoad.FaceNodeList[k] = gTables.TetraFaceNodes[k][f];
    if (kind == kTETRA4R && gPass.MomentLoadSwitch != 0)
      ComputeTriangleBendingFaceLoad();
    else
      ComputeTriangleFaceLoad();
    Assemble(3);
    return;
  }
  for (int32_t k = 1; k <= 7; ++k) gLoad.FaceNodeList[k] = gTables.Tetra10FaceNodes[k][f];
  if (pOrder >= 1) {
    LoadHierarchicTetraFace(pOrder, pointCount, weights, faceOrder);
    return;
  }
  int32_t sign = +1;
  ComputeSixNodeFaceLoad(sign);
  Assemble(6);
}

}  // namespace

void AddFacePressureLoads(int32_t& pOrder, int32_t& pointCount, double* weights, double* abscissae,
                          int32_t& faceOrder) {
  std::fill(std::begin(gLoad.FaceNodeList), std::end(gLoad.FaceNodeList), 0);
  const int32_t f = gLoad.LoadFace;
  if (f < 1 || f > 6 || gLoad.LoadDirection < 1 || gLoad.LoadDirection > kNormalLoad) return;
  switch (gElement.CurrentKind) {
    case kTRIANG: LoadPlaneEdge(3, pOrder, pointCount, weights, abscissae, faceOrder); break;
    case kPLANE2D: LoadPlaneEdge(4, pOrder, pointCount, weights, abscissae, faceOrder); break;
    case kBEAM2D:
    case kBEAM3D:
    case kBEAM2DL:
    case kBEAM3DL:
    case kPIPE: LoadBeam(); break;
    case kSHELLAX:
    case kSHELLAXL: LoadAxisymmetricShell(); break;
    case kSHELL3T:
    case kSHELL3L:
    case kSHELL3: LoadThreeNodeShell(); break;
    case kSHELL4T:
    case kSHELL4L:
    case kSHELL4C:
    case kSHELL4: LoadFourNodeShell(); break;
    case kSHELL6T:
    case kSHELL6:
    case kSHELL6L: LoadSixNodeShell(); break;
    case kSHELL9L:
    case kSHELL9: LoadNineNodeShell(pOrder, pointCount, weights, abscissae); break;
    case kSOLID:
    case kSOLIDL:
    case kSOLIDPZ: LoadSolidFace(); break;
    case kTETRA4R:
    case kTETRA4:
    case kTETRA10: LoadTetrahedronFace(pOrder, pointCount, weights, faceOrder); break;
    default: break;  // trusses and every other kind take no face load
  }
}

}  // namespace tava
