// Scratch folders, passes run in child processes (with a host context of
// the batch kind and a scroll-back), probes of the pieces a pass needs, and
// the file readers of the pipeline tests. Test code: calls the module's
// entry routines, the platform's test setters, the test kit and the shared
// test support.
#include "pipeline/pass_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/host.h"
#include "platform/platform.h"
#include "dof/dof.h"
#include "run/run.h"
#include "store/store.h"
#include "support/problem_folder.h"
#include "support/test_host.h"
#include "testkit/meshes.h"
#include "testkit/store_file.h"

namespace pipetest {

// Runs preprocessor passes in forked children and gives the parent the means to judge them from
// the exit status and the files left on disk. A test writes a model to a stem, runs passes on it,
// then reads records, words or .MAS fields back; changes that a pass makes to the module's globals
// stay in the child. The probes use the same path on the small plate and remember their answer for
// the life of the test process.
std::string MakeScratchDir(const std::string& name) { return testsupport::MakeScratchDir(name); }

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<uint8_t> ReadAll(const std::string& path) { return testsupport::ReadFileBytes(path); }

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) { testsupport::WriteFileBytes(path, bytes); }

// Bytes past the last whole word are dropped, so 10 bytes give two words.
std::vector<int32_t> Words(const std::vector<uint8_t>& bytes) {
  std::vector<int32_t> words(bytes.size() / 4);
  if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

// A 12-byte record takes 20 bytes with its two lengths, so the next one starts 20 further on. On a
// broken frame the records before it are still returned with ok false; a missing file also gives
// false, but an existing empty file gives true and no records.
std::vector<std::vector<uint8_t>> ReadFramedRecords(const std::string& path, bool& ok) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  std::vector<std::vector<uint8_t>> records;
  ok = FileExists(path);
  size_t at = 0;
  while (ok && at < bytes.size()) {
    int32_t head = 0, tail = 0;
    if (at + 4 > bytes.size()) { ok = false; break; }
    std::memcpy(&head, &bytes[at], 4);
    if (head < 0 || at + 8 + static_cast<size_t>(head) > bytes.size()) { ok = false; break; }
    std::memcpy(&tail, &bytes[at + 4 + static_cast<size_t>(head)], 4);
    if (tail != head) { ok = false; break; }
    records.emplace_back(bytes.begin() + static_cast<long>(at + 4), bytes.begin() + static_cast<long>(at + 4 + head));
    at += 8 + static_cast<size_t>(head);
  }
  return records;
}

int32_t MasField(const std::string& stem, int32_t record, int32_t field) {
  testkit::StoreFileReader mas(stem + ".MAS");
  // The reader counts fields from one more than the callers do: field 7 here is its field 8.
  return mas.Int(record, field + 1);
}

namespace {

[[noreturn]] void RunPassesHere(const std::string& stem, const std::string& cwd, int passes,
                                const std::function<void(int)>& beforePass) {
  // Status 90 sets a failed change of folder apart from the result of a pass.
  if (chdir(cwd.c_str()) != 0) _exit(90);
  testsupport::SetHostArguments("0", stem);
  for (int pass = 0; pass < passes; ++pass) {
    if (beforePass) beforePass(pass + 1);
    // The module keeps pointers to the context and the run arguments, so both are static and keep
    // their addresses from pass to pass. Clearing the context also wipes its scroll-back and path,
    // which is why they are installed again each time.
    static HostContext context;
    std::memset(&context, 0, sizeof context);
    context.Batch = 1;
    // A scroll-back of 25 rows, as the host keeps it; the run log copies it.
    static testsupport::ScrollBackBuffers scrollBack(1 << 16, 64);
    context.Rows = 25;
    context.Columns = 80;
    scrollBack.Install(context);
    testsupport::SetPathStem(context, stem);
    context.StartTime = static_cast<int64_t>(std::time(nullptr));
    static RunArguments runArguments;
    std::memset(&runArguments, 0, sizeof runArguments);
    tava::SavedHostContext = &context;
    tava::SavedRunArguments = &runArguments;
    tava::RunPreprocessor(runArguments);
  }
  // _exit skips the exit handlers inherited from the test program and does not flush stdio, so the
  // buffers must be written out first.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

int RunPassesInChild(const std::string& stem, const std::string& cwd, int passes,
                     const std::function<void(int)>& beforePass) {
  // Output still buffered here would be copied by fork and printed twice, once by each process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) RunPassesHere(stem, cwd, passes, beforePass);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The nodes run 1-3 along one long side and 4-6 along the other, so 1 and 4 form the restrained
// short edge and the load sits on a free corner. Restraining both nodes fully leaves 4 x 6 = 24
// free degrees of freedom.
testkit::ModelBuilder SmallPlate(int32_t kind) {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f});
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 111111);
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -1000.0f});
  b.SetOption("LoadCaseFlags", 1, 1);
  b.SetOption("AnalysisTypeOption", kind);
  return b;
}

// Relies on element 1 and node 3 of SmallPlate; the plate's thickness of 0.01 lies between the
// bounds 0.001 and 0.1 set here.
void AddOptimizationInput(testkit::ModelBuilder& b) {
  testkit::StoreFileWriter& dva = b.Store(".DVA", 30, 10);
  dva.SetInts(1, 2, {1, 2});  // one variable: the thickness
  dva.SetInt(1, 9, 1);
  dva.SetFloat(1, 15, 0.001f);  // lower and upper bound
  dva.SetFloat(1, 21, 0.1f);
  testkit::StoreFileWriter& onc = b.Store(".ONC", 30, 10);
  onc.SetInts(1, 1, {3, 100, 0});  // UZ of node 3
  onc.SetFloats(1, 12, {-0.01f, 0.01f});
  onc.SetInt(1, 14, 1);
  b.SetMasInt(13, 11, 4);
  b.SetMasInt(13, 12, 3);
  b.SetMasInt(13, 13, 3);
}

