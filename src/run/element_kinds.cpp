// Element kinds: the constant tables of nodes per element, degrees of freedom
// per node and element class for the codes 0 .. 99, their names, and the
// refusal of kinds that nonlinear passes cannot take. Run-control layer; calls
// only the run state and the host bridge's messages.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "run/run.h"

namespace tava {
namespace {

struct ElementKindRow {
  int32_t Code;
  const char* Name;
  int32_t Nodes;
  int32_t DofPerNode;
  int32_t Class;
};

// Codes without a row have all three entries 0 and no name.
constexpr ElementKindRow kElementKindRows[] = {
    {1, "TRUSS2D", 2, 2, 2},   {2, "TRIANG", 6, 2, 24},    {3, "BEAM2D", 3, 6, 1},    {4, "BEAM3D", 3, 6, 1},
    {5, "BEAM2DL", 4, 6, 0},   {6, "BEAM3DL", 8, 6, 0},    {8, "TRUSS3D", 2, 3, 2},   {9, "PIPE", 2, 6, 3},
    {11, "SHELLAX", 2, 6, 17}, {14, "BOUND", 3, 6, 5},     {15, "", 4, 3, 0},         {16, "", 8, 3, 0},
    {17, "TPIPE", 4, 6, 19},   {18, "SPRING", 2, 6, 18},   {19, "GENSTF", 0, 0, 0},   {21, "MASS", 1, 0, 11},
    {22, "BUOY", 1, 6, 0},     {24, "", 4, 3, 0},          {25, "", 8, 3, 0},         {27, "GENSTIF", 2, 6, 20},
    {28, "RBAR", 2, 6, 31},    {29, "ELBOW", 3, 6, 4},     {31, "", 2, 3, 0},         {34, "", 2, 3, 0},
    {35, "", 2, 3, 0},         {36, "", 2, 3, 0},          {37, "GAP", 3, 0, 37},     {42, "PLANE2D", 8, 2, 8},
    {43, "SHELL3T", 3, 6, 7},  {44, "SHELL4T", 4, 6, 12},  {45, "SOLID", 20, 3, 6},   {46, "SOLIDL", 8, 3, 32},
    {47, "SOLIDPZ", 20, 4, 35}, {53, "SHELL3L", 3, 6, 10}, {54, "SHELL4L", 4, 6, 13}, {59, "IMPIPE", 2, 6, 0},
    {61, "SHELLAXL", 2, 6, 0}, {62, "SHELL4C", 4, 0, 0},   {63, "SHELL3", 3, 6, 9},   {64, "SHELL4", 4, 6, 14},
    {72, "TETRA4R", 4, 6, 33}, {90, "SHELL6T", 6, 6, 34},  {91, "SHELL9L", 9, 6, 30}, {92, "TETRA10", 10, 3, 22},
    {93, "SHELL9", 9, 6, 29},  {94, "SHELL6", 6, 6, 34},   {97, "", 2, 3, 38},        {98, "TETRA4", 4, 3, 21},
    {99, "SHELL6L", 0, 0, 0},
};

struct ElementKindTables {
  std::array<int32_t, kElementKindCount> NodesPerElementTable{};
  std::array<int32_t, kElementKindCount> DofPerNodeTable{};
  std::array<int32_t, kElementKindCount> ElementClassTable{};
  std::array<const char*, kElementKindCount> Names{};
};

constexpr ElementKindTables BuildElementKindTables() {
  ElementKindTables t{};
  for (auto& n : t.Names) n = "";
  for (const auto& row : kElementKindRows) {
    t.NodesPerElementTable[row.Code] = row.Nodes;
    t.DofPerNodeTable[row.Code] = row.DofPerNode;
    t.ElementClassTable[row.Code] = row.Class;
    t.Names[row.Code] = row.Name;
  }
  return t;
}

constexpr ElementKindTables kElementKinds = BuildElementKindTables();

// The one table that changes while the module stays loaded (types 2 and 42).
std::array<int32_t, kElementKindCount> DofPerNodeTable = kElementKinds.DofPerNodeTable;

bool IsKindCode(int32_t kind) { return kind >= 0 && kind < kElementKindCount; }

// Kinds that a nonlinear pass refuses, in no particular order.
constexpr int32_t kNonlinearRefusedKinds[] = {9, 11, 14, 17, 19, 28, 29, 46, 61, 91, 93};

bool IsRefusedByNonlinearPasses(int32_t kind) {
  for (int32_t k : kNonlinearRefusedKinds)
    if (k == kind) return true;
  return false;
}

}  // namespace

int32_t NodesPerElement(int32_t kind) { return IsKindCode(kind) ? kElementKinds.NodesPerElementTable[kind] : 0; }
int32_t DofPerNodeOfKind(int32_t kind) { return IsKindCode(kind) ? DofPerNodeTable[kind] : 0; }
int32_t ElementClassOfKind(int32_t kind) { return IsKindCode(kind) ? kElementKinds.ElementClassTable[kind] : 0; }
const char* ElementKindName(int32_t kind) { return IsKindCode(kind) ? kElementKinds.Names[kind] : ""; }

void SetKindDofPerNode(int32_t kind, int32_t dof) {
  if (kind == 2 || kind == 42) DofPerNodeTable[kind] = dof;
}

void CheckNonlinearElementTypes() {
  if (gStart.AnalysisType != 4) return;
  for (int32_t g = 1; g <= gModel.HighestGroup; ++g) {
    const int32_t kind = gModel.GroupRecords(1, g);
    if (!IsRefusedByNonlinearPasses(kind)) continue;
    // The name blank-padded, or cut, to seven characters (SHELLAXL reads SHELLAX).
    char name[8] = "       ";
    const char* full = ElementKindName(kind);
    std::memcpy(name, full, std::min<size_t>(std::strlen(full), 7));
    std::vector<float> arguments = MessageStringArgument(name, 7);
    char text[kMessageBufferSize];
    int32_t length = 0;
    FormatCatalogueMessage(kNonlinearElementTypeMessage, arguments.data(), static_cast<int32_t>(arguments.size()),
                           length, text);
    int32_t answer = 0;
    AskUser(text, kBoxTypeError, answer);
    TerminateRun(1);
    return;
  }
}

}  // namespace tava
