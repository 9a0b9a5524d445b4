// The platform seam: the only layer of the module that calls the operating
// system (POSIX files, the clock, the process, dlopen) or the host's window,
// device context and thread objects. Everything above reaches them through the
// routines declared here. Tests replace the file services, the clock and the
// command line through the setters at the end to inject failures.
#ifndef TAVA_PLATFORM_PLATFORM_H
#define TAVA_PLATFORM_PLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

#include "tava/abi.h"

namespace tava::platform {

// ---------------------------------------------------------------- raw files
// A raw file is a POSIX descriptor; kNoFile marks "none". Offsets are 64-bit.
// Only regular files open; FileExists is true only for a regular file.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// Opens an existing file for reading and writing; kNoFile when it does not open.
FileHandle OpenExistingFile(const char* path);
// Opens an existing file for reading only.
FileHandle OpenFileForReading(const char* path);
// Creates a file for reading and writing, replacing any file of that name.
FileHandle CreateFileReplacing(const char* path);
// Opens for reading and writing, creating the file when it does not exist
// (an existing file keeps its contents).
FileHandle OpenOrCreateFile(const char* path);
// Reads up to length bytes at offset; returns the number read (0 on error).
int64_t ReadFileAt(FileHandle file, void* buffer, int64_t length, int64_t offset);
// Writes length bytes at offset; false when the write fails or is short.
bool WriteFileAt(FileHandle file, const void* buffer, int64_t length, int64_t offset);
// Size of the open file in bytes (-1 on error).
int64_t FileSize(FileHandle file);
// Cuts or extends the open file to length bytes.
bool TruncateFile(FileHandle file, int64_t length);
void CloseFile(FileHandle file);
bool DeleteFile(const char* path);
bool FileExists(const char* path);
// Whether path names something other than a regular file (a named pipe, a
// device, a folder): the opens above refuse such a file without blocking.
bool IsNonRegularFile(const char* path);

// A read-only view of a whole open file, shared with the file's page cache so
// that whatever is written to the file later shows in it. Only the POSIX layer
// maps: while other file services are in place MapFileForReading gives null
// and the caller reads through ReadFileAt. The view outlives the handle; a
// part of it beyond a later end of the file must not be touched.
struct FileIdentity {
  uint64_t Device = 0, Inode = 0;
  int64_t Size = -1;
  bool operator==(const FileIdentity&) const = default;
};
// The device, inode and length of the open file; false when unknown.
bool IdentifyFile(FileHandle file, FileIdentity& identity);
const void* MapFileForReading(FileHandle file, int64_t length);
void UnmapFile(const void* view, int64_t length);

// The file services as a table, so that a test can put a failing layer in
// their place. SetFileServices(nullptr) restores the POSIX layer.
struct FileServices {
  FileHandle (*OpenExisting)(const char* path);
  FileHandle (*OpenForReading)(const char* path);
  FileHandle (*CreateReplacing)(const char* path);
  FileHandle (*OpenOrCreate)(const char* path);
  int64_t (*ReadAt)(FileHandle file, void* buffer, int64_t length, int64_t offset);
  bool (*WriteAt)(FileHandle file, const void* buffer, int64_t length, int64_t offset);
  int64_t (*Size)(FileHandle file);
  bool (*Truncate)(FileHandle file, int64_t length);
  void (*Close)(FileHandle file);
  bool (*Delete)(const char* path);
  bool (*Exists)(const char* path);
};
const FileServices& PosixFileServices();
void SetFileServices(const FileServices* services);

// ------------------------------------------------- host window and threads
// Null handles do nothing; a box on a null window answers kIdOk.
int32_t ShowHostMessageBox(HostWindow* window, const char* text, const char* caption, uint32_t style);
void SetHostTimer(HostWindow* window, uint32_t id, uint32_t milliseconds);
void KillHostTimer(HostWindow* window, uint32_t id);
void SendHostMessage(HostWindow* window, uint32_t message, uint64_t wparam, int64_t lparam);
void GetCharWidths(HostDeviceContext* dc, uint32_t first, uint32_t last, int32_t* widths);
void SetBackColour(HostDeviceContext* dc, uint32_t colorref);
void SetTextColour(HostDeviceContext* dc, uint32_t colorref);
void DrawText(HostDeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t length);
void ReleaseDeviceContext(HostDeviceContext* dc, HostWindow* window);
// Whether the handle names a thread other than the calling one (false when
// the host does not say which thread it is).
bool IsOtherThread(HostThread* thread);
void SuspendHostThread(HostThread* thread);
void ResumeHostThread(HostThread* thread);

// -------------------------------------------------------------------- clock
struct LocalDateTime {
  int year, month, day, hour, minute, second;
};
// Wall time in whole seconds since the epoch (the epoch of StartTime).
int64_t WallSeconds();
LocalDateTime LocalNow();
// Tests fix the clock; nullptr restores the machine's clock.
void SetClockForTests(int64_t (*wall_seconds)(), LocalDateTime (*local_now)());

// ------------------------------------------------------------- command line
// The host process's arguments, element 0 the program itself.
const std::vector<std::string>& HostArguments();
// Tests set the arguments; an empty optional list restores the process's own.
void SetHostArgumentsForTests(const std::vector<std::string>* arguments);

// ------------------------------------------------------------------ process
// Ends the host process (exit handlers run). Never returns.
[[noreturn]] void EndProcess(int status);

// ---------------------------------------------------------------- libraries
// The folder (with a trailing '/') that holds the module's own shared object.
std::string ModuleFolder();
// Loads a library by absolute path from the module's own folder; nullptr when
// the file is missing or does not load. The name must be a plain file name.
void* LoadSiblingLibrary(const char* file_name);
void* FindLibrarySymbol(void* library, const char* name);
// Tests make LoadSiblingLibrary look in another folder (with a trailing '/');
// nullptr restores the module's own folder.
void SetModuleFolderForTests(const char* folder);
void UnloadLibrary(void* library);

}  // namespace tava::platform

#endif  // TAVA_PLATFORM_PLATFORM_H
