// The keyed record store: the eighteen store files addressed by store number,
// record key and field, with the key index kept in the IndexPool, one cached
// data block per file in the 8000-byte CachePool and a read-ahead window for
// sequential scans. Store layer; calls the raw slots (store.h) and, for the
// line naming a file it refuses, the host's scroll-back (host.h).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "run/parallel.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

constexpr int32_t kStoreNumberLimit = 100;
constexpr int32_t kFieldLimit = 1650;
constexpr int32_t kBlockSizeMin = 128;
constexpr int32_t kBlockSizeLimit = 12288;
constexpr int32_t kCachePoolBytes = 8000;
constexpr int32_t kHeaderWords = 9;
constexpr int32_t kStorePathSize = 256;
constexpr int64_t kByteOffsetLimit = int64_t{1} << 31;  // byte positions are int32
// Read-ahead of a file read block after block: the window starts at
// kReadAheadFirstBlocks blocks and doubles with every sequential refill up to
// kReadAheadBytes; a jump elsewhere starts it again.
constexpr int32_t kReadAheadFirstBlocks = 8;
constexpr int64_t kReadAheadBytes = 256 * 1024;

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

struct StoreFileState {
  int32_t open = 0;
  int32_t refused = 0;  // failed its geometry check or its open: empty for the pass
  int32_t StoreSlot = 0;
  int32_t BlockSize = 0, Capacity = 0, FieldCount = 0;
  int32_t HeaderWord3 = 0, HeaderWord7 = 0;
  int32_t RecordCount = 0, FreeBlockCount = 0, FreeChainHead = 0, HighestKey = 0;
  int64_t FirstIndexBlock = 0, FirstDataBlock = 0;
  int32_t CachedBlock = 0, CachedKey = 0;
  bool cacheChanged = false;
  bool indexInPool = false;
  int64_t indexOffset = 0;  // first entry of the file's share of the IndexPool
  bool hasCache = false;
  int32_t cacheOffset = 0;  // first byte of the file's share of the CachePool
  int32_t dataBlockLimit = 0;  // highest data block number that lies in the file
  int64_t fileBytes = 0;
  std::vector<int32_t> FieldOffsets;  // f = 1 .. FieldCount + 1 (entry 0 unused)
  // Read-ahead window: windowBlocks data blocks from windowFirst on.
  std::vector<uint8_t> window;
  int32_t windowFirst = 0, windowBlocks = 0;
  int32_t lastLoaded = 0;
  int32_t readAheadBlocks = kReadAheadFirstBlocks;
};

int32_t StoreFileCount = 0;
std::array<char, kStorePathSize> StorePath{};
int32_t StorePathLength = 0;
std::array<std::array<char, 5>, kStoreNumberLimit + 1> StoreExtensions{};
std::array<int32_t, kStoreNumberLimit + 1> PresetCapacities{};
std::array<int32_t, kStoreNumberLimit + 1> PresetFieldCounts{};
std::array<bool, kStoreNumberLimit + 1> presetByCaller{};
int64_t LargestStoreCapacity = 0;
std::vector<int32_t> IndexPool;
int64_t IndexPoolUsed = 0;
std::array<uint8_t, kCachePoolBytes> CachePool{};
int32_t CachePoolUsed = 0;
alignas(8) std::array<uint8_t, kBlockSizeLimit> ScratchBlock{};
std::vector<StoreFileState> files(1);  // entry 0 unused
std::vector<int32_t> indexShareOrder, cacheShareOrder;  // stores, in opening order
std::string runOptionsProbeFault;  // why .MAS cannot be registered ("" = it can)

bool KnownStore(int32_t store) { return store >= 1 && store <= StoreFileCount; }

// Names store's file: StorePath with the extension written behind the path.
const char* SetStorePathExtension(int32_t store) {
  std::memcpy(StorePath.data() + StorePathLength, StoreExtensions[static_cast<size_t>(store)].data(), 5);
  return StorePath.data();
}

