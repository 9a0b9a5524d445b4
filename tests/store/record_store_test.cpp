// The keyed record store against files made by the test kit: reads of every
// kind on present, absent and unregistered files and records, writes and the
// header on close, the record cache and the pool shares, the preset .DYN,
// refused geometries and a second pass in the same process.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/host.h"
#include "store/store.h"
#include "store_fixture.h"

namespace {

using namespace tava;
using storetest::g_bytesWritten;
using testkit::StoreFileReader;
using testkit::StoreFileWriter;

using RecordStoreTest = storetest::StoreTest;

int32_t Bits(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Every read call (ints, reals, one field, a run) gives the stored words, or
// zeros where there is no file, no record or no such field.
TEST_F(RecordStoreTest, EveryReadCallGivesStoredWordsOrZeros) {
  StoreFileWriter nod(12, 20);
  nod.SetInts(3, 2, {21, 22, 23});
  nod.SetFloat(3, 6, 1.5f);
  nod.SetInt(3, 12, 99);
  nod.SetInt(7, 2, 71);
  Write(kStoreNOD, nod);
  Init();

  struct Case {
    const char* what;
    int32_t store, key, first, n;
    std::vector<int32_t> words;
  };
  const Case cases[] = {
      {"run of a present record", kStoreNOD, 3, 1, 4, {3, 21, 22, 23}},
      {"float field", kStoreNOD, 3, 6, 1, {Bits(1.5f)}},
      {"absent record", kStoreNOD, 2, 1, 3, {0, 0, 0}},
      {"key past the capacity", kStoreNOD, 21, 1, 2, {0, 0}},
      {"key 0", kStoreNOD, 0, 1, 1, {0}},
      {"negative key", kStoreNOD, -4, 1, 1, {0}},
      {"run past the last field", kStoreNOD, 3, 11, 4, {0, 99, 0, 0}},
      {"run before the first field", kStoreNOD, 3, -1, 3, {0, 0, 3}},
      {"unregistered file", kStoreRLC, 1, 1, 2, {0, 0}},
      {"store 0", 0, 1, 1, 1, {0}},
      {"store past the table", 19, 1, 1, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> ints(c.words.size(), 0x55555555);
    ReadStoreInts(c.store, c.key, c.first, c.n, ints.data());
    EXPECT_EQ(ints, c.words);
    std::vector<float> reals(c.words.size(), 7.0f);
    ReadStoreReals(c.store, c.key, c.first, c.n, reals.data());
    for (size_t i = 0; i < reals.size(); ++i) EXPECT_EQ(Bits(reals[i]), c.words[i]);
    EXPECT_EQ(ReadStoreInt(c.store, c.key, c.first), c.words[0]);
    EXPECT_EQ(Bits(ReadStoreReal(c.store, c.key, c.first)), c.words[0]);
  }
  EXPECT_EQ(GetHighestRecordKey(kStoreNOD), 7);
  EXPECT_EQ(GetHighestRecordKey(kStoreRLC), 0);

  // Writes into an unregistered file neither create it nor fail.
  WriteStoreInt(kStoreRLC, 1, 2, 5);
  CloseStoreFile(kStoreRLC, 0);
  EXPECT_FALSE(Exists(kStoreRLC));
}

TEST_F(RecordStoreTest, FileWithoutRecordsReadsZerosAndIgnoresWrites) {
  StoreFileWriter nod(8, 10);
  nod.SetFreeBlocks(1);
  nod.SetIndexEntry(2, 1);  // an entry that the header's record count does not count
  Write(kStoreNOD, nod);
  const auto before = Bytes(kStoreNOD);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 2, 1), 0);
  WriteStoreInt(kStoreNOD, 2, 3, 42);
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 2, 3), 0);
  CloseAllStoreFiles();
  EXPECT_EQ(Bytes(kStoreNOD), before);
  EXPECT_EQ(g_bytesWritten, 0);
}

