// The real-constant echo "Real constant data": every set of .RLC with the
// kind of the group that owns it and its values, each under the label its
// element kind gives it (value blocks V1 .. V35 laid out by kind). Report
// layer: reads the run state and .RLC through the record store.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "report/echo_support.h"
#include "report/report.h"
#include "run/run.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

// Walks the real-constant sets in ascending number and writes a heading for those marked present,
// then the kind text and values when the owning group lies in the model. The owner's kind selects
// both the text and the layout, and further option words of that group switch single blocks or set
// the layer count. A set's values are copied once from the store into a local object, so the
// layout functions work from memory and read 0 past the set's end. Whole numbers kept as floats
// pass through the truncation here before they go under integer items.
int32_t TruncatedCode(float value) { return ClampToInt32(static_cast<double>(value)); }

namespace {

// The value blocks V1 .. V35.
constexpr const char* kValueBlocks[] = {
    "",
    // V1
    "( '  Area      =' G14.5 / '  Perimeter =' G14.5 )",
    // V2
    "( '  Initial axial force  =' G14.5 / '  Initial axial strain =' G14.5 )",
    // V3
    "( '  Thickness        =' G14.5 )",
    // V4
    "( '  Material angle   =' G14.5 )",
    // V5
    "( '  Area                      = ' G14.5 / '  Moment of Inertia about Z =' G14.5"
    " / '  Height (Depth)            =' G14.5 / '  End release code (I-node)  [000000]    =' I9"
    " / '  End release code (J-node)  [000000]    =' I9"
    " / '  Shear factor in the element y-axis     =' G14.5 )",
    // V6
    "( '  Temp. difference in the element y-axis =' G14.5 )",
    // V7
    "( '  Area                                   =' G14.5"
    " / '  Moment of Inertia about element Y-axis =' G14.5"
    " / '  Moment of Inertia about element Z-axis =' G14.5"
    " / '  Depth of beam (y-axis)                 =' G14.5"
    " / '  Width of beam (z-axis)                 =' G14.5"
    " / '  End release code (I-node)  [000000]    =' I9"
    " / '  End release code (J-node)  [000000]    =' I9 )",
    // V8
    "( '  Moment of inertia about element x-axis =' G14.5"
    " / '  Shear factor in the element y-axis     =' G14.5"
    " / '  Shear factor in the element z-axis     =' G14.5"
    " / '  Temp. difference in the element y-axis =' G14.5"
    " / '  Temp. difference in the element z-axis =' G14.5"
    " / '  Orientation angle                      =' G14.5"
    " / '  Torsion const for max shear stress     =' G14.5 )",
    // V9
    "( '  X offset from centroid at  node 1   =' G14.5"
    " / '  X offset from centroid at  node 2   =' G14.5"
    " / '  Y offset from centroid at  node 1   =' G14.5"
    " / '  Y offset from centroid at  node 2   =' G14.5"
    " / '  Z offset from centroid at  node 1   =' G14.5"
    " / '  Z offset from centroid at  node 2   =' G14.5"
    " / '  Y-dist of shear center at Node1     =' G14.5"
    " / '  Z-dist of shear center at Node1     =' G14.5"
    " / '  Y-dist of shear center at Node2     =' G14.5"
    " / '  Z-dist of shear center at Node2     =' G14.5"
    " / '  Y-coord. of point where stress reqd =' G14.5"
    " / '  Z-coord. of point where stress reqd =' G14.5"
    " / '  Cross inertia Iyz at centroid       =' G14.5 )",
    // V10
    "( '  Area of cross section  at  node I   =' G14.5"
    " / '  Area of cross section  at  node J   =' G14.5"
    " / '  Moment of inertia about Y-axis at node I =' G14.5"
    " / '  Moment of inertia about Y-axis at node J =' G14.5"
    " / '  Moment of inertia about Z-axis at node I =' G14.5"
    " / '  Moment of inertia about Z-axis at node J =' G14.5"
    " / '  Depth of beam along Y-axis at node I     =' G14.5"
    " / '  Depth of beam along Y-axis at node J     =' G14.5"
    " / '  Depth of beam along Z-axis at node I     =' G14.5"
    " / '  Depth of beam along Z-axis at node J     =' G14.5 )",
    // V11
    "( '  End release code at node I          =' G14.5"
    " / '  End release code at node J          =' G14.5"
    " / '  Moment of inertia about X-axis at node I =' G14.5"
    " / '  Moment of inertia about X-axis at node J =' G14.5"
    " / '  Shear factor in the element y-axis     =' G14.5"
    " / '  Shear factor in the element z-axis     =' G14.5"
    " / '  Temp. difference in the element y-axis =' G14.5"
    " / '  Temp. difference in the element z-axis =' G14.5"
    " / '  Perimeter                              =' G14.5"
    " / '  Torsion const for max shear stress     =' G14.5"
    " / '  Orientation angle                      =' G14.5 )",
    // V12
    "( '  Outer Diameter        =' G14.5 / '  Wall Thickness        =' G14.5"
    " / '  Internal Pressure     =' G14.5 / )",
    // V13
    "( '  Thickness of the shell =' G14.5 )",
    // V14
    "( '  Axial Stiffness      =' G14.5 / '  Rotational Stiffness =' G14.5 )",
    // V15
    "( 'Real constants for branch (' I2 ' )' / '  Outer diameter    = ' G14.5"
    " / '  Wall thickness    = ' G14.5 / '  Internal pressure = ' G14.5"
    " / '  Flexibility factor= ' G14.5 / '  Stress int. factor= ' G14.5"
    " / '  Material set no.  = ' I3 )",
    // V16
    "( '  Axial Stiffness            =' G14.5 / '  Rotational Stiffness       =' G14.5"
    " / '  Transverse Stiffness S-Dir =' G14.5 / '  Transverse Stiffness T-Dir =' G14.5 / )",
    // V17
    "( '  Mass in X direction   =' G14.5 / '  Mass in Y direction        =' G14.5"
    " / '  Mass in Z direction        =' G14.5 / '  Rotary inertia about X axis=' G14.5"
    " / '  Rotary inertia about Y axis=' G14.5 / '  Rotary inertia about Z axis=' G14.5 )",
    // V18
    "( '  Mass in X direction                    =' G14.5"
    " / '  Mass in Y direction                    =' G14.5"
    " / '  Mass in Z direction                    =' G14.5"
    " / '  Rotary inertia about X axis            =' G14.5"
    " / '  Rotary inertia about Y axis            =' G14.5"
    " / '  Rotary inertia about Z axis            =' G14.5"
    " / '  Outside diameter of the buoy           =' G14.5"
    " / '  Coefficient of buoyant force [=0 => =1; '"
    " / '  <0 => =0]                              =' G14.5"
    " / '  Coefficient of added mass [=0 => =1;    '"
    " / '  <0 => =0]                              =' G14.5"
    " / '  Coefficient of fluid inertia force      '"
    " / '  [=0 => =Added mass coeff.; <0 => =0]   =' G14.5"
    " / '  Coefficient of drag                    =' G14.5 )",
    // V19
    "( ' Stiffness matrix =' )",
    // V20
    "( 12G10.4 )",
    // V21
    "( '  Rigid bar stiffness = ' G14.5 )",
    // V22
    "( '  Outer Diameter       =' G14.5 / '  Wall Thickness      = ' G14.5"
    " / '  Internal Pressure   = ' G14.5 / '  Radius of Curvature = ' G14.5 )",
    // V23
    "( '  Gap distance            =' G14.5 / '  Coefficient of friction =' G14.5"
    " / '  Gap stiffness           =' G14.5 / '  Spring pre-load         =' G14.5"
    " / '  Maximum spring defln.   =' G14.5 / '  Damping Constant (c)    =' G14.5 )",
    // V24
    "( '  Thickness of the plate =' G14.5 / '  Temperature Gradient   =' G14.5 )",
    // V25
    "( '  Foundation stiffness   =' G14.5 )",
    // V26
    "( '  Prestress              =' G14.5 / '  Prestrain              =' G14.5 )",
    // V27
    "( '  x-coordinate of point 1 =' G14.5 / '  y-coordinate of point 1 =' G14.5"
    " / '  z-coordinate of point 1 =' G14.5 / '  x-coordinate of point 2 =' G14.5"
    " / '  y-coordinate of point 2 =' G14.5 / '  z-coordinate of point 2 =' G14.5"
    " / '  x-coordinate of point 3 =' G14.5 / '  y-coordinate of point 3 =' G14.5"
    " / '  z-coordinate of point 3 =' G14.5 )",
    // V28
    "( '  Thickness flag = . . . . . . . . . . . . . . ' I4 / '  EQ. 0 ; Input layer thickness'"
    " / '  EQ. 1 ; Input layer thickness ratio' / '  Symmetry flag = . . . . . . . . . . . ' I4"
    " / '  EQ. 0 ; Input every layer' / '  EQ. 1 ; Symmetric input'"
    " / '  EQ. 2 ; Antisymmetric  input' )",
    // V29
    "( ' Layer number' I4 )",
    // V30
    "( '  Material number for layer = ' I3 / '  Material angle  for layer = ' G14.5"
    " / '  Thickness (ratio) of layer along side 1-5 = ' G14.5"
    " / '  Thickness (ratio) of layer along side 2-6 = ' G14.5"
    " / '  Thickness (ratio) of layer along side 3-7 = ' G14.5"
    " / '  Thickness (ratio) of layer along side 4-8 = ' G14.5 )",
    // V31
    "( '  Distance from reference plane =' G14.5 / '  Temperature gradient          =' G14.5 )",
    // V32
    "( '  Thickness      of  layer =' G14.5 / '  Material  no.  of  layer =' I9 )",
    // V33
    "( '  Material angle for layer =' G14.5 )",
    // V34
    "( '  Outside diameter of the pipe           =' G14.5"
    " / '  Thickness of the pipe [=0 => =DOUT/2]  =' G14.5"
    " / '  Flexibility factor [=0 => =1]          =' G14.5 )",
    // V35
    "( '  End-release code [IJ]                  =' I9"
    " / '  Internal pressure                      =' G14.5"
    " / '  Internal fluid density                 =' G14.5"
    " / '  Z-coordinate of free surface of the     '"
    " / '  internal fluid                         =' G14.5"
    " / '  Mass of internal fluid/hardware        =' G14.5"
    " / '  External insulation density            =' G14.5"
    " / '  Thickness of external insulation       =' G14.5"
    " / '  Coefficient of buoyant force [=0 => =1; '"
    " / '  <0 => =0]                              =' G14.5"
    " / '  Coefficient of axial strain correction  ' / '  due to external hydrostatic pressure    '"
    " / '  [=0 => =1; <0 => =0]                   =' G14.5"
    " / '  Coefficient of added mass [=0 => =1;    '"
    " / '  <0 => =0]                              =' G14.5"
    " / '  Coefficient of fluid inertia force      '"
    " / '  [=0 => =Added mass coeff.; <0 => =0]   =' G14.5"
    " / '  Coefficient of normal drag             =' G14.5"
    " / '  Coefficient of tangential drag         =' G14.5"
    " / '  Prestrain                              =' G14.5 )",
};

// The kind lines of the real-constant echo (BEAM2DL and BEAM3DL sets are
// headed by the lines of BEAM2D and BEAM3D).
struct RealKindLine {
  // Element kind, compared with option word 1 of the owning group.
  int32_t Kind;
  const char* Text;
};
// A new kind needs a row here and a case in PrintSetValues. Without the row its sets stop at their
// heading; without the case they stop at this text.
constexpr RealKindLine kRealKindLines[] = {
    {1, "TRUSS2D  Two dimensional Truss / Spar elements"},
    {8, "TRUSS3D  Three dimensional Truss / Spar elements"},
    {2, "TRIANG   Three to nine node triangular elements"},
    {42, "PLANE2D  Two dimensional 4 to 8 node plane elements"},
    {3, "BEAM2D   Two dimensional Elastic Beam elements"},
    {5, "BEAM2D   Two dimensional Elastic Beam elements"},
    {4, "BEAM3D   Three dimensional Elastic Beam elements"},
    {6, "BEAM3D   Three dimensional Elastic Beam elements"},
    {9, "PIPE     Elastic  Straight pipe elements"},
    {11, "SHELLAX  Axisymmetric Shell elements"},
    {14, "BOUND    Boundary elements"},
    {17, "TPIPE    Three dimensional elastic T-pipe elements"},
    {18, "SPRING   Spring elements"},
    {21, "MASS     General Mass elements"},
    {22, "BUOY     Immersed Buoy elements"},
    {27, "GENSTIF  General stiffness elements"},
    {28, "RBAR     Rigid Bar elements"},
    {29, "ELBOW    Elastic  curved pipe (Elbow) elements"},
    {37, "GAP      Gap-Friction elements (Nonlinear Module)"},
    {43, "SHELL3T  Three node thick shell elements"},
    {44, "SHELL4T  Four node thick shell elements"},
    {63, "SHELL3   Three node  thin  shell elements"},
    {64, "SHELL4   Four  node  thin  shell elements"},
    {45, "SOLID    Three dimensional solid (8-20 Node) elements"},
    {47, "SOLIDPZ  3D Piezoelectric solid (8-20 Node"},
    {72, "TETRA4R  Four noded tetrahedral elements with rotation"},
    {92, "TETRA10  Ten noded tetrahedral solid elements"},
    {98, "TETRA4   Four noded tetrahedral solid elements"},
    {46, "SOLIDL   Composite 8-node solid elements"},
    {53, "SHELL3L  Multi layer Shell/Plate (3 Node) elements"},
    {54, "SHELL4L  Multi layer Shell/Plate (4 Node) elements"},
    {91, "SHELL9L  Composite 9/8-node shell elements"},
    {99, "SHELL6L  Composite triangular Shell (6 Node) elements"},
    {59, "IMPIPE   Immersed Pipe/Cable elements"},
    {90, "SHELL6T  Triangular thick Shell/Plate (6 Node) elements"},
    {93, "SHELL9   9/8-node shell elements"},
    {94, "SHELL6   Triangular Shell/Plate(6 Node) elements"},
};

// Searches the table from the top and hands out a pointer to static text, which the caller must
// not free.
const char* RealKindLine(int32_t kind) {
  for (const auto& row : kRealKindLines)
    if (row.Kind == kind) return row.Text;
  // Null tells PrintRealConstants to leave the set with its heading and read no values for it.
  return nullptr;
}

// Kind 91 goes through PrintLayeredShell with the other layered shells, but takes its layer count
// from option word 4 instead of word 3 and never uses the sandwich layout.
constexpr int32_t kShell9LKind = 91;
// Sets both the number of rows written and the length of the first row; the triangle holds 12 x 13
// / 2 = 78 values.
constexpr int32_t kStiffnessMatrixOrder = 12;

// The values of one set: RC(1) .. RC(n), and 0 for every value a layout names
// beyond n.
class RealConstantSet {
 public:
  // The count must not exceed kConstantLimit, because the read fills the fixed array directly;
  // PrintRealConstants cuts it to that limit beforehand.
  RealConstantSet(int32_t set, int32_t count) : count_(count) {
    // Reading starts at element 1 so that RC(k) is rc_[k] with the numbering the layouts use. With
    // a count of 0 or less nothing is read and the array keeps its zeros.
    if (count_ > 0) ReadStoreReals(kStoreRLC, set, RealConstantStore::ConstantField(1), count_, &rc_[1]);
  }
  int32_t Count() const { return count_; }
  // The range test lets a layout name any k without checking the count first: in a set of 5
  // constants RC(6) is 0, not an access outside the values.
  float RC(int32_t k) const { return k >= 1 && k <= count_ ? rc_[static_cast<size_t>(k)] : 0.0f; }
  // A code past the end of the set comes out as 0, since RC gives 0.0 there.
  int32_t Code(int32_t k) const { return TruncatedCode(RC(k)); }
  // RC(first .. last) of the set's own values (none beyond n).
  std::span<const float> Range(int32_t first, int32_t last) const {
    // Both ends are cut to 1 .. n before an address is formed. In a set of 20, Range(15, 27) gives
    // the 6 values RC(15) to RC(20).
    first = std::max(first, 1);
    last = std::min(last, count_);
    // An empty range must leave here: first may lie past the array, and the length below would
    // come out zero or negative before its conversion to an unsigned size.
    if (last < first) return {};
    // The span points into this object's array, so it is valid only while the set lives.
    return std::span<const float>(&rc_[static_cast<size_t>(first)], static_cast<size_t>(last - first + 1));
  }
  // Passes just the constants the set has. A short set then hands its block fewer values than the
  // block has items, unlike AddReals, which fills up with zeros.
  std::span<const float> All() const { return Range(1, count_); }