// A refused file: the run options cannot be done without, so a refused .MAS
// stops the run; any other store file is read as empty for the pass, with one
// line in the scroll-back. The file is marked refused first, so that the
// stop's own reads of .MAS find it empty instead of refusing it again.
void ReportRefusedFile(int32_t store, const char* why) {
  files[static_cast<size_t>(store)].refused = 1;
  char line[kStorePathSize + 300];
  if (store == kStoreMAS) {
    std::snprintf(line, sizeof line, "Run options file %s cannot be read as a store: %s", SetStorePathExtension(store),
                  why);
    StopWithText(line);
  }
  std::snprintf(line, sizeof line, "Store file %s: %s; it is read as empty in this pass",
                SetStorePathExtension(store), why);
  AppendScrollBack(line);
}


// The geometry rules every file must meet before a block of it is used.
// Returns an empty text when S, F and the capacity are sound.
std::string CheckStoreGeometry(int64_t S, int64_t capacity, int64_t F) {
  char why[160];
  if (S % 4 != 0 || S < kBlockSizeMin || S > kBlockSizeLimit) {
    std::snprintf(why, sizeof why, "block size %lld in its header; a multiple of 4 from %d to %d was expected",
                  static_cast<long long>(S), kBlockSizeMin, kBlockSizeLimit);
    return why;
  }
  if (F < 1 || F > std::min<int64_t>(kFieldLimit, S / 4)) {
    std::snprintf(why, sizeof why, "field count %lld in its header; 1 to %lld was expected", static_cast<long long>(F),
                  static_cast<long long>(std::min<int64_t>(kFieldLimit, S / 4)));
    return why;
  }
  if (capacity < 0) {
    std::snprintf(why, sizeof why, "capacity %lld in its header; 0 or more was expected", static_cast<long long>(capacity));
    return why;
  }
  int64_t firstData = CeilDiv(8 * F, S) + 2 + CeilDiv(capacity, S / 4);
  if ((firstData - 1) * S >= kByteOffsetLimit) {
    std::snprintf(why, sizeof why, "capacity %lld in its header puts the data blocks past 2 GiB",
                  static_cast<long long>(capacity));
    return why;
  }
  return {};
}

void SetBlockNumbers(StoreFileState& s) {
  s.FirstIndexBlock = CeilDiv(8LL * s.FieldCount, s.BlockSize) + 2;
  s.FirstDataBlock = s.FirstIndexBlock + CeilDiv(s.Capacity, s.BlockSize / 4);
}

int64_t DataBlockByte(const StoreFileState& s, int32_t d) { return (s.FirstDataBlock + d - 2) * s.BlockSize; }

// The highest data block number whose block starts inside a file of bytes
// bytes and ends below 2 GiB.
int32_t DataBlockLimit(const StoreFileState& s, int64_t bytes) {
  int64_t dataStart = (s.FirstDataBlock - 1) * s.BlockSize;
  int64_t inFile = bytes > dataStart ? CeilDiv(bytes - dataStart, s.BlockSize) : 0;
  int64_t below = (kByteOffsetLimit - dataStart) / s.BlockSize;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(inFile, below), 0, INT32_MAX));
}

// ------------------------------------------------------------ pool shares
void ReserveShares(int32_t store) {
  StoreFileState& s = files[static_cast<size_t>(store)];
  if (s.Capacity > 0 && IndexPoolUsed + s.Capacity <= static_cast<int64_t>(IndexPool.size())) {
    s.indexInPool = true;
    s.indexOffset = IndexPoolUsed;
    IndexPoolUsed += s.Capacity;
    indexShareOrder.push_back(store);
  }
  if (CachePoolUsed + s.BlockSize <= kCachePoolBytes) {
    s.hasCache = true;
    s.cacheOffset = CachePoolUsed;
    CachePoolUsed += s.BlockSize;
    cacheShareOrder.push_back(store);
  }
}

// Gives a share back; the shares of the files opened later move down.
void ReleaseIndexShare(int32_t store) {
  StoreFileState& s = files[static_cast<size_t>(store)];
  if (!s.indexInPool) return;
  auto at = std::find(indexShareOrder.begin(), indexShareOrder.end(), store);
  int64_t end = s.indexOffset + s.Capacity;
  std::copy(IndexPool.begin() + end, IndexPool.begin() + IndexPoolUsed, IndexPool.begin() + s.indexOffset);
  for (auto it = at + 1; it != indexShareOrder.end(); ++it) files[static_cast<size_t>(*it)].indexOffset -= s.Capacity;
  IndexPoolUsed -= s.Capacity;
  indexShareOrder.erase(at);
  s.indexInPool = false;
  s.indexOffset = 0;
}