TEST_F(RecordStoreTest, RunOptionsFieldsAreShiftedByTheKey) {
  StoreFileWriter mas(10, 40);
  mas.SetInt(3, 6, 56);
  mas.SetInt(3, 10, 510);
  Write(kStoreMAS, mas);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreMAS, 3, 5), 56);   // sixth word of record 3
  EXPECT_EQ(ReadStoreInt(kStoreMAS, 3, 0), 3);    // the key word
  EXPECT_EQ(ReadStoreInt(kStoreMAS, 3, 9), 510);  // the last stored field
  EXPECT_EQ(ReadStoreInt(kStoreMAS, 3, 10), 0);   // beyond the record
  WriteStoreInt(kStoreMAS, 3, 5, 99);
  CloseStoreFile(kStoreMAS, 1);
  EXPECT_EQ(StoreFileReader(PathOf(kStoreMAS)).Int(3, 6), 99);
}

TEST_F(RecordStoreTest, WritingAnAbsentRunOptionsRecordLeavesTheFileUnchanged) {
  StoreFileWriter mas(40, 60);
  for (int32_t r = 1; r <= 24; ++r) mas.SetInt(r, 2, r);
  Write(kStoreMAS, mas);
  const auto before = Bytes(kStoreMAS);
  Init();
  WriteStoreInt(kStoreMAS, 25, 1, 7);
  WriteStoreReal(kStoreMAS, 25, 2, 7.0f);
  EXPECT_EQ(ReadStoreInt(kStoreMAS, 25, 1), 0);
  CloseAllStoreFiles();
  EXPECT_EQ(Bytes(kStoreMAS), before);
}

TEST_F(RecordStoreTest, WrittenFieldsReadBackBeforeAndAfterClose) {
  StoreFileWriter nod(12, 20);
  for (int32_t k = 1; k <= 3; ++k) nod.SetInt(k, 2, 10 * k);
  Write(kStoreNOD, nod);
  Init();
  WriteStoreInt(kStoreNOD, 2, 4, 42);
  WriteStoreReal(kStoreNOD, 2, 5, 2.5f);
  const int32_t run[3] = {7, 8, 9};
  WriteStoreFields(kStoreNOD, 2, 7, 3, run);
  int32_t got[9];
  ReadStoreInts(kStoreNOD, 2, 1, 9, got);
  EXPECT_EQ(std::vector<int32_t>(got, got + 9), (std::vector<int32_t>{2, 20, 0, 42, Bits(2.5f), 0, 7, 8, 9}));
  CloseStoreFile(kStoreNOD, 1);

  nod.SetInt(2, 4, 42);
  nod.SetFloat(2, 5, 2.5f);
  nod.SetInts(2, 7, {7, 8, 9});
  EXPECT_EQ(Bytes(kStoreNOD), nod.Bytes());  // only those fields changed
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 2, 8), 8);  // the file reopens on use
}

// Mode 0 rewrites the header words and the descriptors (kind 1); closing all
// files leaves block 1 and the descriptors as they were.
TEST_F(RecordStoreTest, CloseModesAndTheHeader) {
  StoreFileWriter nod(12, 20);
  nod.SetInt(1, 2, 5);
  nod.SetInt(4, 2, 6);
  nod.SetHeaderWord(3, 1234);
  nod.SetHeaderWord(7, 5678);
  nod.SetFreeBlocks(2);
  nod.SetFieldKind(2, 7);
  nod.SetByte(100, 0xAB);  // block 1 past the header words
  Write(kStoreNOD, nod);
  const auto original = Bytes(kStoreNOD);

  Init();
  WriteStoreInt(kStoreNOD, 4, 3, 77);
  CloseAllStoreFiles();
  auto after = Bytes(kStoreNOD);
  ASSERT_EQ(after.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 2 * 128, after.begin()));
  EXPECT_EQ(StoreFileReader(PathOf(kStoreNOD)).Int(4, 3), 77);

  EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 2), 5);
  CloseStoreFile(kStoreNOD, 0);
  StoreFileReader r(PathOf(kStoreNOD));
  const int32_t header[9] = {128, 20, 12, 1234, 2, 2, 3, 5678, 4};
  for (int32_t w = 0; w < 9; ++w) EXPECT_EQ(r.HeaderWord(w), header[w]) << "header word " << w;
  for (int32_t f = 1; f <= 12; ++f) {
    EXPECT_EQ(r.FieldKind(f), 1) << "field " << f;
    EXPECT_EQ(r.FieldSize(f), 4) << "field " << f;
  }
  EXPECT_EQ(r.Bytes()[100], 0xAB);
  EXPECT_EQ(r.WordAt(r.DataBlockByte(3)), 4);  // the free chain is untouched
}

