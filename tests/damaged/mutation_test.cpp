// The mutation run: from the shipped examples and two test-kit models, a
// fixed seed draws a few hundred damaged copies (bytes flipped, words set to
// 0, -1 and 2^31-1, files cut and extended) of the files a pass reads, and
// runs each through tava-host with a timeout. Every case ends with exit 0 or
// with exit 1, a message naming the damaged file (or one of the module's own
// model messages) and a run log; never a signal, a sanitizer report or a
// hang. Damage that no reader can see (bytes past the last block, the
// reserved header words) leaves the outputs of the sound run; a file cut
// short and an index entry past the end always stop. New readers add their
// files to kReadFiles.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "damaged/damage.h"
#include "support/problem_folder.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/store_file.h"

namespace {

namespace fs = std::filesystem;

// The files a pass reads and checks, by extension.
const char* const kReadFiles[] = {".NOD", ".EGR", ".ELE", ".DSP", ".MAT", ".RLC", ".LOD", ".MAS"};

// The module's own model messages, which name a number but not the file.
const char* const kModelMessages[] = {
    "has elements whose degrees of freedom are not defined",
    "refers to an element group that does not exist",
    "The model has no nodes.",
};

constexpr int kCasesPerSource = 100;
constexpr uint32_t kSeed = 20261219;

enum class Kind { FlipByte, SetWord, SetIndexEntryPastEnd, Cut, Extend, ReservedWord, Empty };

struct Mutation {
  Kind kind;
  std::string ext;
  int64_t offset = 0;
  int32_t value = 0;
  int64_t length = 0;
  std::vector<uint8_t> bytes;
  std::string Describe() const {
    static const char* names[] = {"flip byte", "set word", "index entry past the end", "cut", "extend",
                                  "reserved header word", "empty"};
    return std::string(names[static_cast<int>(kind)]) + " of " + ext + " at " + std::to_string(offset) +
           " value " + std::to_string(value) + " length " + std::to_string(length);
  }
};

struct Source {
  std::string name;  // the stem's file name
  std::string dir;   // the folder of its sound files
  std::vector<std::string> exts;  // the read files it has
  std::vector<std::pair<std::string, std::vector<uint8_t>>> outputs;  // of the sound pass
};

Source MakeSource(const std::string& root, const std::string& name, const std::string& stemName,
                  const std::function<void(const std::string& stem)>& write) {
  Source s;
  s.name = stemName;
  s.dir = root + "/" + name;
  fs::create_directories(s.dir);
  write(s.dir + "/" + stemName);
  for (const char* ext : kReadFiles)
    if (fs::exists(s.dir + "/" + stemName + ext)) s.exts.push_back(ext);
  return s;
}

void CopyExample(const std::string& example, const std::string& stem) {
  const std::string from = std::string(TAVA_SOURCE_DIR) + "/examples/" + example;
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), fs::path(stem).parent_path() / e.path().filename());
}

// Draws one mutation of a file of source s.
Mutation Draw(std::mt19937& random, const Source& s) {
  Mutation m;
  m.ext = s.exts[random() % s.exts.size()];
  const std::string path = s.dir + "/" + s.name + m.ext;
  const int64_t size = damage::SizeOf(path);
  const testkit::StoreFileReader file(path);
  const int64_t indexEnd = file.DataBlockByte(1);  // header, descriptors and key index
  const int32_t highestKey = file.HighestKey();
  const int32_t values[] = {0, -1, 2147483647};
  const bool runOptions = m.ext == ".MAS";
  switch (random() % 10) {
    case 0:
    case 1:
      m.kind = Kind::FlipByte;
      // The options of .MAS are the pass's to judge: its damage is kept to
      // the header, the key index and the key words.
      m.offset = static_cast<int64_t>(random() % static_cast<uint64_t>(runOptions ? indexEnd : size));
      m.value = 1 << (random() % 8);
      break;
    case 2:
    case 3:
      m.kind = Kind::SetWord;
      m.value = values[random() % 3];
      if (runOptions || random() % 2 == 0) {
        m.offset = 4 * static_cast<int64_t>(random() % static_cast<uint64_t>(indexEnd / 4));
      } else {
        const int32_t key = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(highestKey));
        m.offset = file.DataBlockByte(file.IndexEntry(key)) +
                   (random() % 2 == 0 ? 0 : 4 * static_cast<int64_t>(random() % 64));
      }
      break;
    case 4:
      m.kind = Kind::SetIndexEntryPastEnd;
      m.offset = file.FirstIndexByte() + 4LL * (random() % static_cast<uint32_t>(highestKey));
      m.value = values[random() % 2 + 1] == -1 ? -1 : 2147483647;
      break;
    case 5:
    case 6:
      // One cut in eight leaves no bytes: an empty file is a missing one.
      m.kind = random() % 8 == 0 ? Kind::Empty : Kind::Cut;
      m.length = m.kind == Kind::Empty ? 0 : 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(size - 1));
      break;
    case 7:
    case 8:
      m.kind = Kind::Extend;
      m.bytes.resize(1 + random() % static_cast<uint32_t>(2 * file.BlockSize()));
      for (uint8_t& b : m.bytes) b = static_cast<uint8_t>(random());
      break;
    default:
      m.kind = Kind::ReservedWord;
      m.offset = random() % 2 == 0 ? 12 : 28;
      m.value = static_cast<int32_t>(random());
      break;
  }
  return m;
}

void Apply(const Mutation& m, const std::string& path) {
  switch (m.kind) {
    case Kind::FlipByte: {
      const int32_t word = damage::GetWord(path, m.offset & ~int64_t{3});
      damage::PutWord(path, m.offset & ~int64_t{3}, word ^ (m.value << (8 * (m.offset & 3))));
      break;
    }
    case Kind::SetWord:
    case Kind::SetIndexEntryPastEnd:
    case Kind::ReservedWord:
      damage::PutWord(path, m.offset, m.value);
      break;
    case Kind::Cut:
    case Kind::Empty:
      damage::CutTo(path, m.length);
      break;
    case Kind::Extend:
      damage::Append(path, m.bytes);
      break;
  }
}