void ReleaseCacheShare(int32_t store) {
  StoreFileState& s = files[static_cast<size_t>(store)];
  if (!s.hasCache) return;
  auto at = std::find(cacheShareOrder.begin(), cacheShareOrder.end(), store);
  int32_t end = s.cacheOffset + s.BlockSize;
  std::memmove(CachePool.data() + s.cacheOffset, CachePool.data() + end, static_cast<size_t>(CachePoolUsed - end));
  for (auto it = at + 1; it != cacheShareOrder.end(); ++it) files[static_cast<size_t>(*it)].cacheOffset -= s.BlockSize;
  CachePoolUsed -= s.BlockSize;
  cacheShareOrder.erase(at);
  s.hasCache = false;
  s.cacheOffset = 0;
}

uint8_t* CacheBlock(StoreFileState& s) { return CachePool.data() + s.cacheOffset; }

// ------------------------------------------------------------ data blocks
// Copies data block d into dest, from the read-ahead window when it holds d.
// A miss right after block d - 1 was loaded refills the window from d on.
void LoadDataBlock(StoreFileState& s, int32_t d, uint8_t* dest) {
  const int64_t S = s.BlockSize;
  bool sequential = d == s.lastLoaded + 1;
  s.lastLoaded = d;
  if (d >= s.windowFirst && d < s.windowFirst + s.windowBlocks) {
    std::memcpy(dest, s.window.data() + (d - s.windowFirst) * S, static_cast<size_t>(S));
    return;
  }
  if (!sequential) s.readAheadBlocks = kReadAheadFirstBlocks;
  int32_t blocks = std::min(s.readAheadBlocks, s.dataBlockLimit - d + 1);
  if (!sequential || blocks < 2) {
    ReadRawBytes(s.StoreSlot, dest, DataBlockByte(s, d), S);
    return;
  }
  s.readAheadBlocks = static_cast<int32_t>(std::min<int64_t>(2LL * s.readAheadBlocks, kReadAheadBytes / S));
  s.window.resize(static_cast<size_t>(blocks * S));
  ReadRawBytes(s.StoreSlot, s.window.data(), DataBlockByte(s, d), blocks * S);
  s.windowFirst = d;
  s.windowBlocks = blocks;
  std::memcpy(dest, s.window.data(), static_cast<size_t>(S));
}

// Writes data block d to disk and into the window when it holds d.
void StoreDataBlock(StoreFileState& s, int32_t d, const uint8_t* src) {
  const int64_t S = s.BlockSize;
  WriteRawBytes(s.StoreSlot, src, DataBlockByte(s, d), S);
  s.fileBytes = std::max(s.fileBytes, DataBlockByte(s, d) + S);
  if (d >= s.windowFirst && d < s.windowFirst + s.windowBlocks)
    std::memcpy(s.window.data() + (d - s.windowFirst) * S, src, static_cast<size_t>(S));
}

void WriteCacheBack(StoreFileState& s) {
  if (s.hasCache && s.CachedBlock != 0 && s.cacheChanged) StoreDataBlock(s, s.CachedBlock, CacheBlock(s));
  s.cacheChanged = false;
}

// The data block of key k (0 = no record); entries that point outside the
// file read as no record.
int32_t ReadIndexEntry(StoreFileState& s, int32_t k) {
  int32_t d = 0;
  if (s.indexInPool) {
    d = IndexPool[static_cast<size_t>(s.indexOffset + k - 1)];
  } else {
    ReadRawBytes(s.StoreSlot, &d, (s.FirstIndexBlock - 1) * s.BlockSize + 4LL * (k - 1), 4);
  }
  return d >= 1 && d <= s.dataBlockLimit ? d : 0;
}

void DetachStoreFile(int32_t store, int32_t mode);