namespace {

// Runs probe(dir, stem) once per process on a problem stem PROBE in a fresh
// scratch folder, which goes afterwards; later calls give the first answer.
bool ProbeOnce(int& known, const std::function<bool(const std::string&, const std::string&)>& probe) {
  // A negative value means not yet tried, and each probe owns its own static. A failed attempt is
  // stored as 0 and is not repeated either.
  if (known < 0) {
    const std::string dir = MakeScratchDir("probe");
    known = !dir.empty() && probe(dir, dir + "/PROBE");
    std::filesystem::remove_all(dir);
  }
  return known == 1;
}

}  // namespace

bool WholePassRuns() {
  static int known = -1;
  return ProbeOnce(known, [](const std::string& dir, const std::string& stem) {
    testkit::ModelBuilder b = SmallPlate(0);
    // Both fields start nonzero so that finding 0 afterwards proves that the pass cleared them.
    b.SetMasInt(19, 5, 1);
    b.SetMasInt(3, 73, 7);
    return b.Write(stem) && RunPassesInChild(stem, dir) == 0 && FileExists(stem + ".OUT") &&
           MasField(stem, 19, 5) == 0 && MasField(stem, 3, 73) == 0;
  });
}

bool EquationsNumbered() {
  static int known = -1;
  return ProbeOnce(known, [](const std::string& dir, const std::string& stem) {
    if (!SmallPlate(0).Write(stem) || RunPassesInChild(stem, dir) != 0) return false;
    bool ok = false;
    const auto records = ReadFramedRecords(stem + ".IDA", ok);
    // Word 2 of the first record is the entry count, and the 2 x 1 plate has 3 x 2 = 6 nodes.
    return ok && !records.empty() && Words(records[0]).size() > 2 && Words(records[0])[2] == 6;
  });
}

bool AdaptiveOptionsRead() {
  static int known = -1;
  return ProbeOnce(known, [](const std::string&, const std::string& stem) {
    testkit::ModelBuilder b = SmallPlate(0);
    b.SetMasInt(20, 2, 3);
    b.SetMasInt(4, 31, 1);
    b.SetMasInt(4, 27, 1);
    b.SetMasInt(4, 32, 3);
    b.Write(stem);
    std::fflush(nullptr);
    // The routine is called directly and works on module globals, so it runs in a child and
    // reports through its exit status. The problem path has to be set before the store files are
    // opened.
    const pid_t child = fork();
    if (child == 0) {
      std::strcpy(tava::gUnits.ProblemPath, stem.c_str());
      tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem.size());
      tava::InitStoreFiles();
      tava::gPass.AdaptiveState = 4;
      tava::gPass.PassPOrder = 1;
      int32_t pOrder = 1, highestNode = 6;
      tava::ReadPAdaptiveOptions(pOrder, highestNode);
      _exit(tava::gPass.AdaptivePassLimit == 3 && tava::gPass.AdaptivePass == 1 ? 0 : 1);
    }
    int status = 1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  });
}

// With length 48 and firstRecord 3, two records make a file of 48 x 5 = 240 bytes: the header at
// 0, the step table at 48 with one entry per 8 bytes, and the nodes at 96 and 144. Bytes not
// written stay zero, including one spare record at the end.
std::vector<uint8_t> HtoFile(int32_t length, int32_t last, const std::vector<int32_t>& first,
                             const std::vector<HtoRecord>& records, int32_t recordsPerStep, int32_t firstRecord) {
  std::vector<uint8_t> bytes(static_cast<size_t>(length) * (static_cast<size_t>(firstRecord) + records.size()), 0);
  auto put = [&](int64_t at, const void* p) { std::memcpy(&bytes[static_cast<size_t>(at)], p, 4); };
  const int32_t header[9] = {length, last, 1, 0, 0, recordsPerStep, 0, 0, 0};
  for (int w = 0; w < 9; ++w) put(4 * w, &header[w]);
  for (size_t s = 0; s < first.size(); ++s) put(length + 8 * static_cast<int64_t>(s), &first[s]);
  for (size_t j = 0; j < records.size(); ++j) {
    const int64_t at = int64_t{length} * (firstRecord - 1 + static_cast<int64_t>(j));
    put(at, &records[j].Node);
    put(at + 8, &records[j].Temperature);
  }
  return bytes;
}

void SetMasFieldOnDisk(const std::string& stem, int32_t record, int32_t field, int32_t value) {
  const testkit::StoreFileReader mas(stem + ".MAS");
  std::vector<uint8_t> bytes = mas.Bytes();
  const int64_t at = mas.DataBlockByte(mas.IndexEntry(record)) + 4LL * field;
  // A record without an index entry, or a field past the end of the file, leaves the file
  // untouched and gives the caller no sign of it.
  if (mas.IndexEntry(record) == 0 || at + 4 > static_cast<int64_t>(bytes.size())) return;
  std::memcpy(&bytes[static_cast<size_t>(at)], &value, 4);
  WriteAll(stem + ".MAS", bytes);
}

int RunHost(const std::string& stem) {
  const std::string dir = std::filesystem::path(stem).parent_path().string();
  // The host starts only if the change of folder succeeds, and its empty standard input keeps it
  // from waiting for a key.
  const std::string command = "cd '" + dir + "' && '" + std::string(TAVA_BIN_DIR) + "/tava-host' 0 '" + stem +
                              "' < /dev/null > /dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace pipetest