// Cache sequence A, B, A: loading B writes A's changed block back, loading A
// writes B's back; a read-only sequence writes nothing.
TEST_F(RecordStoreTest, CacheWritesAChangedBlockBackWhenAnotherIsLoaded) {
  StoreFileWriter nod(12, 20);
  nod.SetInt(1, 2, 1);
  nod.SetInt(9, 2, 9);
  Write(kStoreNOD, nod);
  Init();

  EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 2), 1);
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 9, 2), 9);
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 2), 1);
  EXPECT_EQ(g_bytesWritten, 0);

  WriteStoreInt(kStoreNOD, 1, 3, 13);
  EXPECT_EQ(StoreFileReader(PathOf(kStoreNOD)).Int(1, 3), 0);  // held in the cache
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 9, 2), 9);
  EXPECT_EQ(StoreFileReader(PathOf(kStoreNOD)).Int(1, 3), 13);
  WriteStoreInt(kStoreNOD, 9, 3, 93);
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 3), 13);
  EXPECT_EQ(StoreFileReader(PathOf(kStoreNOD)).Int(9, 3), 93);
  EXPECT_EQ(g_bytesWritten, 2 * 128);
}

// Two files of 6656-byte blocks: the second opened finds no room in the
// 8000-byte cache pool, writes straight through and reads the same values.
TEST_F(RecordStoreTest, FileWithoutRoomInTheCachePoolWorksOnDisk) {
  for (int32_t store : {kStoreNOD, kStoreRLC}) {
    StoreFileWriter w(1650, 10);
    for (int32_t k = 1; k <= 10; ++k) w.SetInt(k, 1650, 1000 * store + k);
    Write(store, w);
  }
  Init();
  for (int32_t store : {kStoreNOD, kStoreRLC})
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(ReadStoreInt(store, k, 1650), 1000 * store + k);
  WriteStoreInt(kStoreNOD, 4, 1649, 41);
  WriteStoreInt(kStoreRLC, 4, 1649, 42);
  EXPECT_EQ(StoreFileReader(PathOf(kStoreNOD)).Int(4, 1649), 0);   // cached
  EXPECT_EQ(StoreFileReader(PathOf(kStoreRLC)).Int(4, 1649), 42);  // on disk at once
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 4, 1649), 41);
  EXPECT_EQ(ReadStoreInt(kStoreRLC, 4, 1649), 42);
}