// Most stores hold a record's key in its first word. The curve table keeps a
// column there, the design constraints their node or element, the dynamic
// response its selection data and a water-motion index record the key of its
// data record: their first words are not checked against the key.
bool FirstWordIsKey(int32_t store) {
  return store != kStoreITC && store != kStoreONC && store != kStoreOEC && store != kStoreDYN &&
         store != kStoreWMT;
}

// The block that holds key k's record, loaded into the cache (or the scratch
// block for a file without a cache); nullptr when there is no record.
uint8_t* FetchRecordBlock(StoreFileState& s, int32_t k) {
  if (s.hasCache && s.CachedBlock != 0 && s.CachedKey == k) return CacheBlock(s);
  int32_t d = ReadIndexEntry(s, k);
  if (d == 0) return nullptr;
  uint8_t* block = ScratchBlock.data();
  if (s.hasCache) {
    WriteCacheBack(s);
    block = CacheBlock(s);
  }
  LoadDataBlock(s, d, block);
  int32_t key = 0;
  std::memcpy(&key, block, 4);
  const int32_t store = static_cast<int32_t>(&s - files.data());
  if (key != 0 && key != k && FirstWordIsKey(store)) {
    // The block belongs to another record: the file is damaged.
    char why[160];
    std::snprintf(why, sizeof why, "key %d points to data block %d, which holds the record of key %d", k, d, key);
    DetachStoreFile(store, kCloseKeepingHeader);
    ReportRefusedFile(store, why);
    return nullptr;
  }
  if (s.hasCache) {
    s.CachedBlock = d;
    s.CachedKey = k;
  }
  return block;
}

// ------------------------------------------------------ opening and closing
bool ReadDescriptors(StoreFileState& s, int32_t store) {
  std::vector<int32_t> words(static_cast<size_t>(2 * s.FieldCount));
  ReadRawBytes(s.StoreSlot, words.data(), s.BlockSize, 8LL * s.FieldCount);
  for (int32_t f = 1; f <= s.FieldCount; ++f) {
    int32_t size = words[static_cast<size_t>(2 * f - 1)];
    if (size != 4) {
      char why[80];
      std::snprintf(why, sizeof why, "field %d has size %d; every field must be 4 bytes", f, size);
      ReportRefusedFile(store, why);
      return false;
    }
    s.FieldOffsets[static_cast<size_t>(f + 1)] = s.FieldOffsets[static_cast<size_t>(f)] + size;
  }
  return true;
}

void WriteDescriptors(const StoreFileState& s) {
  std::vector<int32_t> words(static_cast<size_t>(2 * s.FieldCount));
  for (int32_t f = 1; f <= s.FieldCount; ++f) {
    words[static_cast<size_t>(2 * f - 2)] = 1;
    words[static_cast<size_t>(2 * f - 1)] = s.FieldOffsets[static_cast<size_t>(f + 1)] - s.FieldOffsets[static_cast<size_t>(f)];
  }
  WriteRawBytes(s.StoreSlot, words.data(), s.BlockSize, 8LL * s.FieldCount);
}

void WriteHeader(const StoreFileState& s) {
  int32_t header[kHeaderWords] = {s.BlockSize,      s.Capacity,       s.FieldCount,    s.HeaderWord3, s.RecordCount,
                                  s.FreeBlockCount, s.FreeChainHead, s.HeaderWord7, s.HighestKey};
  WriteRawBytes(s.StoreSlot, header, 0, sizeof header);
}

void SetGeometry(StoreFileState& s, int32_t S, int32_t capacity, int32_t F) {
  s.BlockSize = S;
  s.Capacity = capacity;
  s.FieldCount = F;
  s.FieldOffsets.assign(static_cast<size_t>(F) + 2, 0);
  for (int32_t f = 1; f <= F + 1; ++f) s.FieldOffsets[static_cast<size_t>(f)] = 4 * (f - 1);
  SetBlockNumbers(s);
}

