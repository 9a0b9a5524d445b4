// Test fixtures of the host-bridge tests: a recording host (window, device
// context and thread that log every call) over the shared catalogue and
// scroll-back, a table of texts, a clock that tests move, a temporary working
// folder, and a file layer that fails the writes of chosen files.
#ifndef TAVA_TESTS_HOST_HOST_FIXTURE_H
#define TAVA_TESTS_HOST_HOST_FIXTURE_H

#include <pthread.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "store/store.h"
#include "support/problem_folder.h"
#include "support/test_host.h"
#include "tava/abi.h"

namespace hostfixture {

// ------------------------------------------------------------------ clock
inline int64_t gNow = 1'000'000;
// Seconds that the next message box stays up.
inline int64_t gBoxSeconds = 0;
inline int64_t FakeWallSeconds() { return gNow; }
inline tava::platform::LocalDateTime FakeLocalNow() { return {2024, 2, 29, 23, 58, 7}; }

// ------------------------------------------------------- recording host
inline std::vector<std::string> gEvents;
inline int32_t gBoxResult = kIdOk;
inline bool gBoxesToStderr = false;

inline int32_t RecordBox(HostWindow*, const char* text, const char* caption, uint32_t style) {
  gEvents.push_back("box " + std::to_string(style) + " [" + caption + "] " + text);
  if (gBoxesToStderr) std::fprintf(stderr, "BOX: %s\n", text);
  gNow += gBoxSeconds;
  return gBoxResult;
}
inline void RecordSetTimer(HostWindow*, uint32_t id, uint32_t ms) {
  gEvents.push_back("settimer " + std::to_string(id) + " " + std::to_string(ms));
}
inline void RecordKillTimer(HostWindow*, uint32_t id) { gEvents.push_back("killtimer " + std::to_string(id)); }
inline void RecordSend(HostWindow*, uint32_t message, uint64_t, int64_t) {
  gEvents.push_back("send " + std::to_string(message));
}
inline void RecordWidths(HostDeviceContext*, uint32_t first, uint32_t last, int32_t* widths) {
  for (uint32_t c = first; c <= last; ++c) widths[c - first] = c < 128 ? 7 : 11;
}
inline void RecordBack(HostDeviceContext*, uint32_t colour) { gEvents.push_back("bk " + std::to_string(colour)); }
inline void RecordFore(HostDeviceContext*, uint32_t colour) { gEvents.push_back("fg " + std::to_string(colour)); }
inline void RecordText(HostDeviceContext*, int32_t x, int32_t y, const char* text, int32_t n) {
  gEvents.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " '" + std::string(text, n) + "'");
}
// The release of the device context is also told on stderr when asked, so
// that a death test sees it after the process has ended.
inline bool gReleaseToStderr = false;
inline void RecordRelease(HostDeviceContext*, HostWindow*) {
  gEvents.push_back("release");
  if (gReleaseToStderr) std::fprintf(stderr, "DEVICE CONTEXT RELEASED\n");
}
inline void RecordSuspend(HostThread*) { gEvents.push_back("suspend"); }
inline void RecordResume(HostThread*) { gEvents.push_back("resume"); }
inline uint64_t OtherThreadId(HostThread*) { return 0x5eed; }
inline uint64_t OwnThreadId(HostThread*) { return static_cast<uint64_t>(::pthread_self()); }

inline const HostWindowOps kWindowOps = {RecordBox, RecordSetTimer, RecordKillTimer, RecordSend};
inline const HostDeviceContextOps kDcOps = {RecordWidths, RecordBack, RecordFore, RecordText, RecordRelease};
inline const HostThreadOps kOtherThreadOps = {RecordSuspend, RecordResume, OtherThreadId};
inline const HostThreadOps kOwnThreadOps = {RecordSuspend, RecordResume, OwnThreadId};

// Catalogue texts used by the tests.
inline const std::map<int32_t, std::string> kTexts = {
    {931, "Elapsed:"},
    {939, "N%d E%d Q%d T="},
    {2512, "RUN STOPPED"},
    {2515, "NO PROBLEM PATH"},
    {2516, "NO MAS FILE"},
    {2517, "CANNOT WRITE "},
};

// A host context with its grid, scroll-back and catalogue, installed as the
// module's saved context.
struct RecordingHost {
  HostWindow window{&kWindowOps};
  HostDeviceContext dc{&kDcOps};
  HostThread thread{&kOtherThreadOps};
  RunArguments arguments{};
  HostContext context{};
  std::vector<int16_t> textColours, backColours, cellX;
  std::vector<char> cells;
  testsupport::ScrollBackBuffers scroll;
  std::vector<int32_t>& scrollLengths = scroll.lengths;
  testsupport::Catalogue texts;
  std::vector<int32_t>& starts = texts.starts;
  std::vector<int32_t>& ends = texts.ends;

