// Damage done to a problem's files (see damage.h).
#include "damaged/damage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/problem_folder.h"

namespace damage {

namespace fs = std::filesystem;

// Opening for both reading and writing keeps the bytes around the word and does not create a
// missing file; opening for output alone would empty the file first.
void PutWord(const std::string& path, int64_t offset, int32_t value) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(reinterpret_cast<const char*>(&value), 4);
}

int32_t GetWord(const std::string& path, int64_t offset) {
  std::ifstream f(path, std::ios::binary);
  // Stays 0 when the file does not open or the offset lies at its end.
  int32_t value = 0;
  f.seekg(offset);
  f.read(reinterpret_cast<char*>(&value), 4);
  return value;
}

int64_t SizeOf(const std::string& path) { return static_cast<int64_t>(fs::file_size(path)); }

void CutTo(const std::string& path, int64_t size) { fs::resize_file(path, static_cast<uintmax_t>(size)); }

void Append(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::app);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Keys count from 1 and an entry takes 4 bytes, so key 3 lies 8 bytes after the first entry.
int64_t IndexByte(const std::string& path, int32_t key) {
  return testkit::StoreFileReader(path).FirstIndexByte() + 4LL * (key - 1);
}

// The block is found through the key's index entry as it stands on disk, so an entry changed
// earlier through IndexByte moves the result.
int64_t RecordByte(const std::string& path, int32_t key) {
  const testkit::StoreFileReader r(path);
  return r.DataBlockByte(r.IndexEntry(key));
}

testsupport::HostRun RunPass(const std::string& stem, double timeoutSeconds) {
  // The stem is split so that the child runs in the problem's folder and is given the bare name.
  const fs::path p(stem);
  testsupport::HostRunOptions o;
  o.workdir = p.parent_path().string();
  o.environment = {"TAVA_TEST_CLOCK=1700000000"};
  o.timeoutSeconds = timeoutSeconds;
  return testsupport::RunHostProgram({"0", p.filename().string()}, o);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> PassOutputs(const std::string& dir) {
  static const std::set<std::string> kInputs = {".MAS", ".NOD", ".EGR", ".ELE", ".DSP", ".MAT", ".RLC",
                                                ".CSY", ".LOD", ".PSR", ".SL1", ".SL2", ".LOG"};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (kInputs.count(e.path().extension().string()) != 0) continue;
    out.emplace_back(name, testsupport::ReadFileBytes(e.path().string()));
  }
  // Directory order is unspecified; sorting by name lets two results be compared directly.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace damage