// The key index against the header and the file: every entry names a data
// block that lies wholly in the file and that no other key names, and the
// entries count the header's records. The run options hold few records:
// their blocks must also hold their own keys (other files are checked record
// by record as they are read). Empty when they agree.
std::string CheckKeyIndex(StoreFileState& s, int32_t store) {
  std::vector<int32_t> onDisk;
  const int32_t* index = nullptr;
  if (s.indexInPool) {
    index = IndexPool.data() + s.indexOffset;
  } else {
    onDisk.assign(static_cast<size_t>(s.Capacity), 0);
    ReadRawBytes(s.StoreSlot, onDisk.data(), (s.FirstIndexBlock - 1) * s.BlockSize, 4LL * s.Capacity);
    index = onDisk.data();
  }
  const int64_t dataStart = (s.FirstDataBlock - 1) * s.BlockSize;
  const int64_t whole = s.fileBytes > dataStart ? (s.fileBytes - dataStart) / s.BlockSize : 0;
  std::vector<int32_t> owner(static_cast<size_t>(std::min<int64_t>(whole, s.dataBlockLimit)) + 1, 0);
  char why[200];
  int32_t records = 0;
  for (int32_t k = 1; k <= s.Capacity; ++k) {
    const int32_t d = index[k - 1];
    if (d == 0) continue;
    if (d < 0 || d >= static_cast<int64_t>(owner.size())) {
      std::snprintf(why, sizeof why, "key %d points to data block %d, %s", k, d,
                    d < 0 ? "but data blocks are numbered from 1" : "which lies past the end of the file");
      return why;
    }
    int32_t& first = owner[static_cast<size_t>(d)];
    if (first != 0) {
      std::snprintf(why, sizeof why, "keys %d and %d point to the same data block %d", first, k, d);
      return why;
    }
    first = k;
    ++records;
    if (store == kStoreMAS) {
      int32_t key = 0;
      ReadRawBytes(s.StoreSlot, &key, DataBlockByte(s, d), 4);
      if (key != 0 && key != k) {
        std::snprintf(why, sizeof why, "key %d points to data block %d, which holds the record of key %d", k, d, key);
        return why;
      }
    }
  }
  if (records != s.RecordCount) {
    std::snprintf(why, sizeof why, "record count %d in its header, but its key index lists %d records",
                  s.RecordCount, records);
    return why;
  }
  return {};
}

// Open mode: the file's own header gives its geometry once it passes the checks.
bool AttachExistingFile(StoreFileState& s, int32_t store) {
  int32_t h[kHeaderWords] = {};
  ReadRawBytes(s.StoreSlot, h, 0, sizeof h);
  std::string why = CheckStoreGeometry(h[0], h[1], h[2]);
  if (!why.empty()) {
    ReportRefusedFile(store, why.c_str());
    return false;
  }
  SetGeometry(s, h[0], h[1], h[2]);
  s.HeaderWord3 = h[3];
  s.RecordCount = h[4];
  s.FreeBlockCount = h[5];
  s.FreeChainHead = h[6];
  s.HeaderWord7 = h[7];
  s.HighestKey = h[8];
  if (!ReadDescriptors(s, store)) return false;
  s.fileBytes = std::max<int64_t>(RawFileSize(s.StoreSlot), 0);
  const int64_t indexEnd = (s.FirstDataBlock - 1) * s.BlockSize;
  if (indexEnd > s.fileBytes) {
    char text[200];
    std::snprintf(text, sizeof text, "capacity %d in its header puts the key index up to byte %lld; the file has %lld bytes",
                  s.Capacity, static_cast<long long>(indexEnd), static_cast<long long>(s.fileBytes));
    ReportRefusedFile(store, text);
    return false;
  }
  ReserveShares(store);
  if (s.indexInPool)
    ReadRawBytes(s.StoreSlot, IndexPool.data() + s.indexOffset, (s.FirstIndexBlock - 1) * s.BlockSize, 4LL * s.Capacity);
  s.dataBlockLimit = DataBlockLimit(s, s.fileBytes);
  why = CheckKeyIndex(s, store);
  if (!why.empty()) {
    ReportRefusedFile(store, why.c_str());
    return false;
  }
  return true;
}

