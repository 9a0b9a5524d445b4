// The nodal-load and pressure iterators: a scan over every node or element
// finds each block at the word its load-set code gives, zeroes the values
// whose digit is not set, closes the file after the last record of the range
// and opens it afresh on the next scan; a missing file is remembered until the
// iterators are reset for the next pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "model_fixture.h"
#include "platform/platform.h"
#include "store/store.h"

namespace {

using modelfixture::ModelFileTest;
using testkit::ModelBuilder;

TEST_F(ModelFileTest, NodalLoadScanFindsEveryBlockInOrder) {
  ModelBuilder b;
  b.SetNodalLoadSetCode(1021);  // stride 10, base 21
  b.AddNodalLoad(2, 1, 1, {5, 0, 0, 0, 0, 0, 0});
  b.AddNodalLoad(2, 3, 101, {1, 2, 3, 4, 5, 6, 7}, 42);
  b.AddNodalLoad(5, 3, 1000010, {0, -8, 0, 0, 0, 0, 9});
  b.AddNodalLoad(7, 1, 1, {1, 0, 0, 0, 0, 0, 0});  // beyond the limit of the scan
  b.SetWord(".LOD", 2, 20, 2020);
  b.SetWord(".LOD", 2, 12, 1212);
  Write(b);
  const int32_t word = ModelBuilder::LoadSetWord(1021, 3);
  ASSERT_EQ(word, 41);
  std::map<int32_t, tava::NodalLoadEntry> found;
  for (int32_t n = 1; n <= 6; ++n) {
    tava::NodalLoadEntry e{};
    if (tava::ReadNodalLoad(6, n, word, e) == 1) found[n] = e;
  }
  ASSERT_EQ(found.size(), 2u);
  const auto& a = found.at(2);
  EXPECT_EQ(a.Node, 2);
  EXPECT_EQ(a.BlockWord0, 42);
  EXPECT_EQ(a.DigitCode, 101);
  EXPECT_EQ(a.HeadWords[11], 1212);
  EXPECT_EQ(a.HeadWord20, 2020);
  const double expected[7] = {1, 0, 3, 0, 0, 0, 0};  // digits 1 and 3 only
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a.Values[i], expected[i]) << i;
  EXPECT_EQ(found.at(5).Values[1], -8.0);
  EXPECT_EQ(found.at(5).Values[6], 9.0);
  // Load case 1 of node 2 lies at the base word.
  tava::NodalLoadEntry e{};
  EXPECT_EQ(tava::ReadNodalLoad(6, 2, 21, e), 1);
  EXPECT_EQ(e.Values[0], 5.0);
}