// The failures of one case, empty when it behaved.
std::string Judge(const Mutation& m, const Source& s, const std::string& dir, const testsupport::HostRun& run) {
  const std::string file = s.name + m.ext;
  if (run.timedOut) return "hung";
  if (run.signal != 0) return "ended by signal " + std::to_string(run.signal);
  if (run.SanitizerReport()) return "sanitizer report";
  if (run.status != 0 && run.status != 1) return "exit status " + std::to_string(run.status);
  const bool unseen = m.kind == Kind::Extend || m.kind == Kind::ReservedWord;
  const bool mustStop = m.kind == Kind::Cut || m.kind == Kind::SetIndexEntryPastEnd;
  if (unseen && run.status != 0) return "damage no reader sees stopped the pass";
  if (mustStop && run.status != 1) return "a cut file or an index entry past the end passed";
  if (run.status == 1) {
    bool named = run.output.find(file) != std::string::npos;
    for (const char* text : kModelMessages) named = named || run.output.find(text) != std::string::npos;
    if (!named) return "the stop does not name " + file;
    if (!fs::is_regular_file(dir + "/" + s.name + ".LOG")) return "no run log";
  }
  if (unseen && damage::PassOutputs(dir) != s.outputs) return "outputs differ from the sound run";
  return {};
}

class MutationRun : public testing::TestWithParam<int> {};

// One source per test, so that ctest runs them side by side; within a test
// the cases run four at a time.
TEST_P(MutationRun, EveryCaseEndsInAPassOrAClearStop) {
  testsupport::WorkingFolder folder("mutation");
  const std::string root = folder.path.string();
  Source s;
  switch (GetParam()) {
    case 0:
      s = MakeSource(root, "plate", "PLATE", [](const std::string& stem) { CopyExample("plate", stem); });
      break;
    case 1:
      s = MakeSource(root, "block", "BLOCK", [](const std::string& stem) { CopyExample("block", stem); });
      break;
    case 2:
      s = MakeSource(root, "frame", "FRAME", [](const std::string& stem) {
        testkit::ModelBuilder b;
        testkit::AddFrameExample(b, 2, 1, 1);
        b.Write(stem);
      });
      break;
    default:
      s = MakeSource(root, "shells", "SHELLS", [](const std::string& stem) {
        testkit::ModelBuilder b;
        testkit::AddPlate(b, 3, 2, 3.0, 2.0, testkit::kTypeSHELL3, {1, {1, 1, 0, 0}, 1, 1});
        b.AddMaterial(1, 7.0e10f, 0.33f, 2700.0f);
        b.AddRealConstants(1, {0.005f});
        b.AddRestraint(1, 111111);
        b.AddRestraint(5, 111000);
        b.AddRestraintSet(5, 0, 1, {0.0f, 0.001f});
        b.AddNodalLoad(12, 1, 11, {5.0f, 0.0f, 0.0f});
        b.AddNodalLoad(8, 2, 100, {0.0f, 0.0f, -3.0f});
        b.SetOption("LoadCaseFlags", 1, 1);
        b.SetOption("LoadCaseFlags", 2, 1);
        b.Write(stem);
      });
      break;
  }
  ASSERT_FALSE(s.exts.empty());
  // The sound run: its outputs are what unseen damage must leave.
  {
    const std::string dir = root + "/sound";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(s.dir)) fs::copy_file(e.path(), dir / e.path().filename());
    const testsupport::HostRun run = damage::RunPass(dir + "/" + s.name);
    ASSERT_EQ(run.status, 0) << run.output;
    s.outputs = damage::PassOutputs(dir);
    ASSERT_FALSE(s.outputs.empty());
  }
  std::mt19937 random(kSeed + static_cast<uint32_t>(GetParam()));
  std::vector<Mutation> mutations;
  for (int i = 0; i < kCasesPerSource; ++i) mutations.push_back(Draw(random, s));

  std::atomic<size_t> next{0};
  std::atomic<int> passed{0}, stopped{0};
  std::mutex lock;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i = next++; i < mutations.size(); i = next++) {
      const Mutation& m = mutations[i];
      const std::string dir = root + "/case" + std::to_string(i);
      fs::create_directories(dir);
      for (const auto& e : fs::directory_iterator(s.dir)) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
      Apply(m, dir + "/" + s.name + m.ext);
      const testsupport::HostRun run = damage::RunPass(dir + "/" + s.name, 20.0);
      const std::string failure = Judge(m, s, dir, run);
      (run.status == 0 ? passed : stopped)++;
      if (!failure.empty()) {
        std::lock_guard<std::mutex> hold(lock);
        failures.push_back("case " + std::to_string(i) + " (" + m.Describe() + "): " + failure + "\n" +
                           run.output.substr(0, 600));
      }
      fs::remove_all(dir);
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) workers.emplace_back(worker);
  for (std::thread& t : workers) t.join();
  for (const std::string& f : failures) ADD_FAILURE() << f;
  EXPECT_EQ(passed + stopped, kCasesPerSource);
  std::printf("%s: %d cases, %d passes, %d stops\n", s.name.c_str(), kCasesPerSource, passed.load(), stopped.load());
}

std::string SourceName(const testing::TestParamInfo<int>& info) {
  const char* const kNames[] = {"PlateExample", "BlockExample", "Frame", "ShellTriangles"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Sources, MutationRun, testing::Values(0, 1, 2, 3), SourceName);

}  // namespace