// Create mode (a preset file): header, descriptors and a zero key index.
bool CreatePresetFile(StoreFileState& s, int32_t store) {
  int32_t F = PresetFieldCounts[static_cast<size_t>(store)];
  int32_t C = PresetCapacities[static_cast<size_t>(store)];
  int64_t S = CeilDiv(4LL * F, 128) * 128;
  std::string why = CheckStoreGeometry(S, C, F);
  if (!why.empty()) {
    ReportRefusedFile(store, why.c_str());
    return false;
  }
  int32_t error = 1;
  CreateRawFile(SetStorePathExtension(store), s.StoreSlot, error);
  if (error != 0) {
    ReportRefusedFile(store, "the file cannot be created");
    return false;
  }
  SetGeometry(s, static_cast<int32_t>(S), C, F);
  std::vector<uint8_t> zeros(static_cast<size_t>((s.FirstDataBlock - 1) * S), 0);
  WriteRawBytes(s.StoreSlot, zeros.data(), 0, static_cast<int64_t>(zeros.size()));
  WriteHeader(s);
  WriteDescriptors(s);
  ReserveShares(store);
  s.fileBytes = static_cast<int64_t>(zeros.size());
  s.dataBlockLimit = 0;
  return true;
}

void OpenStoreFileOnFirstUse(int32_t store) {
  StoreFileState& s = files[static_cast<size_t>(store)];
  s = StoreFileState{};
  int32_t error = 1;
  OpenRawFile(SetStorePathExtension(store), s.StoreSlot, error);
  bool ok;
  if (error == 0) {
    ok = AttachExistingFile(s, store);
  } else if (presetByCaller[static_cast<size_t>(store)]) {
    ok = CreatePresetFile(s, store);
  } else {
    ReportRefusedFile(store, "the file cannot be opened");
    ok = false;
  }
  if (!ok) {
    ReleaseIndexShare(store);
    ReleaseCacheShare(store);
    CloseRawFile(s.StoreSlot);
    s = StoreFileState{};
    s.refused = 1;
    return;
  }
  s.open = 1;
}

void DetachStoreFile(int32_t store, int32_t mode) {
  StoreFileState& s = files[static_cast<size_t>(store)];
  if (mode != 1) {
    WriteHeader(s);
    WriteDescriptors(s);
  }
  ReleaseIndexShare(store);
  WriteCacheBack(s);
  ReleaseCacheShare(store);
  CloseRawFile(s.StoreSlot);
  s = StoreFileState{};
}

// Common first step of every access: the open file of store, or nullptr
// when the store is unknown, unregistered or refused.
StoreFileState* PrepareStoreAccess(int32_t store) {
  if (!KnownStore(store) || PresetCapacities[static_cast<size_t>(store)] <= 0) return nullptr;
  StoreFileState& s = files[static_cast<size_t>(store)];
  if (s.refused) return nullptr;
  if (!s.open) OpenStoreFileOnFirstUse(store);
  return s.open ? &s : nullptr;
}

// Maps the caller's fields first .. first + n - 1 to stored fields and cuts
// them to the record: [lo, hi] stored, skip = caller fields cut at the front.
struct FieldRun {
  int32_t lo, hi, skip;
  bool empty() const { return lo > hi; }
};
FieldRun MapFields(const StoreFileState& s, int32_t store, int32_t first, int32_t n) {
  int64_t lo = static_cast<int64_t>(first) + (store == kStoreMAS ? 1 : 0);
  int64_t hi = lo + n - 1;
  int64_t cutLo = std::max<int64_t>(lo, 1), cutHi = std::min<int64_t>(hi, s.FieldCount);
  return {static_cast<int32_t>(cutLo), static_cast<int32_t>(cutHi), static_cast<int32_t>(cutLo - lo)};
}

// GetRecordFields: n caller fields from first into out (zeros where there is
// no record or the field lies outside it).
void GetRecordFields(int32_t store, int32_t key, int32_t first, int32_t n, void* out) {
  LeaveDeferrableItem();
  if (n <= 0) return;
  std::memset(out, 0, 4 * static_cast<size_t>(n));
  StoreFileState* s = PrepareStoreAccess(store);
  if (s == nullptr || s->RecordCount <= 0 || key < 1 || key > s->Capacity) return;
  FieldRun run = MapFields(*s, store, first, n);
  if (run.empty()) return;
  const uint8_t* block = FetchRecordBlock(*s, key);
  if (block == nullptr) return;
  int32_t from = s->FieldOffsets[static_cast<size_t>(run.lo)];
  int32_t to = s->FieldOffsets[static_cast<size_t>(run.hi + 1)];
  std::memcpy(static_cast<uint8_t*>(out) + 4 * static_cast<size_t>(run.skip), block + from, static_cast<size_t>(to - from));
}