// A load-set code of 203 puts load case 1 at word 3, over head words 3 to 11:
// the block is read from there like any other, without a stop.
TEST_F(ModelFileTest, LoadBlockOverTheHeadIsRead) {
  ModelBuilder b;
  b.AddNodalLoad(2, 1, 1, {5, 0, 0, 0, 0, 0, 0});
  b.SetWord(".LOD", 2, 3, 77);
  b.SetWord(".LOD", 2, 4, 101);
  b.SetWordFloat(".LOD", 2, 5, 1.5f);
  b.SetWordFloat(".LOD", 2, 6, 9.0f);
  b.SetWordFloat(".LOD", 2, 7, 2.5f);
  Write(b);
  const int32_t word = ModelBuilder::LoadSetWord(203, 1);
  ASSERT_EQ(word, 3);
  tava::NodalLoadEntry e{};
  ASSERT_EQ(tava::ReadNodalLoad(5, 2, word, e), 1);
  EXPECT_EQ(e.BlockWord0, 77);
  EXPECT_EQ(e.DigitCode, 101);
  EXPECT_EQ(e.HeadWords[2], 77);  // head word 3 is the block's first word
  const double expected[7] = {1.5, 0, 2.5, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(e.Values[i], expected[i]) << i;
}

TEST_F(ModelFileTest, PressureScanKeepsTheSeventhValue) {
  ModelBuilder b;
  b.AddPressure(3, 2, 1000004, {1.5f, 2, 3, 4, 5, 6, 7.5f});
  b.AddPressure(4, 2, 0, {1, 1, 1, 1, 1, 1, 1});
  b.SetWord(".PSR", 3, 10, 1010);
  Write(b);
  const int32_t word = ModelBuilder::LoadSetWord(testkit::kDefaultPressureSetCode, 2);
  tava::PressureEntry* p = nullptr;
  EXPECT_EQ(tava::ReadElementPressure(9, 1, word, p), 0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(tava::ReadElementPressure(9, 3, word, p), 1);
  EXPECT_EQ(p->Head[0], 3);
  EXPECT_EQ(p->Head[10], 1010);
  EXPECT_EQ(p->DigitCode, 1000004);
  const float expected[7] = {1.5f, 0, 0, 0, 0, 0, 7.5f};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p->Values[i], expected[i]) << i;
  EXPECT_EQ(tava::ReadElementPressure(9, 4, word, p), 0);  // a block with a zero code
}

TEST_F(ModelFileTest, LastRecordClosesTheFileAndTheNextScanReopensIt) {
  auto write = [&](float value) {
    ModelBuilder b;
    b.AddNodalLoad(1, 1, 1, {value, 0, 0, 0, 0, 0, 0});
    b.AddNodalLoad(3, 1, 1, {value, 0, 0, 0, 0, 0, 0});
    Write(b);
  };
  auto scan = [&](int32_t limit) {
    std::vector<double> v;
    for (int32_t n = 1; n <= 3; ++n) {
      tava::NodalLoadEntry e{};
      if (tava::ReadNodalLoad(limit, n, 21, e)) v.push_back(e.Values[0]);
    }
    return v;
  };
  write(1.0f);
  EXPECT_EQ(scan(3), (std::vector<double>{1.0, 1.0}));
  write(2.0f);  // the scan above read node 3, the last: this one opens the new file
  EXPECT_EQ(scan(3), (std::vector<double>{2.0, 2.0}));
}

TEST_F(ModelFileTest, MissingLoadFileIsRememberedUntilTheNextPass) {
  tava::NodalLoadEntry e{};
  tava::PressureEntry* p = nullptr;
  EXPECT_EQ(tava::ReadNodalLoad(5, 1, 21, e), 0);
  EXPECT_EQ(tava::ReadElementPressure(5, 1, 11, p), 0);
  ModelBuilder b;
  b.AddNodalLoad(1, 1, 1, {4, 0, 0, 0, 0, 0, 0});
  b.AddPressure(1, 1, 1, {4, 0, 0, 0, 0, 0, 0});
  Write(b);
  EXPECT_EQ(tava::ReadNodalLoad(5, 1, 21, e), 0);
  EXPECT_EQ(tava::ReadElementPressure(5, 1, 11, p), 0);
  tava::ResetModelFileIterators();
  EXPECT_EQ(tava::ReadNodalLoad(5, 1, 21, e), 1);
  EXPECT_EQ(tava::ReadElementPressure(5, 1, 11, p), 1);
  EXPECT_EQ(p->Values[0], 4.0f);
}

// The key index kept from one scan to the next gives the records that a
// scan of a freshly opened file gives: records moved to other keys between
// scans (same header and length), values changed, a store close between
// scans, and the walk from record to record of NextNodalLoadKey.
TEST_F(ModelFileTest, KeptKeyIndexGivesTheRecordsOfAFreshScan) {
  auto write = [&](std::vector<int32_t> nodes, float value) {
    ModelBuilder b;
    for (int32_t n : nodes) b.AddNodalLoad(n, 1, 1, {value + static_cast<float>(n), 0, 0, 0, 0, 0, 0});
    Write(b);
  };
  auto scan = [&] {
    std::vector<std::pair<int32_t, double>> v;
    for (int32_t n = 1; n <= 4; ++n) {
      tava::NodalLoadEntry e{};
      if (tava::ReadNodalLoad(4, n, 21, e)) v.emplace_back(n, e.Values[0]);
    }
    return v;
  };
  auto walk = [&] {
    std::vector<std::pair<int32_t, double>> v;
    for (int32_t n = tava::NextNodalLoadKey(4, 1); n != 0; n = n < 4 ? tava::NextNodalLoadKey(4, n + 1) : 0) {
      tava::NodalLoadEntry e{};
      if (tava::ReadNodalLoad(4, n, 21, e)) v.emplace_back(n, e.Values[0]);
    }
    return v;
  };
  auto fresh = [&] {
    tava::ResetModelFileIterators();
    auto v = scan();
    tava::ResetModelFileIterators();
    return v;
  };
  const std::vector<std::vector<int32_t>> layouts = {{2, 4}, {1, 4}, {3, 4}, {1, 2, 4}, {1, 3, 4}, {4}};
  for (size_t i = 0; i < layouts.size(); ++i) {
    // Written after a scan that kept the index of the layout before.
    if (i % 3 == 2) tava::CloseAllStoreFiles();
    write(layouts[i], static_cast<float>(10 * i));
    const auto first = i % 2 == 0 ? scan() : walk();
    const auto second = scan();  // takes the index of this layout back
    const auto third = walk();
    const auto expected = fresh();
    ASSERT_EQ(expected.size(), layouts[i].size());
    EXPECT_EQ(first, expected) << i;
    EXPECT_EQ(second, expected) << i;
    EXPECT_EQ(third, expected) << i;
    scan();
  }
  // Values changed under an unchanged index are read afresh.
  write({1, 4}, 200.0f);
  EXPECT_EQ(walk(), (std::vector<std::pair<int32_t, double>>{{1, 201.0}, {4, 204.0}}));
}

// Everything a scan of every key gives at load-set word r: return codes and
// entries, byte for byte.
struct ScanBytes {
  std::vector<int32_t> Found;
  std::vector<unsigned char> Bytes;
  bool operator==(const ScanBytes&) const = default;
};
ScanBytes ScanNodalLoads(int32_t limit, int32_t r) {
  ScanBytes s;
  for (int32_t n = 1; n <= limit; ++n) {
    tava::NodalLoadEntry e;
    std::memset(&e, 0x5a, sizeof e);
    s.Found.push_back(tava::ReadNodalLoad(limit, n, r, e));
    const auto* b = reinterpret_cast<const unsigned char*>(&e);
    s.Bytes.insert(s.Bytes.end(), b, b + sizeof e);
  }
  return s;
}
ScanBytes ScanPressures(int32_t limit, int32_t r) {
  ScanBytes s;
  for (int32_t e = 1; e <= limit; ++e) {
    tava::PressureEntry* p = nullptr;
    s.Found.push_back(tava::ReadElementPressure(limit, e, r, p));
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    if (s.Found.back() != 0) s.Bytes.insert(s.Bytes.end(), b, b + sizeof *p);
  }
  return s;
}

int32_t BlockSizeOf(const std::string& path) {
  int32_t s = 0;
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(&s), sizeof s);
  return s;
}

