// The binary interface between the host program, the preprocessing module
// libTAVA64.so and the renumbering library libSEQNX64.so. Every record here is
// shared between separately built programs, so its layout is fixed by byte and
// pinned with static_asserts. Plain C++ (standard layout); no code.
#ifndef TAVA_ABI_H
#define TAVA_ABI_H

#include <cstddef>
#include <cstdint>

extern "C" {

// ---------------------------------------------------------------------------
// Handles. The host's window, device context and thread are small objects that
// the host creates; each begins with a pointer to a table of services. A null
// handle stands for "no such object": every service on it does nothing (a
// message box then answers IdOk).

struct HostWindow;
struct HostDeviceContext;
struct HostThread;

struct HostWindowOps {
  // Shows a modal box and returns the button pressed (IdOk ...).
  int32_t (*MessageBox)(HostWindow* self, const char* text, const char* caption, uint32_t style);
  void (*SetTimer)(HostWindow* self, uint32_t id, uint32_t milliseconds);
  void (*KillTimer)(HostWindow* self, uint32_t id);
  void (*SendMessage)(HostWindow* self, uint32_t message, uint64_t wparam, int64_t lparam);
};
struct HostWindow {
  const HostWindowOps* ops;
};

struct HostDeviceContextOps {
  // Widths in pixels of the character codes first .. last into widths[0 ..].
  void (*GetCharWidths)(HostDeviceContext* self, uint32_t first, uint32_t last, int32_t* widths);
  void (*SetBackColour)(HostDeviceContext* self, uint32_t colorref);
  void (*SetTextColour)(HostDeviceContext* self, uint32_t colorref);
  void (*TextOut)(HostDeviceContext* self, int32_t x, int32_t y, const char* text, int32_t length);
  void (*Release)(HostDeviceContext* self, HostWindow* window);
};
struct HostDeviceContext {
  const HostDeviceContextOps* ops;
};

struct HostThreadOps {
  void (*Suspend)(HostThread* self);
  void (*Resume)(HostThread* self);
  // The thread's identity (pthread_t as an integer), so that the module never
  // suspends the thread it runs on; null: unknown, and the thread is not held.
  uint64_t (*ThreadId)(HostThread* self);
};
struct HostThread {
  const HostThreadOps* ops;
};

// Message-box styles and answers (the numeric values of the host's platform).
enum : uint32_t {
  kBoxOk = 0x0,
  kBoxOkCancel = 0x1,
  kBoxYesNo = 0x4,
  kBoxRetryCancel = 0x5,
  kBoxIconHand = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconExclamation = 0x30,
  kBoxTaskModal = 0x2000,
};
enum : int32_t {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};
// The notice sent to the host's window after the grid was drawn.
enum : uint32_t { kGridChangedMessage = 0x301 };

// ---------------------------------------------------------------------------
// HostContext: owned by the host, kept by the module for the whole run.

struct HostContext {
  HostWindow* Window;                 // 0
  uint8_t reserved8[8];               // 8
  HostThread* HostThreadHandle;       // 16
  uint8_t reserved24[72];             // 24
  int64_t StartTime;                  // 96: whole seconds of the run start
  int16_t* CellTextColours;           // 104
  int16_t* CellBackColours;           // 112
  int16_t* CellX;                     // 120: Rows x Columns + 1 entries
  char* CellChars;                    // 128
  int16_t RowFirstChanged[25];        // 136
  int16_t RowLastChanged[25];         // 186
  int32_t Batch;                      // 236
  int32_t Columns;                    // 240
  int32_t Rows;                       // 244
  HostDeviceContext* DeviceContext;   // 248
  int32_t LineHeight;                 // 256
  uint16_t CharWidth;                 // 260
  uint8_t reserved262[2];             // 262
  int16_t CurrentTextColour;          // 264
  int16_t CurrentBackColour;          // 266
  uint8_t reserved268[1016];          // 268
  char Caption[80];                   // 1284
  int32_t RunKind;                    // 1364
  uint8_t reserved1368[16];           // 1368
  int32_t* MessageStart;              // 1384
  int32_t* MessageEnd;                // 1392
  char* MessageText;                  // 1400
  uint8_t reserved1408[8];            // 1408
  char PathStem[256];                 // 1416
  int32_t PathStemLength;             // 1672
  uint8_t reserved1676[4];            // 1676
  char* ScrollBackText;               // 1680
  int32_t* ScrollBackLengths;         // 1688
  int32_t ScrollBackCount;            // 1696
  uint8_t reserved1700[4];            // 1700
};

static_assert(offsetof(HostContext, Window) == 0);
static_assert(offsetof(HostContext, HostThreadHandle) == 16);
static_assert(offsetof(HostContext, StartTime) == 96);
static_assert(offsetof(HostContext, CellTextColours) == 104);
static_assert(offsetof(HostContext, CellBackColours) == 112);
static_assert(offsetof(HostContext, CellX) == 120);
static_assert(offsetof(HostContext, CellChars) == 128);
static_assert(offsetof(HostContext, RowFirstChanged) == 136);
static_assert(offsetof(HostContext, RowLastChanged) == 186);
static_assert(offsetof(HostContext, Batch) == 236);
static_assert(offsetof(HostContext, Columns) == 240);
static_assert(offsetof(HostContext, Rows) == 244);
static_assert(offsetof(HostContext, DeviceContext) == 248);
static_assert(offsetof(HostContext, LineHeight) == 256);
static_assert(offsetof(HostContext, CharWidth) == 260);
static_assert(offsetof(HostContext, CurrentTextColour) == 264);
static_assert(offsetof(HostContext, CurrentBackColour) == 266);
static_assert(offsetof(HostContext, Caption) == 1284);
static_assert(offsetof(HostContext, RunKind) == 1364);
static_assert(offsetof(HostContext, MessageStart) == 1384);
static_assert(offsetof(HostContext, MessageEnd) == 1392);
static_assert(offsetof(HostContext, MessageText) == 1400);
static_assert(offsetof(HostContext, PathStem) == 1416);
static_assert(offsetof(HostContext, PathStemLength) == 1672);
static_assert(offsetof(HostContext, ScrollBackText) == 1680);
static_assert(offsetof(HostContext, ScrollBackLengths) == 1688);
static_assert(offsetof(HostContext, ScrollBackCount) == 1696);
static_assert(sizeof(HostContext) == 1704);

// ---------------------------------------------------------------------------
// ModelBlock: ninety 8-byte slots of counts (64-bit, the low 32 bits used) and
// pointers, carrying the model between the host, the module and the
// renumbering library. An array slot points at element 1 of a 1-based array;
// the element type of each array is given beside its slot number.

struct ModelBlock {
  int64_t Slots[90];
};
static_assert(sizeof(ModelBlock) == 720);

enum ModelBlockSlot : int {
  kSlotNodeCount = 0,                // count
  kSlotHighestNode = 1,              // count
  kSlotNodeExists = 2,               // uint8_t[HighestNode]
  kSlotNodeX = 3,                    // double[HighestNode]
  kSlotNodeY = 4,                    // double[HighestNode]
  kSlotNodeZ = 5,                    // double[HighestNode]
  kSlotNodeCountCopy = 9,            // count (read, not used further)
  kSlotHighestNodeCopy = 10,         // count (read, not used further)
  kSlotGroupCount = 15,              // count
  kSlotHighestGroup = 16,            // count
  kSlotGroupElementTypes = 17,       // int32_t[HighestGroup]
  kSlotLargestElementNodes = 18,     // count (read, not used further)
  kSlotDofPerNode = 19,              // count
  kSlotSmallestDofPerNode = 20,      // count (read, not used further)
  kSlotAllTetra10 = 21,              // flag (read, not used further)
  kSlotGroupRecords = 22,            // int32_t[9 x HighestGroup]
  kSlotReferenceSystem = 25,         // count
  kSlotFourDofMode = 26,             // flag
  kSlotMarkedNodesOn = 27,           // flag
  kSlotMarkedNodeFlags = 28,         // int32_t[HighestNode]
  kSlotMarkedNodeCount = 29,         // count (read only when slot 28 is set)
  kSlotRealConstantSetCount = 30,    // count
  kSlotHighestRealConstantSet = 31,  // count
  kSlotRealConstantStart = 32,       // int32_t[HighestRealConstantSet + 1]
  kSlotRealConstantValues = 33,      // float[...]
  kSlotElementCount = 45,            // count
  kSlotHighestElement = 46,          // count
  kSlotElementGroupTypes = 47,       // int32_t[HighestGroup] (replaces slot 17's)
  kSlotElementNodes = 48,            // int32_t[ElementNodeStart(HighestElement + 1) - 1]
  kSlotElementNodeStart = 49,        // int32_t[HighestElement + 1]
  kSlotElementClasses = 50,          // uint8_t[HighestElement]
  kSlotElementMaterialSets = 51,     // uint16_t[HighestElement]
  kSlotElementRealConstantSets = 52, // uint16_t[HighestElement]
  kSlotElementSystems = 53,          // uint16_t[HighestElement]
  kSlotElementGroups = 54,           // int32_t[HighestElement]
  kSlotElementFlags = 55,            // int8_t[HighestElement] (may be null)
  kSlotMinElementNodes = 56,         // count
  kSlotMaterialValueCount = 60,      // count
  kSlotHighestMaterial = 61,         // count
  kSlotMaterialNumbers = 62,         // int32_t[HighestMaterial]
  kSlotMaterialProperties = 63,      // float[4 x HighestMaterial]
  kSlotRestraintCount = 75,          // count
  kSlotHighestRestrainedNode = 76,   // count
  kSlotRestraintRecords = 77,        // int32_t[3 x RestraintCount]
  kSlotRestraintValues = 78,         // float[DofPerNode x RestraintCount]
  kSlotRestraintSystemsUsed = 79,    // flag
  kSlotIgnorePrescribedValues = 80,  // flag
  kSlotRestraintToleranceExponent = 81,  // count n: tolerance 10^-(1-n)
  kSlotHostSystemCount = 82,         // count
  kSlotHostSystemValues = 83,        // float[10 x (HostSystemCount + 1)], counted from 0
  kSlotNodeGroupsOn = 84,            // flag
  kSlotNodeGroupCount = 85,          // count
  kSlotNodeGroupLeads = 86,          // int64_t[NodeGroupCount] (node in the low 4 bytes)
  kSlotNodeGroupMembers = 87,        // int32_t[10 x NodeGroupCount]
};

// RenumberRequest: the second argument of the renumbering library's entry.
struct RenumberRequest {
  int32_t SuppressDrawing;   // 0
  int32_t reserved4;         // 4
  int32_t* NodeOrder;        // 8: NodeSlotCount entries, element 1 first
  ModelBlock* Block;         // 16
};
static_assert(offsetof(RenumberRequest, NodeOrder) == 8);
static_assert(offsetof(RenumberRequest, Block) == 16);

// ---------------------------------------------------------------------------
// RunArguments: the second argument of the module's entry.

struct RunArguments {
  int32_t SuppressDrawing;   // 0
  int32_t reserved4;         // 4
  ModelBlock* HostModel;     // 8
};
static_assert(offsetof(RunArguments, SuppressDrawing) == 0);
static_assert(offsetof(RunArguments, HostModel) == 8);

// The entry of both libraries.
typedef int32_t (*ModuleEntry)(HostContext* context, void* arguments, int32_t flag);

}  // extern "C"

#endif  // TAVA_ABI_H
