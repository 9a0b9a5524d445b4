// Units, file naming and the problem path: locating the problem (command line
// or X.BAT), SetExtension, the report, .IDA, .LDT and .FRC units, the raw work
// files, the probe of the problem's store files, the store set-up and the
// equation-vector writer. Store layer: calls the platform seam, the raw slots,
// the record store (store.h) and, for its stops, the host bridge.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "host/host.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "store/store.h"
#include "store/unit_writer.h"

namespace tava {
namespace {

constexpr int32_t kPathLimit = 251;      // longest problem path that still takes an extension
constexpr size_t kFlushSize = 64 * 1024;  // a sequential unit's buffer
// The report's buffer: handed to the unit's writer thread when full.
constexpr size_t kReportBufferSize = 1024 * 1024;
constexpr int64_t kLargestRecord = INT32_MAX;

constexpr char kProbedExtensions[19][5] = {".MAS", ".NOD", ".RLC", ".MAT", ".ILC", ".DSP", ".PSR",
                                           ".BML", ".SUB", ".INI", ".ITC", ".ICT", ".DVA", ".ONC",
                                           ".OEC", ".DYN", ".WMT", ".JB2", ".MSH"};
constexpr char kStoreExtensions[kStoreFileCount][5] = {".MAS", ".NOD", ".RLC", ".MAT", ".ILC", ".DSP",
                                                       ".BML", ".SUB", ".INI", ".ITC", ".ICT", ".DVA",
                                                       ".ONC", ".OEC", ".DYN", ".WMT", ".JB2", ".MSH"};

// A sequential file of one unit: text lines (the report) or framed records.
struct SequentialUnit {
  platform::FileHandle handle = platform::kNoFile;
  std::string path;
  int64_t offset = 0;  // where the buffer goes in the file
  std::string buffer;
  std::string record;  // the record being built by BeginUnitRecord .. EndUnitRecord
  bool building = false;
};
SequentialUnit g_report, g_ida, g_ldt, g_auxiliary;

int32_t g_auxiliary_open = 0;

// The sequential unit of a unit number, with its open flag; null for others.
SequentialUnit* SequentialOf(int32_t unit, int32_t** flag) {
  if (unit == kReportUnit) return *flag = &gUnits.ReportOpen, &g_report;
  if (unit == kIdaUnit) return *flag = &gUnits.IdaOpen, &g_ida;
  if (unit == kLdtUnit) return *flag = &gUnits.LdtOpen, &g_ldt;
  if (unit == kAuxiliaryUnit) return *flag = &g_auxiliary_open, &g_auxiliary;
  return nullptr;
}

// The problem's file name (ProblemPath from ProblemNameStart to ProblemPathLength).
std::string ProblemName() {
  const int32_t from = gUnits.ProblemNameStart - 1;
  const int32_t to = gUnits.ProblemPathLength;
  if (from < 0 || to <= from) return {};
  return std::string(gUnits.ProblemPath + from, static_cast<size_t>(to - from));
}

[[noreturn]] void StopOnUnitOpenFailure() { StopWithFileName(ProblemName().c_str()); }

// The report's writer thread (never destroyed: a process may end with the
// report open).
UnitWriter& ReportWriter() {
  static UnitWriter* writer = new UnitWriter;
  return *writer;
}

// A failed or short write stops the run after the unit is given up (its
// writer thread done, the file closed, the unit cleared), so that the stop
// does not write it again.
[[noreturn]] void GiveUpUnit(SequentialUnit& u) {
  std::string path = u.path;
  if (&u == &g_report) ReportWriter().Finish();
  platform::CloseFile(u.handle);
  u = SequentialUnit{};
  StopOnFileFailure(path.c_str());
}

// Writes the unit's buffer out: at once, or, for the report outside its
// close, through its writer thread (a failure there shows at the next
// hand-over or at the close).
void FlushUnit(SequentialUnit& u, bool closing = false) {
  if (u.buffer.empty()) return;
  const int64_t length = static_cast<int64_t>(u.buffer.size());
  if (&u == &g_report && !closing) {
    if (!ReportWriter().Hand(u.handle, u.buffer, u.offset)) GiveUpUnit(u);
    if (u.buffer.capacity() < kReportBufferSize + kFlushSize) u.buffer.reserve(kReportBufferSize + kFlushSize);
  } else {
    if (!platform::WriteFileAt(u.handle, u.buffer.data(), length, u.offset)) GiveUpUnit(u);
    u.buffer.clear();
  }
  u.offset += length;
}

// Everything written to the unit reaches its file: the writes of the
// report's thread done, then the rest of the buffer.
void FinishUnit(SequentialUnit& u) {
  if (&u == &g_report && !ReportWriter().Finish()) GiveUpUnit(u);
  FlushUnit(u, /*closing=*/true);
}

size_t FlushSizeOf(const SequentialUnit& u) { return &u == &g_report ? kReportBufferSize : kFlushSize; }

void Append(SequentialUnit& u, const void* data, int64_t length) {
  u.buffer.append(static_cast<const char*>(data), static_cast<size_t>(length));
  if (u.buffer.size() >= FlushSizeOf(u)) FlushUnit(u);
}

void CloseSequential(SequentialUnit& u, int32_t& flag) {
  flag = 0;
  if (u.handle == platform::kNoFile) return;
  FinishUnit(u);
  platform::CloseFile(u.handle);
  u = SequentialUnit{};
}

// Opens ProblemPath (as named now) on a sequential unit: new, or kept and
// positioned at its end.
void OpenSequential(SequentialUnit& u, int32_t& flag, bool keepExisting) {
  if (u.handle != platform::kNoFile) CloseSequential(u, flag);
  const char* path = gUnits.ProblemPath;
  RefuseNonRegularFile(path);
  const bool keep = keepExisting && platform::FileExists(path);
  // A large old report is cut by the writer thread, before its first write,
  // while the pass goes on: the cut waits for the old pages to leave.
  platform::FileHandle old = platform::kNoFile;
  if (&u == &g_report && !keep && platform::FileExists(path)) {
    old = platform::OpenExistingFile(path);
    if (old != platform::kNoFile && platform::FileSize(old) < static_cast<int64_t>(kReportBufferSize)) {
      platform::CloseFile(old);
      old = platform::kNoFile;
    }
  }
  if (old != platform::kNoFile) ReportWriter().HandTruncation(old);
  u.handle = old != platform::kNoFile ? old
             : keep                  ? platform::OpenExistingFile(path)
                                     : platform::CreateFileReplacing(path);
  if (u.handle == platform::kNoFile) StopOnUnitOpenFailure();
  u.path = path;
  u.offset = keep ? std::max<int64_t>(platform::FileSize(u.handle), 0) : 0;
  flag = 1;
}

// The open sequential unit for a write; a write to a unit that is not open
// stops the run rather than create a stray file.
SequentialUnit& UnitForWrite(int32_t unit, bool text) {
  int32_t* flag = nullptr;
  SequentialUnit* u = SequentialOf(unit, &flag);
  const bool isText = unit == kReportUnit;
  if (u == nullptr || *flag == 0 || u->handle == platform::kNoFile || isText != text) {
    StopWithText("write to unit " + std::to_string(unit) + ", which is not open as a " +
                 (text ? "report" : "sequential record") + " file");
  }
  return *u;
}

void WriteFramed(SequentialUnit& u, const void* data, int64_t length) {
  if (length < 0 || length > kLargestRecord - 8) StopWithText("record of " + std::to_string(length) +
                                                              " bytes for " + u.path + " is too long");
  const int32_t frame = static_cast<int32_t>(length);
  Append(u, &frame, 4);
  if (length > 0) Append(u, data, length);
  Append(u, &frame, 4);
}

// The records of .FRC, gathered before they reach the file: bytes that
// continue the gathered ones join them, and the buffer goes out in one write
// when it is full, when a write lands elsewhere, and before the unit closes.
// A byte buffer of fixed capacity whose contents are not cleared when it
// grows (its users write every byte they add).
struct GatherBuffer {
  std::unique_ptr<char[]> store;
  size_t used = 0, capacity = 0;
  bool empty() const { return used == 0; }
  size_t size() const { return used; }
  const char* data() const { return store.get(); }
  void clear() { used = 0; }
  // Room for n more bytes (within the capacity the caller has checked).
  char* Grow(size_t n, size_t least) {
    if (capacity < least) {
      std::unique_ptr<char[]> bigger(new char[least]);
      if (used > 0) std::memcpy(bigger.get(), store.get(), used);
      store = std::move(bigger);
      capacity = least;
    }
    char* at = store.get() + used;
    used += n;
    return at;
  }
};

struct GatheredWrites {
  GatherBuffer bytes;
  int64_t offset = 0;    // where bytes go in the file
  bool writing = false;  // a failed write stops the run; the stop's close then drops the rest
};
GatheredWrites g_frc_gathered;
// 131 072 end-force records (a reserved room may make it larger).
constexpr size_t kGatherSize = size_t{52} << 17;

void WriteGatheredFrcBytes() {
  GatheredWrites& g = g_frc_gathered;
  if (g.bytes.empty()) return;
  if (g.writing || gUnits.FrcOpen == 0) {
    g.bytes.clear();
    return;
  }
  g.writing = true;
  WriteRawBytes(gUnits.FrcUnit, g.bytes.data(), g.offset, static_cast<int64_t>(g.bytes.size()));
  g.writing = false;
  g.offset += static_cast<int64_t>(g.bytes.size());
  g.bytes.clear();
}

// Closes a raw work file held by a unit variable and points the variable back
// at its unit number, which no raw slot ever takes.
void CloseRawUnit(int32_t& unitVariable, int32_t& flag, int32_t unitNumber) {
  if (&flag == &gUnits.FrcOpen) WriteGatheredFrcBytes();
  if (flag != 0) CloseRawFile(unitVariable);
  flag = 0;
  unitVariable = unitNumber;
}

// Creates or opens ProblemPath into a unit variable; a failure leaves it 0
// and stops the run.
void OpenRawUnit(int32_t& unitVariable, int32_t& flag, bool create) {
  int32_t slot = 0, error = 0;
  if (create) {
    DeleteFileIfExists(gUnits.ProblemPath);
    CreateRawFile(gUnits.ProblemPath, slot, error);
  } else {
    OpenRawFile(gUnits.ProblemPath, slot, error);
  }
  if (error != 0) {
    unitVariable = 0;
    flag = 0;
    StopOnFileFailure(gUnits.ProblemPath);
  }
  unitVariable = slot;
  flag = 1;
}

bool BlankArgument(const std::string& text) {
  return text.find_first_not_of(" \t\r") == std::string::npos;
}

constexpr char kBatchFile[] = "X.BAT";

// The first line of X.BAT (its CR dropped); false when X.BAT does not open.
// A NUL ends the line: the path must name the same file as text and as bytes.
bool ReadBatchFileLine(std::string& line) {
  platform::FileHandle file = platform::OpenFileForReading(kBatchFile);
  if (file == platform::kNoFile) return false;
  char buffer[4096];
  const int64_t n = platform::ReadFileAt(file, buffer, sizeof(buffer), 0);
  platform::CloseFile(file);
  line.assign(buffer, static_cast<size_t>(std::max<int64_t>(n, 0)));
  line = line.substr(0, line.find_first_of(std::string("\n\0", 2)));
  std::replace(line.begin(), line.end(), '\r', ' ');
  return true;
}

// Shows one of the locating messages (ask 2) and ends the run.
[[noreturn]] void StopLocating(int32_t message) {
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(message, nullptr, 0, length, text);
  int32_t answer = 0;
  AskUser(text, kBoxTypeError, answer);
  EndRunAndExit();
}

void LocateProblem() {
  const auto& arguments = platform::HostArguments();
  std::string path;
  if (arguments.size() >= 3) {
    // An argument that is given but blank names no .MAS; X.BAT is read only
    // when there is no argument at all.
    path = arguments[2];
    if (BlankArgument(path)) StopLocating(kMasterFileMissingMessage);
  } else {
    RefuseNonRegularFile(kBatchFile);
    if (!platform::FileExists(kBatchFile)) StopLocating(kBatchFileMissingMessage);
    if (!ReadBatchFileLine(path)) StopWithFileName(kBatchFile);
    if (BlankArgument(path)) StopLocating(kBatchFileMissingMessage);
  }
  const int32_t length = FindTrimmedLength(path.c_str(), static_cast<int32_t>(path.size()));
  // A path that leaves no room for an extension is refused, never cut.
  if (length > kPathLimit) {
    const std::string text = "The problem path has " + std::to_string(length) + " characters; at most " +
                             std::to_string(kPathLimit) + " leave room for the extension of its files";
    int32_t answer = 0;
    AskUser(text.c_str(), kBoxTypeError, answer);
    EndRunAndExit();
  }
  std::memset(gUnits.ProblemPath, 0, sizeof(gUnits.ProblemPath));
  std::memcpy(gUnits.ProblemPath, path.data(), static_cast<size_t>(length));
  gUnits.ProblemPathLength = length;
  gUnits.ProblemNameStart = 1;
  // The file name follows the last backslash or colon, or the last '/', the
  // folder separator of this platform.
  for (int32_t i = length; i >= 1; --i) {
    const char c = gUnits.ProblemPath[i - 1];
    if (c == '\\' || c == ':' || c == '/') {
      gUnits.ProblemNameStart = i + 1;
      break;
    }
  }
  SetExtension(".MAS");
  RefuseNonRegularFile(gUnits.ProblemPath);
  if (!platform::FileExists(gUnits.ProblemPath)) StopLocating(kMasterFileMissingMessage);
}

bool IsFrcUnit(int32_t unit) {
  return unit == kFrcUnit || (gUnits.FrcOpen != 0 && unit == gUnits.FrcUnit);
}

}  // namespace

int32_t OpenUnit(int32_t unit) {
  if (unit == 0) {
    LocateProblem();
    return 0;
  }
  if (unit == kIdaUnit || unit == kLdtUnit) {
    int32_t* flag = nullptr;
    SequentialUnit* u = SequentialOf(unit, &flag);
    if (*flag != 0) return 0;
    SetExtension(unit == kIdaUnit ? ".IDA" : ".LDT");
    OpenSequential(*u, *flag, false);
    return 0;
  }
  if (IsFrcUnit(unit)) {
    if (gUnits.FrcOpen != 0) return 0;
    g_frc_gathered.bytes.clear();
    SetExtension(".FRC");
    OpenRawUnit(gUnits.FrcUnit, gUnits.FrcOpen, true);
    return 0;
  }
  if (gUnits.ReportOpen != 0) return 0;
  SetExtension(".OUT");
  const bool append = gPass.AppendReport != 0 || gPass.RestartRun != 0 || gStart.AnalysisType == 3;
  OpenSequential(g_report, gUnits.ReportOpen, append);
  return 0;
}

void OpenNewSequentialUnit(int32_t unit) {
  int32_t* flag = nullptr;
  SequentialUnit* u = SequentialOf(unit, &flag);
  if (u == nullptr || unit != kAuxiliaryUnit) return;
  OpenSequential(*u, *flag, false);
}

void CloseUnit(int32_t unit) {
  int32_t* flag = nullptr;
  if (unit == 0) {
    CloseRawUnit(gUnits.LdsUnit, gUnits.LdsOpen, kLdsUnit);
    CloseSequential(g_report, gUnits.ReportOpen);
    CloseSequential(g_ida, gUnits.IdaOpen);
    CloseSequential(g_ldt, gUnits.LdtOpen);
    CloseRawUnit(gUnits.FrcUnit, gUnits.FrcOpen, kFrcUnit);
    CloseRawUnit(gUnits.IrfUnit, gUnits.IrfOpen, kIrfUnit);
    CloseNodeGraphFile();
    for (int32_t* slot : {&gUnits.FaceConstraintSlot, &gUnits.ModeListSlot, &gUnits.ModeNodeSlot,
                          &gUnits.ModeConstraintSlot}) {
      if (*slot != 0) CloseRawFile(*slot);
      *slot = 0;
    }
    CloseAllStoreFiles();
    return;
  }
  if (SequentialUnit* u = SequentialOf(unit, &flag)) {
    CloseSequential(*u, *flag);
  } else if (IsFrcUnit(unit)) {
    CloseRawUnit(gUnits.FrcUnit, gUnits.FrcOpen, kFrcUnit);
  }
}

void* ReserveGatheredUnitBytes(int32_t unit, int64_t offset, int64_t length) {
  if (!IsFrcUnit(unit) || gUnits.FrcOpen == 0 || length <= 0) return nullptr;
  GatheredWrites& g = g_frc_gathered;
  // A room larger than the gather makes it grow to hold it: the records of
  // a batch of formed elements wait whole for the next batch's forming.
  const size_t limit = std::max({kGatherSize, g.bytes.capacity, static_cast<size_t>(length)});
  const bool continues = !g.bytes.empty() && offset == g.offset + static_cast<int64_t>(g.bytes.size());
  if (!continues || g.bytes.size() + static_cast<size_t>(length) > limit) {
    WriteGatheredFrcBytes();
    g.offset = offset;
  }
  return g.bytes.Grow(static_cast<size_t>(length), limit);
}

void WriteGatheredUnitBytes(int32_t unit, const void* data, int64_t offset, int64_t length) {
  if (!IsFrcUnit(unit) || gUnits.FrcOpen == 0 || length <= 0) return;
  if (static_cast<size_t>(length) > kGatherSize) {
    WriteGatheredFrcBytes();
    WriteRawBytes(gUnits.FrcUnit, data, offset, length);
    return;
  }
  std::memcpy(ReserveGatheredUnitBytes(unit, offset, length), data, static_cast<size_t>(length));
}

void FlushGatheredUnitBytes(int32_t unit) {
  if (IsFrcUnit(unit) && gUnits.FrcOpen != 0) WriteGatheredFrcBytes();
}

void SetExtension(const char* ext) {
  char* at = gUnits.ProblemPath + gUnits.ProblemPathLength;
  int32_t n = 0;
  while (n < 4 && ext[n] != '\0') {
    at[n] = ext[n];
    ++n;
  }
  while (n > 0 && at[n - 1] == ' ') --n;  // ".L3 " names X.L3
  std::memset(at + n, 0, static_cast<size_t>(5 - n));
}

bool ProblemFileWithExtensionExists(const char* ext) {
  SetExtension(ext);
  return platform::FileExists(gUnits.ProblemPath);
}

void OpenRawWorkFile(const char* ext, int32_t keep) {
  if (std::strcmp(ext, ".LDS") == 0) {
    SetExtension(ext);
    const bool reopen = keep != 0 && platform::FileExists(gUnits.ProblemPath);
    OpenRawUnit(gUnits.LdsUnit, gUnits.LdsOpen, !reopen);
  } else if (std::strcmp(ext, ".IRF") == 0) {
    SetExtension(ext);
    OpenRawUnit(gUnits.IrfUnit, gUnits.IrfOpen, true);
  } else if (std::strcmp(ext, ".ITP") == 0) {
    SetExtension(ext);
    OpenRawUnit(gUnits.ItpUnit, gUnits.ItpOpen, true);
  } else if (std::strcmp(ext, ".GP1") == 0) {
    SetExtension(ext);
    OpenRawUnit(gUnits.NodeGraphSlot, gUnits.NodeGraphOpen, true);
  }
}

void CloseNodeGraphFile() { CloseRawUnit(gUnits.NodeGraphSlot, gUnits.NodeGraphOpen, 0); }

void ProbeProblemFiles() {
  for (int32_t k = 1; k <= 19; ++k) {
    if (k == kExistsPSR) continue;
    gUnits.ProblemFileExists[k] = ProblemFileWithExtensionExists(kProbedExtensions[k - 1]) ? 1 : 0;
  }
  SetExtension(".FRC");
  if (platform::FileExists(gUnits.ProblemPath)) platform::DeleteFile(gUnits.ProblemPath);
  gUnits.FrcOpen = 0;
}

void InitStoreFiles() {
  for (int32_t k = 1; k <= kStoreFileCount; ++k) gUnits.StoreFileNumbers[k] = k;
  PresetStoreFile(kStoreDYN, 500, 32);
  InitRecordStore(gUnits.ProblemPath, gUnits.ProblemPathLength, kStoreExtensions, kStoreFileCount);
  CheckRunOptionsStore();
}

int32_t FindTrimmedLength(const char* text, int32_t n) {
  for (int32_t i = n; i >= 1; --i) {
    const char c = text[i - 1];
    if (c != ' ' && c != '\t' && c != '\0') return i;
  }
  return 1;
}

void WriteEquationVector(const double* values, int32_t n, int32_t q, int32_t slot) {
  if (n <= 0 || q < 1) return;
  Array1<float> v;
  v.Allocate(n, "equation vector");
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  const int64_t dof = std::min<int64_t>(gModel.DofPerNode, numbers.rows());
  const int64_t nodes = std::min<int64_t>(gModel.HighestNode, numbers.columns());
  const int64_t base = gStart.RestrainedIdBase;
  for (int64_t j = 1; j <= nodes; ++j) {
    for (int64_t d = 1; d <= dof; ++d) {
      const int64_t e = std::abs(static_cast<int64_t>(numbers(d, j)));
      if (e >= 1 && e <= base && e <= n)
        v(e) = v(e) + static_cast<float>(values[(j - 1) * gModel.DofPerNode + (d - 1)]);
    }
  }
  WriteRawBytes(slot, v.data(), static_cast<int64_t>(q - 1) * n * 4, static_cast<int64_t>(n) * 4);
}

void WriteUnitRecord(int32_t unit, const void* data, int64_t length) {
  WriteFramed(UnitForWrite(unit, false), data, length);
}

void BeginUnitRecord(int32_t unit) {
  SequentialUnit& u = UnitForWrite(unit, false);
  u.record.clear();
  u.building = true;
}

void AddToUnitRecord(int32_t unit, const void* data, int64_t length) {
  SequentialUnit& u = UnitForWrite(unit, false);
  if (!u.building) StopWithText("record data for unit " + std::to_string(unit) + " outside a record");
  if (length > 0) u.record.append(static_cast<const char*>(data), static_cast<size_t>(length));
}

void EndUnitRecord(int32_t unit) {
  SequentialUnit& u = UnitForWrite(unit, false);
  if (!u.building) return;
  u.building = false;
  std::string record;
  record.swap(u.record);
  WriteFramed(u, record.data(), static_cast<int64_t>(record.size()));
}

void WriteUnitLine(int32_t unit, const char* text, int64_t length) {
  SequentialUnit& u = UnitForWrite(unit, true);
  if (length < 0) length = static_cast<int64_t>(std::strlen(text));
  if (length > 0) u.buffer.append(text, static_cast<size_t>(length));
  u.buffer.append("\r\n", 2);
  if (u.buffer.size() >= FlushSizeOf(u)) FlushUnit(u);
}

void WriteUnitText(int32_t unit, const char* text, int64_t length) {
  SequentialUnit& u = UnitForWrite(unit, true);
  const size_t limit = FlushSizeOf(u);
  while (length > 0) {
    const size_t room = limit > u.buffer.size() ? limit - u.buffer.size() : 0;
    const size_t n = std::min(static_cast<size_t>(length), room);
    u.buffer.append(text, n);
    text += n;
    length -= static_cast<int64_t>(n);
    if (u.buffer.size() >= limit) FlushUnit(u);
  }
}

bool TryWriteUnitText(int32_t unit, std::string& text) {
  int32_t* flag = nullptr;
  SequentialUnit* u = SequentialOf(unit, &flag);
  if (u != &g_report || *flag == 0 || u->handle == platform::kNoFile || ReportWriter().Failed()) return false;
  if (text.size() < kFlushSize) {
    u->buffer.append(text);
    text.clear();
    if (u->buffer.size() < kReportBufferSize) return true;
  }
  // The buffer goes first, then the text itself, taken over.
  for (std::string* bytes : {&u->buffer, &text}) {
    const int64_t length = static_cast<int64_t>(bytes->size());
    if (length == 0) continue;
    if (!ReportWriter().Hand(u->handle, *bytes, u->offset)) return false;
    u->offset += length;
  }
  if (u->buffer.capacity() < kReportBufferSize + kFlushSize) u->buffer.reserve(kReportBufferSize + kFlushSize);
  return true;
}

void WriteUnitText(int32_t unit, std::string& text) {
  if (TryWriteUnitText(unit, text)) return;
  SequentialUnit& u = UnitForWrite(unit, true);
  if (&u == &g_report && ReportWriter().Failed()) GiveUpUnit(u);
  WriteUnitText(unit, text.data(), static_cast<int64_t>(text.size()));
  text.clear();
}

}  // namespace tava