// The records read through the view of the mapped file are those read
// through the chunk (file services other than the POSIX layer map nothing):
// every block word from the first to the last that the record holds, the
// first and later scans, absent records and zero codes among them.
TEST_F(ModelFileTest, MappedScansGiveTheBytesOfChunkedScans) {
  ModelBuilder b;
  constexpr int32_t kKeys = 700;  // files of well over one chunk
  for (int32_t k = 1; k <= kKeys; ++k) {
    if (k % 7 == 3) continue;
    for (int32_t lc = 1; lc <= 50; lc += 1 + k % 5) {
      const float v = static_cast<float>(k) * 0.25f + static_cast<float>(lc);
      b.AddNodalLoad(k, lc, k % 11 == 0 ? 0 : 1000000 + 111 * (k % 9), {v, -v, 2 * v, 3, 4, 5, 6}, lc);
      b.AddPressure(k, lc, k % 13 == 0 ? 0 : 101010 + (k % 3), {v, 1, 2, -v, 4, 5, 7});
    }
  }
  b.SetWord(".LOD", 40, 0, 0);  // absent records in the index
  b.SetWord(".PSR", kKeys, 0, 0);
  Write(b);
  const int32_t lodWords = BlockSizeOf(stem_ + ".LOD") / 4, psrWords = BlockSizeOf(stem_ + ".PSR") / 4;
  ASSERT_GE(lodWords, 21 + 9 * 50);
  ASSERT_GE(psrWords, 11 + 8 * 50);
  std::vector<ScanBytes> mapped, chunked;
  auto scanAll = [&](std::vector<ScanBytes>& out) {
    for (int32_t r : {0, 3, 21, 30, 21 + 9 * 49, lodWords - 9}) out.push_back(ScanNodalLoads(kKeys, r));
    for (int32_t r : {0, 5, 11, 19, 11 + 8 * 49, psrWords - 8}) out.push_back(ScanPressures(kKeys, r));
  };
  scanAll(mapped);
  scanAll(mapped);  // the views kept from the scans before
  tava::ResetModelFileIterators();
  static const tava::platform::FileServices passThrough = tava::platform::PosixFileServices();
  tava::platform::SetFileServices(&passThrough);
  scanAll(chunked);
  scanAll(chunked);
  tava::platform::SetFileServices(nullptr);
  ASSERT_EQ(mapped.size(), chunked.size());
  for (size_t i = 0; i < mapped.size(); ++i) EXPECT_TRUE(mapped[i] == chunked[i]) << i;
  int32_t found = 0;
  for (int32_t f : mapped[2].Found) found += f;
  EXPECT_GT(found, 100);
}