 private:
  int32_t count_;
  // Has one element more than the limit because element 0 stays unused. The braces zero the array
  // before the constructor's read.
  std::array<float, RealConstantStore::kConstantLimit + 1> rc_{};
};

// The block number indexes kValueBlocks without a check, so callers must pass 1 .. 35. An empty
// list, as in Write(19, {}), chooses this overload and writes a block that has no value items.
void Write(int32_t block, std::initializer_list<ReportValue> values) {
  WriteReportLines(EchoUnit(), CachedReportLineFormat(kValueBlocks[block]), values);
}
// Takes lists put together in steps, where a layout mixes a run of reals with codes.
void Write(int32_t block, const EchoValues& values) {
  WriteReportLines(EchoUnit(), CachedReportLineFormat(kValueBlocks[block]), values);
}
// RC(first .. last) under G items, 0 beyond n.
void AddReals(EchoValues& values, const RealConstantSet& rc, int32_t first, int32_t last) {
  // Appends exactly last - first + 1 values whatever the set's count, which keeps the later values
  // of the list under their own labels.
  for (int32_t k = first; k <= last; ++k) values.emplace_back(rc.RC(k));
}

// The argument w2 is option word 2 of the owning group: 2 selects the tapered layout, 1 adds block
// V9 to the ordinary one, and other values give the ordinary one alone.
void PrintBeam3D(const RealConstantSet& rc, int32_t w2) {
  if (w2 == 2) {
    EchoValues tapered;
    AddReals(tapered, rc, 1, 10);
    Write(10, tapered);
    // V11 starts with the two end release codes, so these are truncated first and the nine reals
    // RC(13) to RC(21) follow, 11 values for its 11 items.
    EchoValues rest = {rc.Code(11), rc.Code(12)};
    AddReals(rest, rc, 13, 21);
    Write(11, rest);
    return;
  }
  EchoValues section;
  AddReals(section, rc, 1, 5);
  // The codes RC(6) and RC(7) stand under I9 items in V7 and therefore go in as integers after the
  // five reals.
  section.emplace_back(rc.Code(6));
  section.emplace_back(rc.Code(7));
  Write(7, section);
  // V8 is left out for a set that ends with the release codes. Once there is an eighth constant
  // the block is written in full: a set of 10 shows RC(8) to RC(10) and 0 for RC(11) to RC(14).
  if (rc.Count() > 7) {
    EchoValues more;
    AddReals(more, rc, 8, 14);
    Write(8, more);
  }
  // V9 has 13 items, RC(15) to RC(27). The range ends at the set's own count, so missing values
  // are not filled with zeros here.
  if (w2 == 1) Write(9, {rc.Range(15, rc.Count())});
}

void PrintTeePipe(const RealConstantSet& rc) {
  const int32_t n = rc.Count();
  // Six constants describe a branch, so 18 make three branches and 12 make two. Any other count is
  // shown as a single branch, for example 13.
  const int32_t branches = n == 18 ? 3 : n == 12 ? 2 : 1;
  for (int32_t b = 1; b <= branches; ++b) {
    // Offset of the branch's six constants: branch 2 has base 6, so its reals are RC(7) to RC(11)
    // and its material number is RC(12).
    const int32_t base = 6 * (b - 1);
    // The braces make a list with the one value b, the branch number for the I2 item, and not a
    // list of b elements.
    EchoValues values = {b};
    AddReals(values, rc, base + 1, base + 5);
    values.emplace_back(rc.Code(base + 6));
    Write(15, values);
  }
}

// The upper triangle of the symmetric 12 x 12 matrix, one row per write.
void PrintGeneralStiffness(const RealConstantSet& rc) {
  // Writes the heading line alone; the rows follow through V20, whose 12 items hold the longest
  // row.
  Write(19, {});
  int32_t first = 1;
  for (int32_t row = 1; row <= kStiffnessMatrixOrder; ++row) {
    // Rows shrink by one because each starts at its diagonal term: row 1 has 12 values, RC(1) to
    // RC(12), row 2 has 11, RC(13) to RC(23), and row 12 has just RC(78).
    const int32_t length = kStiffnessMatrixOrder + 1 - row;
    EchoValues values;
    AddReals(values, rc, first, first + length - 1);
    Write(20, values);
    // Must follow the write, since first is the position of this row's diagonal term until then.
    first += length;
  }
}

void PrintPlateShell(const RealConstantSet& rc, int32_t w2) {
  Write(24, {rc.RC(1), rc.RC(2)});
  // A set with fewer than three constants reads 0 here and so gets no foundation line, the same as
  // a stored 0.
  if (rc.RC(3) != 0.0f) Write(25, {rc.RC(3)});
  // Prestress and prestrain are RC(5) and RC(6) and depend on option word 2 of the group; RC(4) is
  // not printed by this layout.
  if (w2 == 1) Write(26, {rc.RC(5), rc.RC(6)});
}

// The highest layer L whose values, up to RC(span x L + offset), lie within
// the constants of a set; a negative count gives no layer.
int32_t LayersWithinSet(int32_t count, int32_t span, int32_t offset) {
  // Were the limit 20, a span of 6 and an offset of 2 would allow (20 - 2) / 6 = 3 layers, the
  // last ending at RC(20). The bound is the storage limit, not the set's own count, so layers past
  // that count print zeros.
  return std::clamp(count, 0, (RealConstantStore::kConstantLimit - offset) / span);
}

void PrintLayeredSolid(const RealConstantSet& rc, int32_t layers) {
  Write(28, {rc.Code(1), rc.Code(2)});
  // The layer count comes from the group's option word, not from the set, so it is bounded before
  // it drives the loop.
  layers = LayersWithinSet(layers, 6, 2);
  for (int32_t L = 1; L <= layers; ++L) {
    Write(29, {L});
    // Two flags come first, then six constants per layer: layer 1 has its material in RC(3) and
    // reals in RC(4) to RC(8), layer 2 has RC(9) and RC(10) to RC(14).
    EchoValues values = {rc.Code(6 * L - 3)};
    AddReals(values, rc, 6 * L - 2, 6 * L + 2);
    Write(30, values);
  }
}

void PrintLayeredShell(const RealConstantSet& rc, int32_t kind, int32_t g) {
  Write(31, {rc.RC(1), rc.RC(2)});
  const int32_t count = GroupWord(g, kind == kShell9LKind ? 4 : 3);
  // A nonzero option word 9 selects two constants per layer instead of three; kind 91 is excluded
  // whatever its word 9 holds.
  const bool sandwich = kind != kShell9LKind && GroupWord(g, 9) != 0;
  if (sandwich) {
    const int32_t layers = LayersWithinSet(count, 2, 2);
    for (int32_t L = 1; L <= layers; ++L) {
      Write(29, {L});
      const int32_t at = L == 3 ? 1 : L;  // the third layer repeats the first
      // Layer 1 reads RC(3) and RC(4), layer 2 reads RC(5) and RC(6), and layer 3 reads RC(3) and
      // RC(4) again.
      Write(32, {rc.RC(2 * at + 1), rc.Code(2 * at + 2)});
    }
    return;
  }
  const int32_t layers = LayersWithinSet(count, 3, 2);
  for (int32_t L = 1; L <= layers; ++L) {
    Write(29, {L});
    // Three constants per layer follow the two common ones: layer 1 uses RC(3) to RC(5), layer 2
    // RC(6) to RC(8). The material number in the middle is truncated for its I9 item.
    Write(32, {rc.RC(3 * L), rc.Code(3 * L + 1)});
    Write(33, {rc.RC(3 * L + 2)});
  }
}

void PrintImmersedPipe(const RealConstantSet& rc) {
  Write(34, {rc.RC(1), rc.RC(2), rc.RC(3)});
  EchoValues values = {rc.Code(4)};
  // The thirteen reals RC(5) to RC(17) fill the items of V35 after its release code; a short set
  // shows 0 for the rest.
  AddReals(values, rc, 5, 17);
  Write(35, values);
}

// The values of a set by the layout of its kind.
void PrintSetValues(const RealConstantSet& rc, int32_t kind, int32_t g) {
  const int32_t n = rc.Count();
  switch (kind) {
    case 1:
    case 8:
      Write(1, {rc.RC(1), rc.RC(2)});
      // The initial force and strain appear when option word 6 or 7 of the group is exactly 1;
      // either one is enough.
      if (GroupWord(g, 6) == 1 || GroupWord(g, 7) == 1) Write(2, {rc.RC(3), rc.RC(4)});
      return;
    case 2:
    case 42:
      // The thickness is left out when option word 4 is nonzero, while the material angle is
      // written in both cases.
      if (GroupWord(g, 4) == 0) Write(3, {rc.RC(1)});
      Write(4, {rc.RC(2)});
      return;
    case 3:
    case 5:
      Write(5, {rc.RC(1), rc.RC(2), rc.RC(3), rc.Code(4), rc.Code(5), rc.RC(6)});
      // The temperature difference is shown only for a set of exactly seven constants.
      if (n == 7) Write(6, {rc.RC(7)});
      return;
    case 4:
    case 6: return PrintBeam3D(rc, GroupWord(g, 2));
    case 9: return Write(12, {rc.All()});
    case 11: return Write(13, {rc.All()});
    case 14: return Write(14, {rc.All()});
    case 17: return PrintTeePipe(rc);
    case 18: return Write(16, {rc.All()});
    case 21: return Write(17, {rc.All()});
    case 22: {
      EchoValues values;
      // Fills all 11 items of V18, so a short set still shows the later coefficients, as 0.
      AddReals(values, rc, 1, 11);
      return Write(18, values);
    }
    case 27: return PrintGeneralStiffness(rc);
    case 28: return Write(21, {rc.RC(1)});
    case 29: return Write(22, {rc.All()});
    case 37: return Write(23, {rc.All()});
    case 43:
    case 44:
    case 63:
    case 64: return PrintPlateShell(rc, GroupWord(g, 2));
    case 45:
    case 47:
    case 72:
    case 92:
    case 98: return Write(27, {rc.All()});
    case 46: return PrintLayeredSolid(rc, GroupWord(g, 3));
    case 53:
    case 54:
    case 91:
    case 99: return PrintLayeredShell(rc, kind, g);
    case 59: return PrintImmersedPipe(rc);
    case 90:
    case 94: return Write(24, {rc.RC(1), rc.RC(2)});
    // Shares block V13 with kind 11 but passes the first constant alone, whatever the set's count.
    case 93: return Write(13, {rc.RC(1)});
    // Each kind in kRealKindLines has a case above, so a set that passed the kind-line test does
    // not come here.
    default: return;
  }
}

}  // namespace

