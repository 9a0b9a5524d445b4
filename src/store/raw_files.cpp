// The raw file slots: numbered slots 1 .. 2000 of open platform files, each
// with the path it was opened with. The record store, the bulk writers and
// the raw work files transfer bytes through them at 64-bit offsets.
// Store layer: calls the platform seam; a failed write stops through store.h.
#include <cstring>
#include <string>

#include "host/host.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "store/store.h"

namespace tava {
namespace {

struct RawSlot {
  platform::FileHandle handle = platform::kNoFile;
  std::string path;
};
RawSlot g_slots[kRawSlotLimit + 1];
int32_t g_slot_count = 0;  // highest slot number handed out so far

bool ValidSlot(int32_t slot) {
  return slot >= 1 && slot <= kRawSlotLimit && g_slots[slot].handle != platform::kNoFile;
}

// Slot numbers never coincide with the unit numbers 40 .. 48 of the module's
// own files, so that a unit variable that holds a slot can always be told
// from one that holds its unit number.
bool UnitNumber(int32_t s) { return s >= kAuxiliaryUnit && s <= kItpUnit; }

int32_t GetFreeRawSlot() {
  for (int32_t s = 1; s <= g_slot_count; ++s)
    if (!UnitNumber(s) && g_slots[s].handle == platform::kNoFile) return s;
  while (g_slot_count < kRawSlotLimit) {
    ++g_slot_count;
    if (!UnitNumber(g_slot_count)) return g_slot_count;
  }
  return 0;
}

void OpenIntoSlot(const char* path, bool create, int32_t& slot, int32_t& error) {
  error = 1;
  int32_t reuse = FindRawSlot(path);
  if (reuse != 0) {
    platform::CloseFile(g_slots[reuse].handle);
    g_slots[reuse].handle = platform::kNoFile;
    g_slots[reuse].path.clear();
    if (create) platform::DeleteFile(path);
  }
  platform::FileHandle h = create ? platform::CreateFileReplacing(path) : platform::OpenExistingFile(path);
  if (h == platform::kNoFile) {
    slot = 0;
    RefuseNonRegularFile(path);
    return;
  }
  int32_t s = reuse != 0 ? reuse : GetFreeRawSlot();
  if (s == 0) {  // every slot in use
    platform::CloseFile(h);
    slot = 0;
    return;
  }
  g_slots[s].handle = h;
  g_slots[s].path = path;
  slot = s;
  error = 0;
}

}  // namespace

void CreateRawFile(const char* path, int32_t& slot, int32_t& error) { OpenIntoSlot(path, true, slot, error); }
void OpenRawFile(const char* path, int32_t& slot, int32_t& error) { OpenIntoSlot(path, false, slot, error); }

int32_t FindRawSlot(const char* path) {
  for (int32_t s = 1; s <= g_slot_count; ++s)
    if (g_slots[s].handle != platform::kNoFile && g_slots[s].path == path) return s;
  return 0;
}

int64_t ReadRawBytesCounted(int32_t slot, void* buffer, int64_t offset, int64_t length) {
  if (length <= 0) return 0;
  int64_t got = ValidSlot(slot) ? platform::ReadFileAt(g_slots[slot].handle, buffer, length, offset) : 0;
  if (got < length) std::memset(static_cast<char*>(buffer) + got, 0, static_cast<size_t>(length - got));
  return got;
}

void ReadRawBytes(int32_t slot, void* buffer, int64_t offset, int64_t length) {
  ReadRawBytesCounted(slot, buffer, offset, length);
}

void WriteRawBytes(int32_t slot, const void* buffer, int64_t offset, int64_t length) {
  if (!ValidSlot(slot) || length <= 0) return;
  if (!platform::WriteFileAt(g_slots[slot].handle, buffer, length, offset)) {
    std::string path = g_slots[slot].path;
    StopOnFileFailure(path.c_str());
  }
}

int64_t RawFileSize(int32_t slot) { return ValidSlot(slot) ? platform::FileSize(g_slots[slot].handle) : -1; }

void CloseRawFile(int32_t slot) {
  if (slot < 1 || slot > kRawSlotLimit) return;
  if (g_slots[slot].handle != platform::kNoFile) platform::CloseFile(g_slots[slot].handle);
  g_slots[slot].handle = platform::kNoFile;
  g_slots[slot].path.clear();
}

void RefuseNonRegularFile(const char* path) {
  if (!platform::IsNonRegularFile(path)) return;
  StopWithText(std::string(path) +
               " is not a regular file (a named pipe, a device or a folder); a pass reads and writes only regular files");
}

const char* RawSlotPath(int32_t slot) {
  if (slot < 1 || slot > kRawSlotLimit) return "";
  return g_slots[slot].path.c_str();
}

void DeleteFileIfExists(const char* path) {
  // A file that a slot holds open stays (its writer would lose its data).
  if (FindRawSlot(path) != 0) return;
  // Only a file that opens for reading and writing goes: a write-protected
  // one stays, so that the create that follows stops naming it instead of
  // replacing it.
  platform::FileHandle file = platform::OpenExistingFile(path);
  if (file == platform::kNoFile) return;
  platform::CloseFile(file);
  platform::DeleteFile(path);
}

}  // namespace tava