// Index pool of 2 x 100 entries: .NOD (50) and .RLC (50) and .MAT (100) all
// fit; closing .RLC moves .MAT's index and cache shares down.
TEST_F(RecordStoreTest, ClosingAFileCompactsThePoolShares) {
  const int32_t caps[] = {0, 0, 50, 50, 100};
  for (int32_t store : {kStoreNOD, kStoreRLC, kStoreMAT}) {
    StoreFileWriter w(8, caps[store]);
    for (int32_t k = 1; k <= caps[store]; k += 7) w.SetInt(k, 2, 100 * store + k);
    Write(store, w);
  }
  Init();
  for (int32_t store : {kStoreNOD, kStoreRLC, kStoreMAT}) EXPECT_EQ(ReadStoreInt(store, 1, 2), 100 * store + 1);
  WriteStoreInt(kStoreMAT, 92, 3, 9092);  // held in .MAT's cache
  CloseStoreFile(kStoreRLC, 1);
  for (int32_t k = 1; k <= 100; k += 7) EXPECT_EQ(ReadStoreInt(kStoreMAT, k, 2), 100 * kStoreMAT + k) << k;
  EXPECT_EQ(StoreFileReader(PathOf(kStoreMAT)).Int(92, 3), 9092);
  EXPECT_EQ(ReadStoreInt(kStoreMAT, 92, 3), 9092);
  for (int32_t store : {kStoreNOD, kStoreRLC})
    for (int32_t k = 1; k <= 50; k += 7) EXPECT_EQ(ReadStoreInt(store, k, 2), 100 * store + k);
}

TEST_F(RecordStoreTest, IndexStaysOnDiskWhenThePoolIsFull) {
  for (int32_t store : {kStoreNOD, kStoreRLC, kStoreMAT}) {
    StoreFileWriter w(8, 100);
    for (int32_t k = 2; k <= 100; k += 3) w.SetInt(k, 2, 100 * store + k);
    Write(store, w);
  }
  Init();
  for (int32_t store : {kStoreNOD, kStoreRLC, kStoreMAT})
    for (int32_t k = 1; k <= 100; ++k)
      EXPECT_EQ(ReadStoreInt(store, k, 2), k % 3 == 2 ? 100 * store + k : 0) << store << " " << k;
}

TEST_F(RecordStoreTest, PresetDynamicResponseStoreIsCreatedEmptyOnFirstRead) {
  PresetStoreFile(kStoreDYN, 500, 32);
  Init();
  EXPECT_FALSE(Exists(kStoreDYN));
  EXPECT_EQ(ReadStoreInt(kStoreDYN, 1, 2), 0);
  ASSERT_TRUE(Exists(kStoreDYN));
  StoreFileReader r(PathOf(kStoreDYN));
  // Header, two descriptor blocks and 16 index blocks of 128 bytes.
  EXPECT_EQ(r.Bytes().size(), 19u * 128);
  const int32_t header[9] = {128, 500, 32, 0, 0, 0, 0, 0, 0};
  for (int32_t w = 0; w < 9; ++w) EXPECT_EQ(r.HeaderWord(w), header[w]) << "header word " << w;
  for (int32_t f = 1; f <= 32; ++f) EXPECT_EQ(r.FieldKind(f) * 10 + r.FieldSize(f), 14) << "field " << f;
  for (int32_t k = 1; k <= 500; ++k) EXPECT_EQ(r.IndexEntry(k), 0);
  EXPECT_EQ(GetHighestRecordKey(kStoreDYN), 0);
}

TEST_F(RecordStoreTest, PresetFileThatExistsIsReadNotReplaced) {
  PresetStoreFile(kStoreDYN, 500, 32);
  StoreFileWriter dyn(32, 500);
  dyn.SetInt(251, 5, 25);
  Write(kStoreDYN, dyn);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreDYN, 251, 5), 25);
  EXPECT_EQ(GetHighestRecordKey(kStoreDYN), 251);
}

