// The element-group echo "Element group data": every group in use with the
// line of its element kind and its option words, each with its admissible
// values; it also sums the option words that ask for nonlinear behaviour and
// counts the GAP groups (EchoState), and says whether the echo is off.
// Report layer: reads the run state and .MAS, writes through the formatter.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "report/echo_support.h"
#include "report/report.h"
#include "run/run_options.h"

namespace tava {

// Echoes the element groups and, before any printing, derives two totals from them: the sum of the
// option words that ask for nonlinear behaviour and the number of gap groups. PrintElementGroups
// looks up each group's kind in a table whose row names the option blocks to write, the words that
// fill them and the tail that closes the group. The totals must come first, since the material
// tail tests the sum taken over the whole model. GroupWord returns 0 for a group or word that is
// out of range or not stored, so a 0 can also mean an absent word.
int32_t GroupWord(int32_t g, int32_t w) {
  if (g < 1 || g > gModel.HighestGroup || w < 1 || w > 9) return 0;
  if (gModel.GroupRecords.rows() < 9 || gModel.GroupRecords.columns() < g) return 0;
  return gModel.GroupRecords(w, g);
}

namespace {

// The option blocks B1 .. B24: each one write of the group's option words.
constexpr const char* kGroupBlocks[] = {
    "",
    // B1
    "( 2X 'Type of 2-D element  = . . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Plane Stress'"
    " / 4X 'EQ. 1 ; Axisymmetric' / 4X 'EQ. 2 ; Plane Strain'"
    " / 4X 'EQ. 3 ; Axisymmetric with asymmetric load' )",
    // B2
    "( 2X 'Stress calculation flag =  . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Stress printout in global directions'"
    " / 4X 'EQ. 1 ; Stress printout in local directions' )",
    // B3
    "( 2X 'Type of beam element = . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Symmetric beam element' / 4X 'EQ. 1 ; Unsymmetric beam element'"
    " / 4X 'EQ. 2 ; Symmetric tapered beam element' )",
    // B4
    "( 2X 'Type of TPIPE element  = . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Tee element'"
    " / 4X 'EQ. 1 ; Knee element' / 4X 'EQ. 2 ; Straight pipe element' )",
    // B5
    "( 2X 'Type of spring = . . . . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Axial and transverse spring' / 4X 'EQ. 1 ; Rotational spring'"
    " / 4X 'EQ. 2 ; Axial, rotational and transverse spring'"
    " / 2X 'Number of nodes for the element  = . . . . . . . ' I4 )",
    // B6
    "( 2X 'Element nodal d.o.f.  = . . . . . .  . . . . . . ' I4"
    " / 4X 'EQ. 1 ; Translation along global X axis' / 4X 'EQ. 2 ; Translation along global Y axis'"
    " / 4X 'EQ. 3 ; Translation along global Z axis' / 4X 'EQ. 4 ; Rotation along global X axis'"
    " / 4X 'EQ. 5 ; Rotation along global Y axis' / 4X 'EQ. 6 ; Rotation along global Z axis'"
    " / 4X 'EQ. 7 ; Translation and rotation about X axis'"
    " / 4X 'EQ. 8 ; Translation and rotation about Y axis'"
    " / 4X 'EQ. 9 ; Translation and rotation about Z axis' )",
    // B7
    "( 2X 'Behavior of spring  = . . . . . .  . . . . . . . ' I4 / 4X 'EQ. 0 ; Linear spring'"
    " / 4X 'EQ. 1 ; Nonlinear spring' / 2X 'Large displacement option  = . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Coordinates are not updated' / 4X 'EQ. 1 ; Coordinates are updated' )",
    // B8
    "( 2X 'Option for updating surface coords = . . . . . . ' I4"
    " / 2X 'Used with node to surface (line) contact, only] '"
    " / 4X 'EQ. 0 ; Surfaces(Lines) are fixed (can not move)'"
    " / 4X 'EQ. 1 ; Surfaces(Lines) may displace'"
    " / 2X 'Option for existance of friction = . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; No friction is considered ' / 4X 'EQ. 1 ; Friction exists for some elements '"
    " / 4X 'EQ. 2 ; Friction exists but the structure slides' )",
    // B9
    "( 2X 'Type of friction = . . . . . . . . . . . . . . . ' I4"
    " / 2X '[not used with node to surface(line) contact] '"
    " / 4X 'EQ. 0 ; Friction acts in the xy-plane' / 4X 'EQ. 1 ; Friction acts outside xy-plane' )",
    // B10
    "( 2X 'Option defining type of gap =  . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Regular node to node gap' / 4X 'EQ. 1 ; node to line contact (2d analysis)'"
    " / 4X 'EQ. 2 ; node to surface contact (3d analysis)'"
    " / 4X 'Number of nodes per line (2 or 3)/surface(4 to 9)=' I4 )",
    // B11
    "( 2X 'Type of integration =  . . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Reduced integration'"
    " / 4X 'EQ. 1 ; QM6 incompatible element' / 4X 'EQ. 2 ; Full integration'"
    " / 2X 'Type of 2-D element =  . . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Plane Stress'"
    " / 4X 'EQ. 1 ; Axisymmetric' / 4X 'EQ. 2 ; Plane Strain'"
    " / 4X 'EQ. 3 ; Axisymmetric with asymmetric load' )",
    // B12
    "( 2X 'Type of Shell element= . . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; QUAD 2  element'"
    " / 4X 'EQ. 1 ; QUAD 4  element' / 4X 'EQ. 2 ; QUAD    element' )",
    // B13
    "( 2X 'Type of element =  . . . . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Solid element'"
    " / 4X 'EQ. 1 ; 8-node incompressible fluid element'"
    " / 2X 'Type of integration =  . . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Reduced integration'"
    " / 4X 'EQ. 1 ; Hybrid 8 node element' / 4X 'EQ. 2 ; Full integration' )",
    // B14
    "( 2X 'Type of integration =  . . . . . . . . . . . . . ' I4 / 4X 'EQ. 1 ; Hybrid element'"
    " / 4X 'EQ. 2 ; Full integration' )",
    // B15
    "( 2X 'Number of layers = . . . . . . . . . . . . . . . ' I4 )",
    // B16
    "( 2X 'Layer number for stress printout = . . . . . . . ' I4 / 4X 'EQ. 0 ; Layer number 1'"
    " / 4X 'EQ. N ; Layer number N' )",
    // B17
    "( 2X 'Isotropic sandwich plate option =  . . . . . . . ' I4 / 4X 'EQ. 0 ; Layered input'"
    " / 4X 'EQ. 1 ; Sandwich input' )",
    // B18
    "( 2X 'Type of element option = . . . . . . . . . . . . ' I4 / 4X 'EQ. 0 ; Pipe option'"
    " / 4X 'EQ. 1 ; Cable option' / 4X 'EQ. 2 ; Pipe with twist-tension option'"
    " / 2X 'Type of load vector =  . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Consistent load vector' / 4X 'EQ. 2 ; Reduced load vector' )",
    // B19
    "( 2X 'Using 9 or 8 nodes per element = . . . . . . . . ' I4 / 4X 'EQ. 0 ; Using 9 nodes'"
    " / 4X 'EQ. 1 ; Using 8 nodes' / 2X 'Integration method = . . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 ; Using GAMA-PHI method' / 4X 'EQ. 1 ; Using reduced integration' )",
    // B20
    "( 2X 'Wave theory option = . . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 : Small amplitude wave theory modified by depth-decay' / 4X '        function'"
    " / 4X 'EQ. 1 : Small amplitude wave theory without modification' )",
    // B21
    "( 2X 'Large displacement option =  . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 : Small displacement formulation' / 4X 'EQ. 1 : Large displacement formulation'"
    " / 4X '        (Updated Lagrangian formulation)' )",
    // B22
    "( 2X 'Element printout option =  . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 : Basic element printout'"
    " / 4X 'EQ. 1 : Additional hydrodynamic integration point printout' )",
    // B23
    "( 2X 'Material type option = . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 : Linear elastic material model'"
    " / 4X 'EQ. 1 : von-Mises elasto-plastic model (Isotropic hardening)'"
    " / 4X 'EQ. 2 : von-Mises elasto-plastic model (Kinematic hardening)'"
    " / 4X 'EQ. 3 : Mooney-Rivlin hyperelastic model' / 4X 'EQ. 4 : Nonlinear elastic model '"
    " / 4X 'EQ. 5 : Drucker-Prager elasto-plastic model '"
    " / 2X 'Large displacement option =  . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 : Small displacement formulation' / 4X 'EQ. 1 : Large displacement formulation'"
    " / 4X '        (Updated Lagrangian formulation)' / 4X 'EQ. 2 : Large displacement formulation'"
    " / 4X '        (Total Lagrangian formulation)' )",
    // B24
    "( 'Material creep option   = . . . . . . . . . . . . . ' I4"
    " / 4X 'EQ. 0 : Do not consider creep effects ' / 4X 'EQ. 1 : Include creep effects'"
    " / 4X '        (Currently not used with plasticity)' )",
};


// Blocks that the code picks by name. Each value is an index into kGroupBlocks, whose empty first
// entry makes B1 index 1, so inserting a block in the middle of that array would shift these
// values and the numbers in the kind rows.
enum : int8_t {
  // Zero is also what an unfilled BlockUse holds, which is how the unused places of a row are
  // recognised.
  kNoBlock = 0,
  kMaterialModelBlock = 23,
  kCreepBlock = 24,
  kWaveTheoryBlock = 20,
  kLargeDisplacementBlock = 21,
  kElementPrintoutBlock = 22,
};

// When a block of a kind row is written: always, or by option word 3.
enum class BlockWhen : uint8_t { kAlways, kWord3Is1, kWord3Positive, kWord3Is3 };

// What follows the blocks of a kind.
enum class GroupTail : uint8_t { kNone, kMaterial, kMaterialWithoutCreep, kImmersedPipe, kBuoy };

// One entry of a kind row: which block to write, which option words supply its numbers, and the
// condition on word 3. A default entry means no block.
struct BlockUse {
  int8_t Block = kNoBlock;
  // The words go out in this order and must match the I4 fields of the block: {2, 3} for B5 prints
  // the spring type from word 2 and then the node count from word 3. A second value of 0 means the
  // block takes one number.
  int8_t Words[2] = {0, 0};  // option words filling the block (0: none)
  BlockWhen When = BlockWhen::kAlways;
};

// Describes how one element kind is echoed: its name line, its blocks in printing order, and the
// tail that comes after them.
struct GroupKindRow {
  int32_t Kind;
  const char* Text;
  // Rows list only the blocks they need; the remaining places are value-initialised to kNoBlock
  // and skipped. A kind with more than five blocks needs a larger array.
  std::array<BlockUse, 5> Blocks;
  GroupTail Tail;
};

// Entry for a block with one number. The third argument tells the overloads apart: a BlockWhen
// selects this one, while a plain integer selects the two-word form, since a scoped enumeration
// does not convert to or from an integer implicitly.
constexpr BlockUse Use(int8_t block, int8_t word, BlockWhen when = BlockWhen::kAlways) {
  return BlockUse{block, {word, 0}, when};
}
// Entry for a block with two numbers. It takes no condition, so When keeps its default and the
// block is written for every group of the kind.
constexpr BlockUse Use(int8_t block, int8_t word1, int8_t word2) { return BlockUse{block, {word1, word2}}; }

// Short name for the usual tail, to keep the table rows narrow.
constexpr GroupTail kTail = GroupTail::kMaterial;

// The kind rows of the group echo (their own texts; the real-constant echo
// names some kinds otherwise).
constexpr GroupKindRow kGroupKindRows[] = {
    {1, "TRUSS2D  Two dimensional Truss / Spar elements", {}, kTail},
    {2, "TRIANG   Three to nine node triangular elements", {Use(1, 4), Use(2, 5)}, kTail},
    {3, "BEAM2D   Two dimensional Elastic Beam elements", {}, kTail},
    {4, "BEAM3D   Three dimensional Elastic Beam elements", {Use(3, 2)}, kTail},
    {5, "BEAM2DL  Two dimensional Lagrangian Beam elements", {}, kTail},
    {6, "BEAM3DL  Three dimensional Lagrangian Beam elements", {}, kTail},
    {8, "TRUSS3D  Three dimensional Truss / Spar elements", {}, kTail},
    {9, "PIPE     Elastic  Straight pipe elements", {}, kTail},
    {11, "SHELLAX  Axisymmetric Shell elements", {}, kTail},
    {14, "BOUND    Boundary elements", {}, kTail},
    {17, "TPIPE    Three dimensional elastic T-pipe elements", {Use(4, 2)}, kTail},
    {18, "SPRING   Spring elements", {Use(5, 2, 3), Use(6, 4, BlockWhen::kWord3Is1), Use(7, 6, 7)}, GroupTail::kNone},
    {21, "MASS     General Mass elements", {}, kTail},
    {22, "BUOY     Immersed Buoy elements", {}, GroupTail::kBuoy},
    {27, "GENSTIF  General stiffness elements", {}, kTail},
    {28, "RBAR     Rigid Bar elements", {}, kTail},
    {29, "ELBOW    Elastic  curved pipe (Elbow) elements", {}, kTail},
    {37, "GAP      Gap-Friction elements (Nonlinear Module)",
     {Use(8, 2, 3), Use(9, 4, BlockWhen::kWord3Positive), Use(10, 5, 6)}, GroupTail::kNone},
    {42, "PLANE2D  Two dimensional 4 to 8 node plane elements", {Use(11, 3, 4)}, kTail},
    {43, "SHELL3T  Three node thick shell elements", {}, kTail},
    {44, "SHELL4T  Four node thick shell elements", {Use(12, 2)}, kTail},
    {45, "SOLID    Three dimensional solid (8-20 Node) elements", {Use(13, 2, 3)}, kTail},
    {46, "SOLIDL   Composite 8-node solid elements", {Use(14, 2), Use(15, 3), Use(2, 4), Use(16, 5)}, kTail},
    {47, "SOLIDPZ  3D Piezoelectric solid (8-20 Node", {Use(2, 4)}, kTail},
    {53, "SHELL3L  Multi layer Shell/Plate (3 Node) elements",
     {Use(15, 3), Use(16, 5), Use(17, 9, BlockWhen::kWord3Is3)}, GroupTail::kMaterialWithoutCreep},
    {54, "SHELL4L  Multi layer Shell/Plate (4 Node) elements",
     {Use(12, 2), Use(15, 3), Use(16, 5), Use(17, 9, BlockWhen::kWord3Is3)}, GroupTail::kMaterialWithoutCreep},
    {59, "IMPIPE   Immersed Pipe/Cable elements", {Use(18, 2, 3)}, GroupTail::kImmersedPipe},
    {61, "SHELLAXL Two node composite axisymmetric shell elements", {Use(15, 3), Use(17, 9, BlockWhen::kWord3Is3)},
     GroupTail::kNone},
    {62, "SHELL4C  Four node thick shell with 1 integration' point", {}, kTail},
    {63, "SHELL3   Three node  thin  shell elements", {}, kTail},
    {64, "SHELL4   Four  node  thin  shell elements", {Use(12, 2)}, kTail},
    {72, "TETRA4R  Four noded tetrahedral elements with' rotation", {Use(2, 5)}, kTail},
    {90, "SHELL6T  Six node triangular thick Shell/Plate elements", {}, kTail},
    {91, "SHELL9L  Composite 9/8-node shell elements", {Use(19, 2, 3), Use(15, 4), Use(2, 6), Use(16, 9)}, kTail},
    {92, "TETRA10  Ten noded tetrahedral solid elements", {Use(2, 5)}, kTail},
    {93, "SHELL9   9/8-node shell elements", {Use(19, 2, 3), Use(2, 5)}, kTail},
    {94, "SHELL6   Six node triangular Shell/Plate (6 Node) elements", {}, kTail},
    {98, "TETRA4   Four noded tetrahedral solid elements", {Use(2, 5)}, kTail},
    {99, "SHELL6L  Multi layer Shell (6 Node) elements", {Use(15, 3), Use(16, 5)}, kTail},
};

// Kinds that CountGroupOptions treats apart; they must equal the Kind values of the GAP, SHELL3L
// and SHELL4L rows.
constexpr int32_t kGapKind = 37, kShell3LKind = 53, kShell4LKind = 54;

// Linear search, because kind numbers have gaps and cannot serve as indices. The result points
// into the constant table, so it stays valid; null means that the kind has no row.
const GroupKindRow* FindGroupKindRow(int32_t kind) {
  for (const GroupKindRow& row : kGroupKindRows)
    if (row.Kind == kind) return &row;
  return nullptr;
}

// Tests the condition of a block against option word 3 of the group. What word 3 means depends on
// the kind: for SPRING it is the node count, so B6 appears for one-node springs, while for SHELL4L
// it is the number of layers, so the sandwich block B17 appears for three layers.
bool BlockApplies(BlockWhen when, int32_t word3) {
  switch (when) {
    case BlockWhen::kWord3Is1: return word3 == 1;
    case BlockWhen::kWord3Positive: return word3 > 0;
    case BlockWhen::kWord3Is3: return word3 == 3;
    // Covers kAlways, for which word 3 plays no part.
    default: return true;
  }
}

// One option block with option words of group g.
void WriteGroupBlock(int32_t block, int32_t g, int32_t word1, int32_t word2 = 0) {
  EchoValues values;
  values.emplace_back(GroupWord(g, word1));
  // Word numbers start at 1, so 0 can stand for no second word. The test is on the word's number,
  // not its content: a second word that holds 0 is still printed.
  if (word2 != 0) values.emplace_back(GroupWord(g, word2));
  WriteReportLines(EchoUnit(), CachedReportLineFormat(kGroupBlocks[block]), values);
}

// Writes the blocks that follow a kind's own ones. The material tails depend on the model's
// nonlinear sum, the pipe and buoy tails on the dynamic option.
void WriteGroupTail(GroupTail tail, int32_t g, int32_t dynamicOption) {
  switch (tail) {
    case GroupTail::kMaterial:
    case GroupTail::kMaterialWithoutCreep:
      // The sum covers all groups in use, not just g. One group with a nonzero material option
      // therefore brings out the material block for linear groups too, where it shows their zeros.
      if (gEcho.NonlinearOptionSum == 0) return;
      WriteGroupBlock(kMaterialModelBlock, g, 6, 7);
      // The creep block reads word 9. SHELL3L and SHELL4L use that word for the sandwich option in
      // B17, so their tail stops after the material block.
      if (tail == GroupTail::kMaterial) WriteGroupBlock(kCreepBlock, g, 9);
      return;
    case GroupTail::kImmersedPipe:
      if (dynamicOption == 1) WriteGroupBlock(kWaveTheoryBlock, g, 5);
      // Written for every immersed pipe group; only the wave theory and printout blocks around it
      // require a dynamic option of 1.
      WriteGroupBlock(kLargeDisplacementBlock, g, 7);
      if (dynamicOption == 1) WriteGroupBlock(kElementPrintoutBlock, g, 9);
      return;
    case GroupTail::kBuoy:
      if (dynamicOption == 1) WriteGroupBlock(kWaveTheoryBlock, g, 5);
      return;
    // kNone: the blocks of the row were the whole echo of this group.
    default: return;
  }
}

// NonlinearOptionSum and GapGroupCount from the groups in use, whether the
// echo is written or not.
void CountGroupOptions() {
  // Summed in 64 bits because each group can add up to three 32-bit words, which could overflow
  // the 32-bit result.
  int64_t sum = 0;
  int32_t gaps = 0;
  for (int32_t g = 1; g <= gModel.HighestGroup; ++g) {
    const int32_t kind = GroupKind(g);
    // Kind 0 marks a group number that is not in use, so its words must not enter the sum.
    if (kind == 0) continue;
    // The cast widens the first word before the addition, so the addition itself is done in 64
    // bits. A group with words 6, 7 and 9 equal to 1, 2 and 1 adds 4 in total.
    sum += static_cast<int64_t>(GroupWord(g, 6)) + GroupWord(g, 7);
    // For these two shell kinds word 9 is the sandwich option, which says nothing about creep, so
    // it is left out of the sum.
    if (kind != kShell3LKind && kind != kShell4LKind) sum += GroupWord(g, 9);
    if (kind == kGapKind) ++gaps;
  }
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  // Clamping keeps a large sum nonzero and its sign intact: 3000000000 becomes 2147483647 instead
  // of wrapping to a negative number.
  gEcho.NonlinearOptionSum = static_cast<int32_t>(std::clamp(sum, kLow, kHigh));
  gEcho.GapGroupCount = gaps;
}

}  // namespace

// Returns 1 when groups exist but their echo is switched off, and 0 both after a written echo and
// when the model has no groups.
int32_t PrintElementGroups() {
  // Cleared before the first return, so a model without groups does not keep the totals of an
  // earlier call.
  gEcho.NonlinearOptionSum = 0;
  gEcho.GapGroupCount = 0;
  if (gModel.HighestGroup <= 0) return 0;
  CountGroupOptions();
  // Tested only after the counting, so the totals in gEcho are current even when nothing is
  // printed. From adaptive pass 1 onwards the groups are not echoed again.
  if (gPass.PrintLoadVectors == 0 || gPass.AdaptivePass >= 1) return 1;

  const int32_t unit = EchoUnit();
  const int32_t dynamicOption = ReadMasInt(kDynamicOption);
  WriteReportLines(unit, "( / / 'Element group data' / 18( '-' ) )");
  for (int32_t g = 1; g <= gModel.HighestGroup; ++g) {
    const int32_t kind = GroupKind(g);
    if (kind == 0) continue;
    WriteReportLines(unit, "( 1X 'Element group number=' I5 / 1X 'Element name:' )", {g});
    const GroupKindRow* row = FindGroupKindRow(kind);
    // A kind without a row gets its group number and the name heading, but no name, blocks or
    // tail.
    if (row == nullptr) continue;
    WriteReportText(unit, row->Text);
    // Read once per group, since every conditional block of a row tests the same word.
    const int32_t word3 = GroupWord(g, 3);
    for (const BlockUse& use : row->Blocks) {
      // Skips this entry only, so a block whose condition fails does not hold back those after it:
      // a SPRING group with word 3 equal to 2 omits B6 but still writes B7.
      if (use.Block == kNoBlock || !BlockApplies(use.When, word3)) continue;
      WriteGroupBlock(use.Block, g, use.Words[0], use.Words[1]);
    }
    // Comes after the row's own blocks, so material and creep options close the group's echo.
    WriteGroupTail(row->Tail, g, dynamicOption);
  }
  return 0;
}

}  // namespace tava