  // A scroll-back of rows + 1 lines of a message buffer each.
  explicit RecordingHost(int32_t rows = 6, int32_t columns = 40, const std::map<int32_t, std::string>& catalogue = kTexts)
      : scroll(static_cast<size_t>(rows + 1) * tava::kMessageBufferSize + 1, static_cast<size_t>(rows + 1)) {
    const size_t n = static_cast<size_t>(rows) * columns;
    textColours.assign(n, 0);
    backColours.assign(n, 0);
    cellX.assign(n + 1, 0);
    cells.assign(n, ' ');
    SetTexts(catalogue);
    HostContext& c = context;
    c.Window = &window;
    c.HostThreadHandle = &thread;
    c.StartTime = gNow;
    c.CellTextColours = textColours.data();
    c.CellBackColours = backColours.data();
    c.CellX = cellX.data();
    c.CellChars = cells.data();
    for (int r = 0; r < 25; ++r) {
      c.RowFirstChanged[r] = 999;
      c.RowLastChanged[r] = 0;
    }
    c.Batch = 0;
    c.Columns = columns;
    c.Rows = rows;
    c.DeviceContext = &dc;
    c.LineHeight = 10;
    c.CharWidth = 7;
    c.CurrentTextColour = -1;
    c.CurrentBackColour = -1;
    std::snprintf(c.Caption, sizeof(c.Caption), "CAP");
    scroll.Install(c);
    tava::platform::SetClockForTests(FakeWallSeconds, FakeLocalNow);
    tava::EnterModule(&context, &arguments);
    gEvents.clear();
  }
  ~RecordingHost() {
    tava::SavedHostContext = nullptr;
    tava::SavedRunArguments = nullptr;
    tava::platform::SetClockForTests(nullptr, nullptr);
  }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;
  void SetTexts(const std::map<int32_t, std::string>& catalogue) {
    texts.SetTexts(catalogue);
    texts.Install(context);
  }
  void SetStem(const std::string& stem) { testsupport::SetPathStem(context, stem); }
  std::string Row(int32_t row) const {
    return std::string(cells.data() + static_cast<size_t>(row - 1) * context.Columns,
                       static_cast<size_t>(context.Columns));
  }
  std::string ScrollBack() const { return std::string(context.ScrollBackText); }
};

// --------------------------------------------------------- temp folders
// A fresh folder that is the working directory while the object lives.
struct TempFolder : testsupport::WorkingFolder {
  TempFolder() : WorkingFolder("host") {}
};

inline std::string ReadBytes(const std::string& path) {
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  testsupport::WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// ------------------------------------------------- failing file layer
// Writes to files whose path ends with gFailingSuffix fail; creates fail too
// when gFailCreate is set, opens for reading when gFailRead is set.
inline std::string gFailingSuffix;
inline bool gFailCreate = false;
inline bool gFailRead = false;
inline std::map<int, std::string> gOpenPaths;
inline bool Failing(const std::string& path) {
  return !gFailingSuffix.empty() && path.size() >= gFailingSuffix.size() &&
         path.compare(path.size() - gFailingSuffix.size(), gFailingSuffix.size(), gFailingSuffix) == 0;
}
inline int Remember(int fd, const char* path) {
  if (fd >= 0) gOpenPaths[fd] = path;
  return fd;
}
inline tava::platform::FileHandle FailOpenExisting(const char* p) {
  return Remember(tava::platform::PosixFileServices().OpenExisting(p), p);
}
inline tava::platform::FileHandle FailOpenForReading(const char* p) {
  if (gFailRead && Failing(p)) return tava::platform::kNoFile;
  return Remember(tava::platform::PosixFileServices().OpenForReading(p), p);
}
inline tava::platform::FileHandle FailCreate(const char* p) {
  if (gFailCreate && Failing(p)) return tava::platform::kNoFile;
  return Remember(tava::platform::PosixFileServices().CreateReplacing(p), p);
}
inline tava::platform::FileHandle FailOpenOrCreate(const char* p) {
  return Remember(tava::platform::PosixFileServices().OpenOrCreate(p), p);
}
inline bool FailWriteAt(tava::platform::FileHandle f, const void* b, int64_t n, int64_t o) {
  auto it = gOpenPaths.find(f);
  if (it != gOpenPaths.end() && Failing(it->second)) return false;
  return tava::platform::PosixFileServices().WriteAt(f, b, n, o);
}
inline const tava::platform::FileServices& FailingFiles() {
  static tava::platform::FileServices s = [] {
    tava::platform::FileServices f = tava::platform::PosixFileServices();
    f.OpenExisting = FailOpenExisting;
    f.OpenForReading = FailOpenForReading;
    f.CreateReplacing = FailCreate;
    f.OpenOrCreate = FailOpenOrCreate;
    f.WriteAt = FailWriteAt;
    return f;
  }();
  return s;
}

// ------------------------------------------------------ problem P
// A host whose boxes go to stderr, in a fresh working folder, with the given
// command line; a problem P.MAS exists there. The end closes the report and
// puts the file layer and the failing suffix back.
struct ProblemFilesFixture {
  TempFolder folder;
  RecordingHost host;
  std::vector<std::string> arguments;
  explicit ProblemFilesFixture(std::vector<std::string> args = {"tava-host", "0", "P"}) : arguments(std::move(args)) {
    gBoxesToStderr = true;
    tava::platform::SetHostArgumentsForTests(&arguments);
    tava::gUnits = tava::UnitTable{};
    tava::gPass = tava::PipelineState{};
    tava::gStart.AnalysisType = 0;
    WriteBytes("P.MAS", "mas");
  }
  ~ProblemFilesFixture() {
    tava::CloseUnit(0);
    gBoxesToStderr = false;
    gFailingSuffix.clear();
    tava::platform::SetHostArgumentsForTests(nullptr);
    tava::platform::SetFileServices(nullptr);
  }
  ProblemFilesFixture(const ProblemFilesFixture&) = delete;
  ProblemFilesFixture& operator=(const ProblemFilesFixture&) = delete;
  std::string Path() const { return tava::gUnits.ProblemPath; }
};

}  // namespace hostfixture

#endif  // TAVA_TESTS_HOST_HOST_FIXTURE_H