// Files whose geometry fails the checks, or whose header and key index
// disagree, read as empty and are never written; a block that holds another
// key's record reads as no record and the file as empty from then on.
TEST_F(RecordStoreTest, RefusedGeometriesReadAsEmpty) {
  struct Case {
    const char* what;
    void (*damage)(StoreFileWriter&);
    int32_t highestKey;  // what GetHighestRecordKey gives
    int32_t key1Field2;  // what key 1 field 2 reads (key 2 reads as absent)
  };
  const Case cases[] = {
      {"block size 0", [](StoreFileWriter& w) { w.SetHeaderWord(0, 0); }, 0, 0},
      {"block size 20000", [](StoreFileWriter& w) { w.SetHeaderWord(0, 20000); }, 0, 0},
      {"block size not a multiple of 4", [](StoreFileWriter& w) { w.SetHeaderWord(0, 130); }, 0, 0},
      {"5000 fields", [](StoreFileWriter& w) { w.SetHeaderWord(2, 5000); }, 0, 0},
      {"no fields", [](StoreFileWriter& w) { w.SetHeaderWord(2, 0); }, 0, 0},
      {"fields beyond the block", [](StoreFileWriter& w) { w.SetHeaderWord(2, 33); }, 0, 0},
      {"descriptor of size 8", [](StoreFileWriter& w) { w.SetFieldSize(3, 8); }, 0, 0},
      {"negative capacity", [](StoreFileWriter& w) { w.SetHeaderWord(1, -1); }, 0, 0},
      {"capacity past 2 GiB", [](StoreFileWriter& w) { w.SetHeaderWord(1, 0x7fffffff); }, 0, 0},
      {"index entry past the end", [](StoreFileWriter& w) { w.SetIndexEntry(2, 9999); }, 0, 0},
      {"negative index entry", [](StoreFileWriter& w) { w.SetIndexEntry(2, -3); }, 0, 0},
      {"two keys share a block", [](StoreFileWriter& w) { w.SetIndexEntry(2, 1); }, 0, 0},
      {"record count above the index", [](StoreFileWriter& w) { w.SetHeaderWord(4, 3); }, 0, 0},
      {"capacity the file cannot hold", [](StoreFileWriter& w) { w.SetHeaderWord(1, 4000); }, 0, 0},
      {"block of another key", [](StoreFileWriter& w) { w.SetInt(2, 1, 7); }, 2, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFileWriter w(32, 16);
    w.SetInt(1, 2, 11);
    w.SetInt(2, 2, 22);
    c.damage(w);
    Write(kStoreNOD, w);
    const auto before = Bytes(kStoreNOD);
    Init();
    EXPECT_EQ(GetHighestRecordKey(kStoreNOD), c.highestKey);
    EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 2), c.key1Field2);
    int32_t run[40];
    ReadStoreInts(kStoreNOD, 2, 1, 40, run);
    for (int32_t v : run) EXPECT_EQ(v, 0);
    WriteStoreInt(kStoreNOD, 2, 2, 5);
    EXPECT_EQ(ReadStoreInt(kStoreNOD, 2, 2), 0);
    CloseStoreFile(kStoreNOD, 1);
    EXPECT_EQ(Bytes(kStoreNOD), before);
  }
}

TEST_F(RecordStoreTest, HighestKeyStaysWithinTheCapacity) {
  StoreFileWriter w(32, 16);
  w.SetInt(2, 2, 22);
  w.SetHeaderWord(8, 0x7fffffff);
  Write(kStoreNOD, w);
  Init();
  EXPECT_EQ(GetHighestRecordKey(kStoreNOD), 16);
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 2, 2), 22);
}

TEST_F(RecordStoreTest, TruncatedFileReadsAsEmpty) {
  std::ofstream(PathOf(kStoreNOD), std::ios::binary) << "abc";
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 1), 0);
  EXPECT_EQ(GetHighestRecordKey(kStoreNOD), 0);
}

// The header's own block size is used, also when it is not the standard one.
TEST_F(RecordStoreTest, HeaderBlockSizeIsKept) {
  for (int32_t S : {200, 256, 12288}) {
    SCOPED_TRACE(S);
    StoreFileWriter w(10, 30, S);
    for (int32_t k = 1; k <= 30; k += 4) w.SetInts(k, 2, {k, 2 * k, 3 * k});
    Write(kStoreNOD, w);
    Init();
    EXPECT_EQ(ReadStoreInt(kStoreNOD, 29, 4), 87);
    WriteStoreInt(kStoreNOD, 13, 10, -13);
    CloseStoreFile(kStoreNOD, 0);
    w.SetInt(13, 10, -13);
    EXPECT_EQ(Bytes(kStoreNOD), w.Bytes());
  }
}