void PrintRealConstants() {
  // Without any set there is no section heading either, and the store is left untouched.
  if (gModel.HighestRealConstantSet <= 0) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, "( / / 'Real constant data' / 18( '-' ) )");
  for (int32_t i = 1; i <= gModel.HighestRealConstantSet; ++i) {
    int32_t head[4] = {};
    // Fetches the four leading fields in one read; a zero in either of the first two skips the set
    // without a heading.
    ReadStoreInts(kStoreRLC, i, RealConstantStore::kPresent, 4, head);
    if (head[0] == 0 || head[1] == 0) continue;
    // Keeps the count within the array of RealConstantSet, whatever the record says.
    const int32_t n = std::min(ReadRealConstantCount(i), RealConstantStore::kConstantLimit);
    // Field numbers count from 1 while head counts from 0, hence the - 1.
    const int32_t g = head[RealConstantStore::kOwningGroup - 1];
    WriteReportLines(unit, "( 1X 'Real constant set ' I5 / 1X 'Associated with :' )", {i});
    // A set owned by no group of the model has its heading alone.
    if (g < 1 || g > gModel.HighestGroup) continue;
    const int32_t kind = GroupKind(g);
    const char* line = RealKindLine(kind);
    if (line == nullptr) continue;
    WriteReportText(unit, line);
    // Constructed only after the group and kind are accepted, so skipped sets cost no read of
    // their values. It must outlive PrintSetValues, whose spans point into it.
    const RealConstantSet rc(i, n);
    PrintSetValues(rc, kind, g);
  }
  // Stands after the loop because the sets are read from this store one by one; the skips inside
  // use continue, so they still reach it.
  CloseStoreFile(kStoreRLC, kCloseRewritingHeader);
}

}  // namespace tava
