// Scan of a large store: every field of each of 1 000 000 records of 32 fields
// read record by record through ReadStoreReals, against one sequential read
// of the same file through a raw slot. The store's scan also counts the bytes
// it writes (a read-only scan writes none). The file is made by the test kit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/store.h"
#include "testkit/store_file.h"

namespace {

constexpr int32_t kRecords = 1000000;
constexpr int32_t kFields = 32;
constexpr char kExtensions[18][5] = {".MAS", ".NOD", ".RLC", ".MAT", ".ILC", ".DSP", ".BML", ".SUB", ".INI",
                                     ".ITC", ".ICT", ".DVA", ".ONC", ".OEC", ".DYN", ".WMT", ".JB2", ".MSH"};

int64_t g_bytesWritten = 0;
std::string g_folder;  // the temporary folder, once made
bool CountingWriteAt(tava::platform::FileHandle file, const void* buffer, int64_t length, int64_t offset) {
  g_bytesWritten += length;
  return tava::platform::PosixFileServices().WriteAt(file, buffer, length, offset);
}

// The problem path of a .NOD of kRecords nodes, written once per run.
const std::string& ProblemPath() {
  static const std::string path = [] {
    std::string dir = std::filesystem::temp_directory_path().string() + "/tava_store_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    g_folder = dir;
    testkit::StoreFileWriter nod(kFields, kRecords);
    std::vector<float> values(kFields - 1);
    for (int32_t k = 1; k <= kRecords; ++k) {
      for (int32_t f = 0; f < kFields - 1; ++f) values[static_cast<size_t>(f)] = static_cast<float>(k) + 0.01f * f;
      nod.SetFloats(k, 2, values);
    }
    nod.Write(dir + "/bench.NOD");
    return dir + "/bench";
  }();
  return path;
}

void BM_StoreScanByRecord(benchmark::State& state) {
  const std::string& path = ProblemPath();
  static tava::platform::FileServices counting = [] {
    tava::platform::FileServices s = tava::platform::PosixFileServices();
    s.WriteAt = CountingWriteAt;
    return s;
  }();
  tava::platform::SetFileServices(&counting);
  g_bytesWritten = 0;
  float record[kFields];
  double sum = 0;
  for (auto _ : state) {
    tava::InitRecordStore(path.c_str(), static_cast<int32_t>(path.size()), kExtensions, 18);
    for (int32_t k = 1; k <= kRecords; ++k) {
      tava::ReadStoreReals(tava::kStoreNOD, k, 1, kFields, record);
      sum += record[kFields - 1];
    }
    tava::CloseAllStoreFiles();
  }
  benchmark::DoNotOptimize(sum);
  tava::platform::SetFileServices(nullptr);
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kFields * 4);
  state.counters["bytes_written"] = static_cast<double>(g_bytesWritten);
}
BENCHMARK(BM_StoreScanByRecord)->Unit(benchmark::kMillisecond);

void BM_SequentialFileRead(benchmark::State& state) {
  const std::string file = ProblemPath() + ".NOD";
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    int32_t slot = 0, error = 1;
    tava::OpenRawFile(file.c_str(), slot, error);
    bytes.resize(static_cast<size_t>(tava::RawFileSize(slot)));
    tava::ReadRawBytes(slot, bytes.data(), 0, static_cast<int64_t>(bytes.size()));
    tava::CloseRawFile(slot);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kFields * 4);
}
BENCHMARK(BM_SequentialFileRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