// A scan fills the read-ahead window; writes made afterwards are what the
// next scan and the disk see, with a cache and without one.
void ScanWriteScan(int32_t store, StoreFileWriter& w, int32_t records, const std::string& path) {
  for (int32_t k = 1; k <= records; ++k) ASSERT_EQ(ReadStoreInt(store, k, 2), k);
  WriteStoreInt(store, 10, 2, -10);
  WriteStoreInt(store, 150, 2, -150);
  w.SetInt(10, 2, -10);
  w.SetInt(150, 2, -150);
  for (int32_t k = 1; k <= records; ++k) ASSERT_EQ(ReadStoreInt(store, k, 2), w.GetInt(k, 2)) << k;
  CloseStoreFile(store, 0);
  EXPECT_EQ(StoreFileReader(path).Bytes(), w.Bytes());
}

TEST_F(RecordStoreTest, ReadAheadFollowsWritesWithACache) {
  StoreFileWriter w(32, 300);
  for (int32_t k = 1; k <= 200; ++k) w.SetInt(k, 2, k);
  Write(kStoreNOD, w);
  Init();
  ScanWriteScan(kStoreNOD, w, 200, PathOf(kStoreNOD));
}

TEST_F(RecordStoreTest, ReadAheadFollowsWritesWithoutACache) {
  StoreFileWriter big(1650, 4);
  big.AddRecord(1);
  Write(kStoreMAT, big);
  StoreFileWriter w(1650, 300);
  for (int32_t k = 1; k <= 200; ++k) w.SetInt(k, 2, k);
  Write(kStoreNOD, w);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreMAT, 1, 1), 1);  // takes the cache pool
  ScanWriteScan(kStoreNOD, w, 200, PathOf(kStoreNOD));
}

TEST_F(RecordStoreTest, NextPassWritesBackWhatAnEarlierPassLeftOpen) {
  StoreFileWriter nod(12, 20);
  nod.AddRecord(5);
  Write(kStoreNOD, nod);
  Init();
  WriteStoreInt(kStoreNOD, 5, 9, 59);
  Init();
  EXPECT_EQ(StoreFileReader(PathOf(kStoreNOD)).Int(5, 9), 59);
}

// Between two passes the host deletes .RLC and regrows .NOD: the next pass
// reads .RLC as empty without creating it and reads .NOD with its new form.
TEST_F(RecordStoreTest, EachPassProbesTheFilesAfresh) {
  StoreFileWriter nod(12, 20);
  nod.SetInt(5, 12, 512);
  Write(kStoreNOD, nod);
  StoreFileWriter rlc(8, 4);
  rlc.SetInt(1, 2, 7);
  Write(kStoreRLC, rlc);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 5, 12), 512);
  EXPECT_EQ(ReadStoreInt(kStoreRLC, 1, 2), 7);
  CloseAllStoreFiles();

  std::filesystem::remove(PathOf(kStoreRLC));
  StoreFileWriter grown(40, 60);
  grown.SetInt(50, 40, 4050);
  Write(kStoreNOD, grown);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreRLC, 1, 2), 0);
  EXPECT_EQ(GetHighestRecordKey(kStoreRLC), 0);
  EXPECT_FALSE(Exists(kStoreRLC));
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 50, 40), 4050);
  EXPECT_EQ(GetHighestRecordKey(kStoreNOD), 50);
}

