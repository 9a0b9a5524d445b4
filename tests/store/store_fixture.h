// Fixture of the record-store tests: a fresh folder per test with the problem
// path <folder>/beam, the eighteen store extensions, and a file layer that
// counts the bytes written so that a test can see a pass that writes nothing.
// Builds its files with the test kit's store writer only.
#ifndef TAVA_TESTS_STORE_STORE_FIXTURE_H
#define TAVA_TESTS_STORE_STORE_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/store.h"
#include "testkit/store_file.h"

namespace storetest {

inline constexpr char kExtensions[18][5] = {".MAS", ".NOD", ".RLC", ".MAT", ".ILC", ".DSP", ".BML", ".SUB", ".INI",
                                            ".ITC", ".ICT", ".DVA", ".ONC", ".OEC", ".DYN", ".WMT", ".JB2", ".MSH"};

// Counts every write that reaches the file layer.
inline int64_t g_bytesWritten = 0;
inline bool CountingWriteAt(tava::platform::FileHandle file, const void* buffer, int64_t length, int64_t offset) {
  g_bytesWritten += length;
  return tava::platform::PosixFileServices().WriteAt(file, buffer, length, offset);
}
inline const tava::platform::FileServices& CountingFileServices() {
  static tava::platform::FileServices services = [] {
    tava::platform::FileServices s = tava::platform::PosixFileServices();
    s.WriteAt = CountingWriteAt;
    return s;
  }();
  return services;
}

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = testing::TempDir() + "tava_store_" + std::to_string(::getpid()) + "_" + name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    base_ = dir_ + "/beam";
    for (int32_t k = 1; k <= 18; ++k) tava::PresetStoreFile(k, 0, 0);
    tava::platform::SetFileServices(&CountingFileServices());
    g_bytesWritten = 0;
  }
  void TearDown() override {
    tava::CloseAllStoreFiles();
    tava::platform::SetFileServices(nullptr);
    std::filesystem::remove_all(dir_);
  }

  std::string PathOf(int32_t store) const { return base_ + kExtensions[store - 1]; }
  void Write(int32_t store, const testkit::StoreFileWriter& writer) const {
    ASSERT_TRUE(writer.Write(PathOf(store)));
  }
  // One pass's set-up of the store on the problem path.
  void Init() const { tava::InitRecordStore(base_.c_str(), static_cast<int32_t>(base_.size()), kExtensions, 18); }
  std::vector<uint8_t> Bytes(int32_t store) const { return testkit::StoreFileReader(PathOf(store)).Bytes(); }
  bool Exists(int32_t store) const { return std::filesystem::exists(PathOf(store)); }

  std::string dir_, base_;
};

}  // namespace storetest

#endif  // TAVA_TESTS_STORE_STORE_FIXTURE_H