// A scan sees the file as it is now when it was written again between scans:
// in place with the same length, or replaced by another file of the same
// length, after a scan that closed it or one that left it open (its last
// record absent). A file cut short while a scan left it open is not read past
// its new end: the records that lay beyond it read as absent.
TEST_F(ModelFileTest, ScansSeeTheFileAsWrittenSinceTheScanBefore) {
  constexpr int32_t kKeys = 3000;  // several megabytes: a cut leaves whole pages of a view beyond the end
  auto model = [&](float value, int32_t keys, bool lastAbsent) {
    ModelBuilder b;
    for (int32_t k = 1; k <= keys; ++k) b.AddNodalLoad(k, 1, 1, {value + static_cast<float>(k), 0, 0, 0, 0, 0, 0});
    if (lastAbsent) b.SetWord(".LOD", keys, 0, 0);
    return b;
  };
  auto sum = [&](int32_t limit) {
    double total = 0.0;
    for (int32_t n = 1; n <= limit; ++n) {
      tava::NodalLoadEntry e{};
      if (tava::ReadNodalLoad(limit, n, 21, e)) total += e.Values[0];
    }
    return total;
  };
  auto expected = [](float value, int32_t keys) {
    double total = 0.0;
    for (int32_t k = 1; k <= keys; ++k) total += static_cast<double>(value + static_cast<float>(k));
    return total;
  };
  const std::string other = (dir_ / "other").string();
  for (const bool lastAbsent : {false, true}) {
    const int32_t read = lastAbsent ? kKeys - 1 : kKeys;
    tava::ResetModelFileIterators();
    Write(model(1.0f, kKeys, lastAbsent));
    EXPECT_EQ(sum(kKeys), expected(1.0f, read)) << lastAbsent;
    Write(model(2.0f, kKeys, lastAbsent));  // in place
    EXPECT_EQ(sum(kKeys), expected(2.0f, read)) << lastAbsent;
    ASSERT_TRUE(model(3.0f, kKeys, lastAbsent).Write(other));
    std::filesystem::rename(other + ".LOD", stem_ + ".LOD");
    // A file left open is still the one that was opened.
    EXPECT_EQ(sum(kKeys), expected(lastAbsent ? 2.0f : 3.0f, read)) << lastAbsent;
  }
  // Cut to four records while left open.
  tava::ResetModelFileIterators();
  Write(model(5.0f, kKeys, true));
  EXPECT_EQ(sum(kKeys), expected(5.0f, kKeys - 1));
  Write(model(4.0f, 4, true));
  EXPECT_EQ(sum(kKeys), 0.0);
  tava::ResetModelFileIterators();
  EXPECT_EQ(sum(kKeys), expected(4.0f, 3));
}

TEST_F(ModelFileTest, ZeroLimitMarksTheFileMissing) {
  ModelBuilder b;
  b.AddNodalLoad(1, 1, 1, {4, 0, 0, 0, 0, 0, 0});
  Write(b);
  tava::NodalLoadEntry e{};
  EXPECT_EQ(tava::ReadNodalLoad(0, 1, 21, e), 0);
  EXPECT_EQ(tava::ReadNodalLoad(5, 1, 21, e), 0);
}

}  // namespace