TEST_F(RecordStoreTest, RawRecordsLandAtTheirPlace) {
  int32_t slot = 0, error = 1;
  const std::string path = dir_ + "/raw.LDS";
  CreateRawFile(path.c_str(), slot, error);
  ASSERT_EQ(error, 0);
  const int32_t a[2] = {1, 2}, b[2] = {3, 4};
  WriteRawRecord(slot, 3, b, 8);
  WriteRawRecord(slot, 1, a, 8);
  WriteRawRecord(slot, 0, a, 8);  // no record 0
  CloseRawFile(slot);
  StoreFileReader r(path);
  ASSERT_EQ(r.Bytes().size(), 24u);
  EXPECT_EQ(r.WordAt(0) * 1000 + r.WordAt(4) * 100 + r.WordAt(16) * 10 + r.WordAt(20), 1234);
}

}  // namespace

namespace {

using namespace tava;
using testkit::StoreFileWriter;
using RecordStoreTest = storetest::StoreTest;

// A refused file leaves one line in the host's scroll-back with its name and
// the evidence; a sound file leaves none.
TEST_F(RecordStoreTest, RefusedFileIsNamedInTheScrollBack) {
  HostContext context{};
  std::vector<char> text(8192, 0);
  std::vector<int32_t> lengths(16, 0);
  context.Rows = 10;
  context.ScrollBackText = text.data();
  context.ScrollBackLengths = lengths.data();
  HostContext* saved = SavedHostContext;
  SavedHostContext = &context;

  StoreFileWriter sound(8, 4);
  sound.AddRecord(1);
  Write(kStoreNOD, sound);
  StoreFileWriter bad(8, 4);
  bad.AddRecord(1);
  bad.SetHeaderWord(0, 20000);
  Write(kStoreRLC, bad);
  Init();
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 1, 1), 1);
  EXPECT_EQ(ReadStoreInt(kStoreRLC, 1, 1), 0);
  EXPECT_EQ(ReadStoreInt(kStoreRLC, 1, 1), 0);  // refused once for the pass
  SavedHostContext = saved;

  ASSERT_EQ(context.ScrollBackCount, 1);
  const std::string line(text.data(), static_cast<size_t>(lengths[0]));
  EXPECT_NE(line.find(PathOf(kStoreRLC)), std::string::npos) << line;
  EXPECT_NE(line.find("block size 20000"), std::string::npos) << line;
}

// A record whose first word names another key belongs to another record in
// the stores that key their records there; the curve table, the design
// constraints, the dynamic response and the water-motion index keep other
// data in that word.
TEST_F(RecordStoreTest, FirstWordIsCheckedOnlyWhereItHoldsTheKey) {
  HostContext context{};
  std::vector<char> text(8192, 0);
  std::vector<int32_t> lengths(16, 0);
  context.Rows = 10;
  context.ScrollBackText = text.data();
  context.ScrollBackLengths = lengths.data();
  HostContext* saved = SavedHostContext;
  SavedHostContext = &context;

  const int32_t otherData[] = {kStoreITC, kStoreONC, kStoreOEC, kStoreWMT};
  for (int32_t store : otherData) {
    StoreFileWriter w(8, 10);
    w.SetInt(2, 1, 57);
    w.SetInt(2, 2, 9);
    Write(store, w);
  }
  StoreFileWriter nodes(8, 10);
  nodes.SetInt(2, 1, 5);
  nodes.SetInt(2, 2, 9);
  Write(kStoreNOD, nodes);
  Init();
  for (int32_t store : otherData) {
    EXPECT_EQ(ReadStoreInt(store, 2, 1), 57) << storetest::kExtensions[store - 1];
    EXPECT_EQ(ReadStoreInt(store, 2, 2), 9) << storetest::kExtensions[store - 1];
  }
  EXPECT_EQ(ReadStoreInt(kStoreNOD, 2, 2), 0);
  SavedHostContext = saved;

  ASSERT_EQ(context.ScrollBackCount, 1);
  const std::string line(text.data(), static_cast<size_t>(lengths[0]));
  EXPECT_NE(line.find(PathOf(kStoreNOD)), std::string::npos) << line;
  EXPECT_NE(line.find("holds the record of key 5"), std::string::npos) << line;
}

}  // namespace