// PutRecordFields: n caller fields from first, into an existing record only.
void PutRecordFields(int32_t store, int32_t key, int32_t first, int32_t n, const void* values) {
  LeaveDeferrableItem();
  if (n <= 0) return;
  StoreFileState* s = PrepareStoreAccess(store);
  if (s == nullptr || s->RecordCount <= 0 || key < 1 || key > s->Capacity) return;
  FieldRun run = MapFields(*s, store, first, n);
  if (run.empty()) return;
  uint8_t* block = FetchRecordBlock(*s, key);
  if (block == nullptr) return;
  int32_t from = s->FieldOffsets[static_cast<size_t>(run.lo)];
  int32_t to = s->FieldOffsets[static_cast<size_t>(run.hi + 1)];
  std::memcpy(block + from, static_cast<const uint8_t*>(values) + 4 * static_cast<size_t>(run.skip), static_cast<size_t>(to - from));
  if (s->hasCache) {
    s->cacheChanged = true;
  } else {
    StoreDataBlock(*s, ReadIndexEntry(*s, key), block);
  }
}

// Probes a file that was not preset: its header words 0 to 2 give its
// registration; the pool counts only what its key index can hold on disk.
void ProbeStoreFile(int32_t k) {
  PresetCapacities[static_cast<size_t>(k)] = 0;
  PresetFieldCounts[static_cast<size_t>(k)] = 0;
  int32_t slot = 0, error = 1;
  OpenRawFile(SetStorePathExtension(k), slot, error);
  if (error != 0) return;
  int32_t h[3] = {};
  ReadRawBytes(slot, h, 0, sizeof h);
  int64_t bytes = RawFileSize(slot);
  CloseRawFile(slot);
  if (k == kStoreMAS) {
    char why[120] = "";
    if (bytes < 4 * kHeaderWords)
      std::snprintf(why, sizeof why, "it is cut short inside its header (%lld bytes of %d)",
                    static_cast<long long>(bytes), 4 * kHeaderWords);
    else if (h[1] <= 0)
      std::snprintf(why, sizeof why, "capacity %d in its header; 1 or more was expected", h[1]);
    runOptionsProbeFault = why;
  }
  PresetFieldCounts[static_cast<size_t>(k)] = h[0] / 4;
  PresetCapacities[static_cast<size_t>(k)] = std::max(h[1], 0);
  if (!CheckStoreGeometry(h[0], h[1], h[2]).empty()) return;
  int64_t indexStart = (CeilDiv(8LL * h[2], h[0]) + 1) * h[0];
  int64_t onDisk = bytes > indexStart ? (bytes - indexStart) / 4 : 0;
  LargestStoreCapacity = std::max(LargestStoreCapacity, std::min<int64_t>(h[1], onDisk));
}

}  // namespace

void PresetStoreFile(int32_t store, int32_t capacity, int32_t fieldCount) {
  if (store < 1 || store > kStoreNumberLimit) return;
  PresetCapacities[static_cast<size_t>(store)] = capacity;
  PresetFieldCounts[static_cast<size_t>(store)] = fieldCount;
  presetByCaller[static_cast<size_t>(store)] = capacity > 0 || fieldCount > 0;
}

