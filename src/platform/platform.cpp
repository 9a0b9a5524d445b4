// The platform seam over POSIX and over the host's service tables: raw files,
// the host's window, device context and thread, the clock, the command line,
// the process end and library loading. Nothing else in the module calls the
// operating system.
#include "platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace tava::platform {
namespace {

// Every open is non-blocking, so that a named pipe or a device in place of a
// problem file cannot hold the pass in open(); anything but a regular file is
// closed again and reported as not opened (IsNonRegularFile tells why).
FileHandle OpenRegular(const char* path, int flags, mode_t mode = 0) {
  // O_CLOEXEC keeps the descriptor from being inherited by a program that this process starts.
  int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) return kNoFile;
  struct stat st;
  // The check is made on the open descriptor and not on the path, so it concerns the very file
  // that was opened even if the name has changed hands since.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  // Non-blocking mode was needed only for the open itself. If the flags cannot be read, the handle
  // is still returned as it is.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}
// Asks for both reading and writing, so a file the process may only read is not opened by this
// routine.
FileHandle PosixOpenExisting(const char* path) { return OpenRegular(path, O_RDWR); }
FileHandle PosixOpenForReading(const char* path) { return OpenRegular(path, O_RDONLY); }
FileHandle PosixCreateReplacing(const char* path) {
  // A file of that name that is not a regular file is refused before O_TRUNC could touch it.
  if (IsNonRegularFile(path)) return kNoFile;
  // The mode applies only when the file is created, and the process's umask may reduce it further.
  return OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
}
FileHandle PosixOpenOrCreate(const char* path) {
  if (IsNonRegularFile(path)) return kNoFile;
  return OpenRegular(path, O_RDWR | O_CREAT, 0644);
}
// Returns the number of bytes read, which is short at the end of the file and after an error
// alike. Asking for 100 bytes at offset 950 of a 1000-byte file gives 50. The file position is
// neither used nor moved.
int64_t PosixReadAt(FileHandle file, void* buffer, int64_t length, int64_t offset) {
  if (file < 0 || length <= 0 || offset < 0) return 0;
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t n = ::pread(file, p + done, static_cast<size_t>(length - done), offset + done);
    // A signal that interrupts the call is no failure; the same piece is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}
// Returns true only when all bytes are written. After false, a first part may already be in the
// file. A length of 0 writes nothing and returns true.
bool PosixWriteAt(FileHandle file, const void* buffer, int64_t length, int64_t offset) {
  if (file < 0 || offset < 0) return false;
  int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < length) {
    ssize_t n = ::pwrite(file, p + done, static_cast<size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, otherwise the loop could go round without progress.
    if (n <= 0) return false;
    done += n;
  }
  return true;
}
// Failure gives -1, so that it can be told from an empty file, which gives 0.
int64_t PosixSize(FileHandle file) {
  struct stat st;
  if (file < 0 || ::fstat(file, &st) != 0) return -1;
  return st.st_size;
}
bool PosixTruncate(FileHandle file, int64_t length) {
  return file >= 0 && ::ftruncate(file, length) == 0;
}
void PosixClose(FileHandle file) {
  if (file >= 0) ::close(file);
}
bool PosixDelete(const char* path) { return ::unlink(path) == 0; }
// Follows symbolic links, and answers false for a folder or a device of that name.
bool PosixExists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The entries are matched by position, so their order must be that of the members of FileServices.
const FileServices kPosix = {PosixOpenExisting, PosixOpenForReading, PosixCreateReplacing,
                             PosixOpenOrCreate, PosixReadAt,         PosixWriteAt,
                             PosixSize,         PosixTruncate,       PosixClose,
                             PosixDelete,       PosixExists};
const FileServices* g_files = &kPosix;

// TAVA_TEST_CLOCK=<seconds since the epoch> stops the machine's clock at that
// second (taken as UTC for the local date and time), so that the passes of
// separate processes write the same bytes in tests; -1 when it is not set.
int64_t FixedClockSeconds() {
  // The variable is read at the first call and kept, so changing it later in the same process has
  // no effect.
  static const int64_t fixed = [] {
    const char* text = std::getenv("TAVA_TEST_CLOCK");
    if (text == nullptr || *text == '\0') return int64_t{-1};
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text has to be a number of at least 0: "12x" and "-5" both leave the machine's
    // clock running.
    return *end == '\0' && v >= 0 ? static_cast<int64_t>(v) : int64_t{-1};
  }();
  return fixed;
}
int64_t MachineWallSeconds() {
  const int64_t fixed = FixedClockSeconds();
  return fixed >= 0 ? fixed : static_cast<int64_t>(::time(nullptr));
}
LocalDateTime MachineLocalNow() {
  const int64_t fixed = FixedClockSeconds();
  std::time_t now = fixed >= 0 ? static_cast<std::time_t>(fixed) : ::time(nullptr);
  std::tm tm{};
  if (fixed >= 0)
    ::gmtime_r(&now, &tm);
  else
    ::localtime_r(&now, &tm);
  // The C library counts years from 1900 and months from 0, so second 0 in UTC becomes 1970, 1, 1,
  // 0, 0, 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
int64_t (*g_wall_seconds)() = MachineWallSeconds;
LocalDateTime (*g_local_now)() = MachineLocalNow;

const std::vector<std::string>* g_test_arguments = nullptr;

}  // namespace

const FileServices& PosixFileServices() { return kPosix; }
// Null brings the POSIX table back. A handle must be closed under the table that opened it,
// because CloseFile goes to whichever table is set at that moment.
void SetFileServices(const FileServices* services) { g_files = services ? services : &kPosix; }

FileHandle OpenExistingFile(const char* path) { return g_files->OpenExisting(path); }
FileHandle OpenFileForReading(const char* path) { return g_files->OpenForReading(path); }
FileHandle CreateFileReplacing(const char* path) { return g_files->CreateReplacing(path); }
FileHandle OpenOrCreateFile(const char* path) { return g_files->OpenOrCreate(path); }
int64_t ReadFileAt(FileHandle file, void* buffer, int64_t length, int64_t offset) {
  return g_files->ReadAt(file, buffer, length, offset);
}
bool WriteFileAt(FileHandle file, const void* buffer, int64_t length, int64_t offset) {
  return g_files->WriteAt(file, buffer, length, offset);
}
int64_t FileSize(FileHandle file) { return g_files->Size(file); }
bool TruncateFile(FileHandle file, int64_t length) { return g_files->Truncate(file, length); }
void CloseFile(FileHandle file) { g_files->Close(file); }
bool DeleteFile(const char* path) { return g_files->Delete(path); }
bool FileExists(const char* path) { return g_files->Exists(path); }
// False covers a null path and a name that does not exist as well as a regular file, so it does
// not prove that the file is there.
bool IsNonRegularFile(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

bool IdentifyFile(FileHandle file, FileIdentity& identity) {
  struct stat st;
  // With another table in place a handle need not be a descriptor of this system, so no identity
  // is given. On failure the caller's structure is left unchanged.
  if (g_files != &kPosix || file < 0 || ::fstat(file, &st) != 0) return false;
  identity.Device = static_cast<uint64_t>(st.st_dev);
  identity.Inode = static_cast<uint64_t>(st.st_ino);
  identity.Size = st.st_size;
  return true;
}
// Null means that no view is available, be it for a replaced table, an empty length or a failed
// mapping. The view outlives the closing of the file, and length must stay within the file, since
// touching pages beyond its end raises a signal.
const void* MapFileForReading(FileHandle file, int64_t length) {
  if (g_files != &kPosix || file < 0 || length <= 0) return nullptr;
  void* view = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, file, 0);
  return view == MAP_FAILED ? nullptr : view;
}
// Takes the same length that was given to MapFileForReading; null is ignored, so a failed mapping
// needs no test by the caller.
void UnmapFile(const void* view, int64_t length) {
  if (view != nullptr && length > 0) ::munmap(const_cast<void*>(view), static_cast<size_t>(length));
}

// ------------------------------------------------------------ host services

int32_t ShowHostMessageBox(HostWindow* window, const char* text, const char* caption, uint32_t style) {
  // Without a window or its service the answer is the same as if OK had been pressed, so the
  // caller goes on without waiting.
  if (window == nullptr || window->ops == nullptr || window->ops->MessageBox == nullptr) return kIdOk;
  return window->ops->MessageBox(window, text, caption, style);
}
void SetHostTimer(HostWindow* window, uint32_t id, uint32_t milliseconds) {
  if (window && window->ops && window->ops->SetTimer) window->ops->SetTimer(window, id, milliseconds);
}
void KillHostTimer(HostWindow* window, uint32_t id) {
  if (window && window->ops && window->ops->KillTimer) window->ops->KillTimer(window, id);
}
void SendHostMessage(HostWindow* window, uint32_t message, uint64_t wparam, int64_t lparam) {
  if (window && window->ops && window->ops->SendMessage)
    window->ops->SendMessage(window, message, wparam, lparam);
}
void GetCharWidths(HostDeviceContext* dc, uint32_t first, uint32_t last, int32_t* widths) {
  if (dc && dc->ops && dc->ops->GetCharWidths) {
    dc->ops->GetCharWidths(dc, first, last, widths);
  } else {
    // Zero widths are written so that the caller does not read unset values. Both ends are
    // included, so the array needs last - first + 1 places: 95 for the codes 32 to 126.
    for (uint32_t c = first; c <= last; ++c) widths[c - first] = 0;
  }
}
void SetBackColour(HostDeviceContext* dc, uint32_t colorref) {
  if (dc && dc->ops && dc->ops->SetBackColour) dc->ops->SetBackColour(dc, colorref);
}
void SetTextColour(HostDeviceContext* dc, uint32_t colorref) {
  if (dc && dc->ops && dc->ops->SetTextColour) dc->ops->SetTextColour(dc, colorref);
}
void DrawText(HostDeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t length) {
  if (dc && dc->ops && dc->ops->TextOut) dc->ops->TextOut(dc, x, y, text, length);
}
void ReleaseDeviceContext(HostDeviceContext* dc, HostWindow* window) {
  if (dc && dc->ops && dc->ops->Release) dc->ops->Release(dc, window);
}
bool IsOtherThread(HostThread* thread) {
  // A thread that cannot be identified is reported as not being another one.
  if (thread == nullptr || thread->ops == nullptr || thread->ops->ThreadId == nullptr) return false;
  // The host's number has to be the pthread identifier of the thread, or the comparison means
  // nothing.
  return thread->ops->ThreadId(thread) != static_cast<uint64_t>(::pthread_self());
}
void SuspendHostThread(HostThread* thread) {
  if (thread && thread->ops && thread->ops->Suspend) thread->ops->Suspend(thread);
}
void ResumeHostThread(HostThread* thread) {
  if (thread && thread->ops && thread->ops->Resume) thread->ops->Resume(thread);
}

// -------------------------------------------------------------------- clock

int64_t WallSeconds() { return g_wall_seconds(); }
LocalDateTime LocalNow() { return g_local_now(); }
// Each of the two clocks is replaced on its own; null puts the machine's one back.
void SetClockForTests(int64_t (*wall_seconds)(), LocalDateTime (*local_now)()) {
  g_wall_seconds = wall_seconds ? wall_seconds : MachineWallSeconds;
  g_local_now = local_now ? local_now : MachineLocalNow;
}

// ------------------------------------------------------------- command line

const std::vector<std::string>& HostArguments() {
  // Asked before the stored list, so tests can switch arguments at any time. Only the pointer is
  // kept, so the test's vector must live as long as it is set.
  if (g_test_arguments != nullptr) return *g_test_arguments;
  static const std::vector<std::string> arguments = [] {
    std::vector<std::string> out;
    // The kernel ends each argument with a zero byte, so blanks within an argument survive and
    // empty arguments are kept: a, 0, 0, b, 0 gives "a", "" and "b". If the file cannot be read,
    // the list is empty.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string current;
    for (char c : all) {
      if (c == '\0') {
        out.push_back(current);
        current.clear();
      } else {
        current.push_back(c);
      }
    }
    // Takes in a last argument that has no zero byte after it.
    if (!current.empty()) out.push_back(current);
    return out;
  }();
  return arguments;
}
void SetHostArgumentsForTests(const std::vector<std::string>* arguments) { g_test_arguments = arguments; }

// ------------------------------------------------------------------ process

void EndProcess(int status) {
  std::fflush(nullptr);
  // Runs the exit handlers and the destructors of static objects, so code called from those still
  // runs after this point.
  std::exit(status);
}

// ---------------------------------------------------------------- libraries

std::string ModuleFolder() {
  // Asks the loader which image holds this very function, so the answer is the folder of the
  // library when the code is in one, not that of the program that loaded it.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  // A relative name (the main program) is resolved against the process's image.
  if (path.empty() || path[0] != '/') {
    char buffer[4096];
    // readlink does not end the text with a zero byte, so one place is held back for it.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return {};
    buffer[n] = '\0';
    path = buffer;
  }
  std::size_t slash = path.rfind('/');
  // The final slash is kept so that a file name can be appended directly: /opt/x/lib.so gives
  // /opt/x/.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {
// The folder that tests put in place of the module's own (empty: none).
std::string g_test_module_folder;
}  // namespace

// The folder must end with a slash, because LoadSiblingLibrary joins it and the file name without
// adding one.
void SetModuleFolderForTests(const char* folder) { g_test_module_folder = folder ? folder : ""; }

void* LoadSiblingLibrary(const char* file_name) {
  // Only a bare file name is accepted, since a slash could lead out of the folder.
  if (file_name == nullptr || std::strchr(file_name, '/') != nullptr || file_name[0] == '\0') return nullptr;
  std::string folder = g_test_module_folder.empty() ? ModuleFolder() : g_test_module_folder;
  // Without a folder the bare name would go to dlopen, which would then search the system's
  // library paths.
  if (folder.empty()) return nullptr;
  std::string path = folder + file_name;
  if (!PosixExists(path.c_str())) return nullptr;
  // RTLD_NOW resolves all functions at once, so a library with a missing one fails here with null
  // and not at a later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* FindLibrarySymbol(void* library, const char* name) {
  return library ? ::dlsym(library, name) : nullptr;
}
// Addresses obtained from FindLibrarySymbol must no longer be used once the library has been
// unloaded.
void UnloadLibrary(void* library) {
  if (library) ::dlclose(library);
}

}  // namespace tava::platform