void InitRecordStore(const char* path, int32_t length, const char (*extensions)[5], int32_t count) {
  // Files left open by an earlier pass write their cache back first.
  for (int32_t k = 1; k <= StoreFileCount; ++k)
    if (files[static_cast<size_t>(k)].open) DetachStoreFile(k, 1);
  StoreFileCount = std::clamp(count, 0, kStoreNumberLimit);
  files.assign(static_cast<size_t>(StoreFileCount) + 1, StoreFileState{});
  indexShareOrder.clear();
  cacheShareOrder.clear();
  IndexPoolUsed = 0;
  CachePoolUsed = 0;
  LargestStoreCapacity = 0;
  runOptionsProbeFault.clear();
  StorePath.fill(0);
  // The path and the longest extension must fit the path buffer.
  bool pathFits = path != nullptr && length >= 0 && length <= kStorePathSize - 5;
  StorePathLength = pathFits ? length : 0;
  if (pathFits) std::memcpy(StorePath.data(), path, static_cast<size_t>(length));
  for (int32_t k = 1; k <= StoreFileCount; ++k) {
    std::memcpy(StoreExtensions[static_cast<size_t>(k)].data(), extensions[k - 1], 4);
    StoreExtensions[static_cast<size_t>(k)][4] = '\0';
  }
  if (!pathFits) {
    char line[120];
    std::snprintf(line, sizeof line, "Problem path of %d characters is longer than %d; the store files are read as empty",
                  length, kStorePathSize - 5);
    AppendScrollBack(line);
  }
  for (int32_t k = 1; k <= StoreFileCount; ++k) {
    if (!pathFits) {
      files[static_cast<size_t>(k)].refused = 1;
    } else if (presetByCaller[static_cast<size_t>(k)]) {
      LargestStoreCapacity = std::max<int64_t>(LargestStoreCapacity, PresetCapacities[static_cast<size_t>(k)]);
    } else {
      ProbeStoreFile(k);
    }
  }
  IndexPool.assign(static_cast<size_t>(2 * LargestStoreCapacity), 0);
}

void CheckRunOptionsStore() {
  if (StoreFileCount < kStoreMAS || files[kStoreMAS].refused) return;
  if (!runOptionsProbeFault.empty()) ReportRefusedFile(kStoreMAS, runOptionsProbeFault.c_str());
  PrepareStoreAccess(kStoreMAS);
}

int32_t ReadStoreInt(int32_t store, int32_t key, int32_t field) {
  int32_t v = 0;
  GetRecordFields(store, key, field, 1, &v);
  return v;
}

float ReadStoreReal(int32_t store, int32_t key, int32_t field) {
  float v = 0.0f;
  GetRecordFields(store, key, field, 1, &v);
  return v;
}

void ReadStoreInts(int32_t store, int32_t key, int32_t first, int32_t n, int32_t* out) {
  GetRecordFields(store, key, first, n, out);
}

void ReadStoreReals(int32_t store, int32_t key, int32_t first, int32_t n, float* out) {
  GetRecordFields(store, key, first, n, out);
}

void WriteStoreInt(int32_t store, int32_t key, int32_t field, int32_t value) {
  PutRecordFields(store, key, field, 1, &value);
}

void WriteStoreReal(int32_t store, int32_t key, int32_t field, float value) {
  PutRecordFields(store, key, field, 1, &value);
}

void WriteStoreFields(int32_t store, int32_t key, int32_t first, int32_t n, const int32_t* values) {
  PutRecordFields(store, key, first, n, values);
}

int32_t GetHighestRecordKey(int32_t store) {
  StoreFileState* s = PrepareStoreAccess(store);
  // Keys lie in 1 .. Capacity, so a larger header count means no more keys.
  return s == nullptr ? 0 : std::clamp(s->HighestKey, 0, s->Capacity);
}

int32_t GetStoreFieldCount(int32_t store) {
  StoreFileState* s = PrepareStoreAccess(store);
  if (s == nullptr) return 0;
  return store == kStoreMAS ? s->FieldCount - 1 : s->FieldCount;
}

int32_t GetStoreCapacity(int32_t store) {
  StoreFileState* s = PrepareStoreAccess(store);
  return s == nullptr ? 0 : s->Capacity;
}

void CloseStoreFile(int32_t store, int32_t mode) {
  if (!KnownStore(store) || !files[static_cast<size_t>(store)].open) return;
  DetachStoreFile(store, mode);
}

void CloseAllStoreFiles() {
  for (int32_t k = 1; k <= StoreFileCount; ++k) CloseStoreFile(k, kCloseKeepingHeader);
  ForgetKeptLoadIndexes();
}

void WriteRawRecord(int32_t slot, int32_t q, const void* buffer, int32_t length) {
  if (q < 1 || length <= 0) return;
  WriteRawBytes(slot, buffer, static_cast<int64_t>(q - 1) * length, length);
}

}  // namespace tava
