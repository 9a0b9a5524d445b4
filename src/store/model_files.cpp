// Bulk readers of the host's model files (.NOD .EGR .ELE .DSP .MAT .RLC .CSY
// .SL1 .SL2 and the counts of any model file), the nodal-load and pressure
// iterators over .LOD and .PSR, and the marking of nodes linked to extra nodes.
// Store layer: reads files only through the platform seam, fills gModel, and
// stops the run through the host bridge when a file holds numbers that the
// model arrays cannot take.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"

namespace tava {
namespace {

// ------------------------------------------------------------ file access

constexpr int64_t kChunkBytes = 256 << 10;  // sequential reads: large, yet still in cache when used
constexpr int64_t kScatteredReadBytes = 64 << 10;
constexpr int32_t kMaxElementNodes = 21;      // what CurrentNodes can hold
constexpr int32_t kEleNodeWords = 35;         // w5 .. w39 of an .ELE record
constexpr int32_t kMaxRealConstants = 170;
constexpr int32_t kMaxExtraRestraintSets = 4;
constexpr int32_t kAllDofCode = 111111;
constexpr int64_t kBlockSizeMin = 128;
constexpr int64_t kBlockSizeLimit = 12288;

std::string Number(int64_t v) { return std::to_string(v); }

std::string ModelFilePath(const char* ext) {
  const int32_t length = std::clamp<int32_t>(gUnits.ProblemPathLength, 0, static_cast<int32_t>(sizeof gUnits.ProblemPath));
  return std::string(gUnits.ProblemPath, static_cast<size_t>(length)) + ext;
}

// One model file open for bulk reading: header, key index and a chunk of
// data blocks held in memory, so that a whole file costs a few large reads
// (or, for the load iterators, a view of the whole file mapped into memory).
class ModelFileReader {
 public:
  ModelFileReader() = default;
  ModelFileReader(const ModelFileReader&) = delete;
  ModelFileReader& operator=(const ModelFileReader&) = delete;
  ~ModelFileReader() { Close(); }

  // False when the file does not open (or is empty). A header that cannot
  // describe a file of this length stops the run.
  bool Open(const char* ext) { return OpenPath(ModelFilePath(ext)); }
  bool OpenPath(const std::string& path) {
    CloseKeepingChunk();
    path_ = path;
    recordCount_ = highestKey_ = 0;
    file_ = platform::OpenFileForReading(path_.c_str());
    if (file_ == platform::kNoFile) {
      RefuseNonRegularFile(path_.c_str());
      return false;
    }
    size_ = platform::FileSize(file_);
    if (mapWanted_) KeepOrRenewView();
    int32_t header[9] = {};
    std::memset(header_, 0, sizeof header_);
    if (platform::ReadFileAt(file_, header, sizeof header, 0) < static_cast<int64_t>(sizeof header)) {
      if (size_ > 0) Damaged(path_ + " is cut short inside its header: " + Number(size_) + " bytes of 36");
      return true;  // an empty file
    }
    std::memcpy(header_, header, sizeof header);
    blockSize_ = header[0];
    capacity_ = header[1];
    recordCount_ = header[4];
    highestKey_ = header[8];
    if (recordCount_ == 0 && highestKey_ == 0) return true;
    CheckHeader(header[2]);
    return true;
  }
  void Close() {
    if (file_ != platform::kNoFile) platform::CloseFile(file_);
    file_ = platform::kNoFile;
    DropView();
    index_.clear();
    index_.shrink_to_fit();
    chunk_.clear();
    chunk_.shrink_to_fit();
    chunkLength_ = 0;
  }
  // Closes the file but keeps the memory of its chunk, so that words handed
  // out by the last read stay readable until the next read.
  void CloseKeepingChunk() {
    if (file_ != platform::kNoFile) platform::CloseFile(file_);
    file_ = platform::kNoFile;
    index_.clear();
    chunkOffset_ = chunkLength_ = 0;
  }
  bool IsOpen() const { return file_ != platform::kNoFile; }

  // Whether the file is read through a view of it mapped into memory, which
  // a reopening of the same unchanged file (device, inode, length) keeps:
  // what is written to the file in place shows in the view, and a scan reads
  // only the words it uses. Without a view the reads go through the chunk.
  void MapWhenOpened(bool wanted) {
    mapWanted_ = wanted;
    if (!wanted) DropView();
  }
  // Unmaps the view (reads go through the chunk until the next opening).
  void ReleaseView() { DropView(); }
  // Drops the view when the open file is no longer the one it shows, or no
  // longer has its length, so that no read can reach past the file's end:
  // until the file is opened again, its words are read through the chunk.
  void CheckView() {
    if (view_ == nullptr) return;
    platform::FileIdentity now;
    if (!platform::IdentifyFile(file_, now) || !(now == viewIdentity_)) DropView();
  }
  int32_t RecordCount() const { return recordCount_; }
  int32_t HighestKey() const { return highestKey_; }
  const std::string& Path() const { return path_; }

  // Entries 1 .. HighestKey of the key index, in one read. Every entry must
  // name a data block of its own that lies wholly in the file, and the
  // entries must count the header's records.
  void LoadIndex() {
    index_.assign(static_cast<size_t>(highestKey_), 0);
    if (highestKey_ <= 0) return;  // an empty file: its header was not checked
    ReadBytes(index_.data(), IndexByte(), 4LL * highestKey_);
    const int64_t blocks = size_ / blockSize_ - indexBlocks_ - 3;  // data blocks wholly in the file
    std::vector<int32_t> owner(static_cast<size_t>(std::max<int64_t>(blocks, 0)) + 1, 0);
    int32_t records = 0;
    for (int32_t k = 1; k <= highestKey_; ++k) {
      const int32_t d = index_[static_cast<size_t>(k - 1)];
      if (d == 0) continue;
      if (d < 0) Damaged(KeyText(k) + " points to data block " + Number(d) + "; data blocks are numbered from 1");
      if (d > blocks)
        Damaged(KeyText(k) + " points to data block " + Number(d) + ", which would end at byte " +
                Number(RecordByte(d) + blockSize_) + "; the file has " + Number(size_) + " bytes");
      int32_t& first = owner[static_cast<size_t>(d)];
      if (first != 0)
        Damaged("keys " + Number(first) + " and " + Number(k) + " of " + path_ + " point to the same data block " +
                Number(d) + "; every record has a block of its own");
      first = k;
      ++records;
    }
    if (records != recordCount_)
      HeaderFault("record count " + Number(recordCount_), "its key index lists " + Number(records) +
                                                              " records up to highest key " + Number(highestKey_));
  }
  bool HasIndexEntry(int32_t k) const { return k >= 1 && k <= highestKey_ && index_[static_cast<size_t>(k - 1)] != 0; }
  const std::vector<int32_t>& Index() const { return index_; }

  // The header words and the length of the file as opened: a key index read
  // earlier from a file with the same ones may be handed back by AdoptIndex
  // instead of being read and checked again.
  bool SameLayout(const int32_t (&header)[9], int64_t size) const {
    return size == size_ && std::memcmp(header, header_, sizeof header_) == 0;
  }
  void CopyLayout(int32_t (&header)[9], int64_t& size) const {
    std::memcpy(header, header_, sizeof header_);
    size = size_;
  }
  // Whether the file's key index holds exactly these entries (one read into
  // scratch, no checks: they were made when the entries were first read).
  bool IndexEquals(const std::vector<int32_t>& index, std::vector<int32_t>& scratch) {
    if (static_cast<int64_t>(index.size()) != highestKey_) return false;
    if (highestKey_ <= 0) return true;
    const int64_t length = 4LL * highestKey_;
    if (InView(IndexByte(), length))
      return std::memcmp(view_ + IndexByte() / 4, index.data(), static_cast<size_t>(length)) == 0;
    scratch.resize(index.size());
    if (platform::ReadFileAt(file_, scratch.data(), length, IndexByte()) != length) return false;
    return std::memcmp(scratch.data(), index.data(), static_cast<size_t>(length)) == 0;
  }
  std::vector<int32_t> TakeIndex() { return std::move(index_); }
  void AdoptIndex(std::vector<int32_t>&& index) { index_ = std::move(index); }

  // length bytes from byte `at` of key k's record; false (nothing read) when
  // the index has no record for k. Bytes past the end of the file read as 0.
  bool ReadRecord(int32_t k, void* out, int64_t length, int64_t at = 0) {
    const int32_t* words = RecordWords(k, length, at);
    if (words == nullptr) return false;
    std::memcpy(out, words, static_cast<size_t>(length));
    return true;
  }
  // The same bytes in place, valid until the next read of this file; null
  // when the index has no record for k. A record holds its key in word 0
  // (0 = an absent record): a block that holds another key belongs to
  // another record, and the file is damaged.
  const int32_t* RecordWords(int32_t k, int64_t length, int64_t at = 0) {
    if (!HasIndexEntry(k)) return nullptr;
    const int32_t d = index_[static_cast<size_t>(k - 1)];
    const int32_t* words = Bytes(RecordByte(d) + at, length);
    if (at == 0 && length >= 4 && words[0] != 0 && words[0] != k)
      Damaged(KeyText(k) + " points to data block " + Number(d) + ", which holds the record of key " +
              Number(words[0]));
    return words;
  }
  int32_t BlockSize() const { return blockSize_; }

  // Stops the run: the file and what it holds.
  [[noreturn]] void Refuse(const std::string& what) const { StopWithText(path_ + " holds " + what); }
  // Stops the run on a file whose header, key index and blocks disagree.
  [[noreturn]] void Damaged(const std::string& text) const { StopWithText(text); }
  [[noreturn]] void HeaderFault(const std::string& word, const std::string& expected) const {
    Damaged(word + " in the header of " + path_ + "; " + expected);
  }
  std::string KeyText(int32_t k) const { return "key " + Number(k) + " of " + path_; }

 private:
  int64_t IndexByte() const { return 3LL * blockSize_; }
  int64_t RecordByte(int64_t d) const { return (d + indexBlocks_ + 2) * blockSize_; }

  // The header words against each other and against the file's length: a
  // block size of the store's form, two descriptor blocks, keys within the
  // capacity, and a key index that the file holds whole.
  void CheckHeader(int32_t fieldCount) {
    const int64_t S = blockSize_;
    if (S % 4 != 0 || S < kBlockSizeMin || S > kBlockSizeLimit)
      HeaderFault("block size " + Number(S), "a multiple of 4 from " + Number(kBlockSizeMin) + " to " +
                                                 Number(kBlockSizeLimit) + " was expected");
    if (fieldCount <= S / 8 || fieldCount > S / 4)
      HeaderFault("field count " + Number(fieldCount), "with block size " + Number(S) + " from " + Number(S / 8 + 1) +
                                                           " to " + Number(S / 4) +
                                                           " was expected (two descriptor blocks)");
    if (capacity_ < 0) HeaderFault("capacity " + Number(capacity_), "0 or more was expected");
    if (highestKey_ < 0 || highestKey_ > capacity_)
      HeaderFault("highest key " + Number(highestKey_), "0 to the capacity " + Number(capacity_) + " was expected");
    if (recordCount_ < 0 || recordCount_ > highestKey_)
      HeaderFault("record count " + Number(recordCount_),
                  "0 to the highest key " + Number(highestKey_) + " was expected");
    indexBlocks_ = (4LL * capacity_ + S - 1) / S;
    const int64_t indexEnd = (3 + indexBlocks_) * S;
    if (indexEnd > size_)
      HeaderFault("capacity " + Number(capacity_), "its key index would end at byte " + Number(indexEnd) +
                                                       " and the file has " + Number(size_) + " bytes");
  }

  // The view of the file as opened now: the one held when it shows the same
  // file with the same length, else a new one (none when it cannot be mapped).
  void KeepOrRenewView() {
    platform::FileIdentity now;
    if (!platform::IdentifyFile(file_, now) || now.Size != size_) {
      DropView();
      return;
    }
    if (view_ != nullptr && now == viewIdentity_) return;
    DropView();
    view_ = static_cast<const int32_t*>(platform::MapFileForReading(file_, size_));
    if (view_ != nullptr) viewIdentity_ = now;
  }
  void DropView() {
    platform::UnmapFile(view_, viewIdentity_.Size);
    view_ = nullptr;
    viewIdentity_ = {};
  }
  bool InView(int64_t offset, int64_t length) const {
    return view_ != nullptr && offset >= 0 && length >= 0 && offset + length <= viewIdentity_.Size;
  }

  // length bytes at a 4-byte aligned offset, from the view of the file, or
  // through the chunk of data blocks held in memory, refilled with one large
  // read when they are not in it. Bytes past the end read as 0.
  const int32_t* Bytes(int64_t offset, int64_t length) {
    if (InView(offset, length)) return view_ + offset / 4;
    if (offset < chunkOffset_ || offset + length > chunkOffset_ + chunkLength_) Refill(offset, length);
    return chunk_.data() + (offset - chunkOffset_) / 4;
  }
  void Refill(int64_t offset, int64_t length) {
    const bool sequential = offset >= chunkOffset_ && offset <= chunkOffset_ + chunkLength_ + kChunkBytes;
    int64_t want = std::max(length, sequential ? kChunkBytes : kScatteredReadBytes);
    want = std::max(length, std::min(want, size_ - offset));
    want = (want + 3) / 4 * 4;
    if (static_cast<int64_t>(chunk_.size()) * 4 < want) chunk_.resize(static_cast<size_t>(want / 4));
    int64_t got = offset < size_ ? platform::ReadFileAt(file_, chunk_.data(), want, offset) : 0;
    got = std::max<int64_t>(got, 0);
    std::memset(reinterpret_cast<char*>(chunk_.data()) + got, 0, static_cast<size_t>(want - got));
    chunkOffset_ = offset;
    chunkLength_ = want;
  }
  void ReadBytes(void* out, int64_t offset, int64_t length) {
    std::memcpy(out, Bytes(offset, length), static_cast<size_t>(length));
  }

  std::string path_;
  platform::FileHandle file_ = platform::kNoFile;
  int64_t size_ = 0;
  int32_t blockSize_ = 0, capacity_ = 0, recordCount_ = 0, highestKey_ = 0;
  int32_t header_[9] = {};
  int64_t indexBlocks_ = 0;
  std::vector<int32_t> index_;
  std::vector<int32_t> chunk_;  // words, so that records are read in place
  int64_t chunkOffset_ = 0, chunkLength_ = 0;
  bool mapWanted_ = false;
  const int32_t* view_ = nullptr;  // the whole file, viewIdentity_.Size bytes
  platform::FileIdentity viewIdentity_;
};

float WordAsFloat(int32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// Keeps columns 1 .. columns of a (rows, n) array.
template <class T>
void ShrinkColumns(Array2<T>& a, int64_t rows, int64_t columns) {
  if (columns == a.columns()) return;
  Array2<T> b;
  b.Allocate(rows, columns);
  if (rows * columns > 0) std::memcpy(b.data(), a.data(), static_cast<size_t>(rows * columns) * sizeof(T));
  a = std::move(b);
}

// A set number of an element must name an entry of its table (0 = none).
void CheckElementSets(const Array1<uint16_t>& sets, int32_t highest, const char* what, const char* ext) {
  for (int32_t e = 1; e <= gModel.HighestElement && e <= sets.size(); ++e) {
    const int32_t s = WidenSetNumber(sets(e));
    if (s != 0 && (s < 1 || s > highest))
      StopWithText("element " + Number(e) + " in " + ModelFilePath(".ELE") + " names " + what + " " + Number(s) +
                   "; " + ModelFilePath(ext) + " defines " + what + "s up to " + Number(highest));
  }
}

// ------------------------------------------------------------ iterator state

enum ModelFileIteratorState : int32_t { kIteratorClosed = 0, kIteratorOpen = 1, kIteratorMissing = 2 };

// The key index of an iterator's file, kept when a scan closes the file: the
// next scan of the pass opens the file again and takes the index back when
// the header words, the file's length and the index entries are those it was
// read and checked with. A new pass, or the closing of the stores, drops it.
struct KeptIndex {
  bool Held = false;
  int32_t Header[9] = {};
  int64_t Size = 0;
  std::vector<int32_t> Index;
  std::vector<int32_t> Scratch;  // the entries as read again
};

struct ModelFileIterator {
  ModelFileIterator(const char* extension, int32_t headWords, int32_t blockWords)
      : Extension(extension), HeadWords(headWords), BlockWords(blockWords) {
    File.MapWhenOpened(true);
  }
  const char* Extension;
  int32_t HeadWords;
  int32_t BlockWords;
  ModelFileIteratorState State = kIteratorClosed;
  ModelFileReader File;
  KeptIndex Kept;
  std::vector<int32_t> Keys;    // the keys of the index with a record, ascending
  int32_t LastKeyRead = 0;      // since the file was opened
  size_t KeyCursor = 0;         // where the last key walk stopped in Keys
};

// .LOD: a head of 21 words, blocks of 9; .PSR: a head of 11 words, blocks of 8.
ModelFileIterator NodalLoadIterator(".LOD", 21, 9);
ModelFileIterator PressureIterator(".PSR", 11, 8);
PressureEntry CurrentPressureEntry{};

void ListKeys(ModelFileIterator& it) {
  it.Keys.clear();
  it.KeyCursor = 0;
  const std::vector<int32_t>& index = it.File.Index();
  for (size_t i = 0; i < index.size(); ++i)
    if (index[i] != 0) it.Keys.push_back(static_cast<int32_t>(i + 1));
}

void LoadIteratorIndex(ModelFileIterator& it) {
  it.File.LoadIndex();
  ListKeys(it);
}

void DropKeptIndex(ModelFileIterator& it) {
  it.Kept.Held = false;
  it.Kept.Index.clear();
}

void ReleaseKeptIndex(ModelFileIterator& it) {
  DropKeptIndex(it);
  it.Kept.Index.shrink_to_fit();
  it.Kept.Scratch = {};
}

// Opens the iterator's file on its first call; false while it is missing.
bool OpenIterator(ModelFileIterator& it, int32_t limit) {
  if (it.State == kIteratorMissing) return false;
  if (it.State == kIteratorClosed) {
    if (!it.File.Open(it.Extension) || std::min(limit, it.File.HighestKey()) <= 0) {
      it.File.Close();
      DropKeptIndex(it);
      it.State = kIteratorMissing;
      return false;
    }
    if (it.Kept.Held && it.File.SameLayout(it.Kept.Header, it.Kept.Size) &&
        it.File.IndexEquals(it.Kept.Index, it.Kept.Scratch)) {
      it.File.AdoptIndex(std::move(it.Kept.Index));  // its key list stays as it was
    } else {
      LoadIteratorIndex(it);
    }
    DropKeptIndex(it);
    it.LastKeyRead = 0;
    it.State = kIteratorOpen;
  }
  return true;
}

// Closes the file at the end of a scan, keeping its key index for the next.
void CloseIteratorFile(ModelFileIterator& it) {
  it.File.CopyLayout(it.Kept.Header, it.Kept.Size);
  it.Kept.Index = it.File.TakeIndex();
  it.Kept.Held = true;
  it.File.CloseKeepingChunk();
  it.State = kIteratorClosed;
}

// The head and the block at word r of key k, read together; null when there
// is no record. The record of the last key of the range closes the file.
const int32_t* ReadIteratorRecord(ModelFileIterator& it, int32_t limit, int32_t k, int32_t r) {
  if (!OpenIterator(it, limit)) return nullptr;
  const int32_t last = std::min(limit, it.File.HighestKey());
  if (k < 1 || k > last || !it.File.HasIndexEntry(k)) return nullptr;
  // The load-set code may place a block anywhere in the record, even over
  // head words (a code of 203 puts load case 1 at word 3); it must not leave it.
  if (r < 0 || 4LL * (r + it.BlockWords) > it.File.BlockSize())
    it.File.Refuse("no load block at word " + Number(r) + " of record " + Number(k) + " (load-set code of .MAS)");
  const int64_t length = 4LL * std::max(it.HeadWords, r + it.BlockWords);
  // A key not above the last one read starts another scan of a file left
  // open: the file may have changed since it was opened.
  if (k <= it.LastKeyRead) it.File.CheckView();
  it.LastKeyRead = k;
  const int32_t* words = it.File.RecordWords(k, length);
  if (words[0] == 0) return nullptr;
  if (k == last) CloseIteratorFile(it);  // the words stay in the reader's view or chunk until its next read
  return words;
}

// Decimal digit k (1 = units) of a digit code, as GetDecimalDigit gives it,
// for k = 1 .. 7.
inline int32_t CodeDigit(int32_t code, int32_t k) {
  static constexpr int32_t kPowers[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  return (code / kPowers[k - 1]) % 10;
}

// The first key from `from` on that has a record within the range; 0 when none.
int32_t NextIteratorKey(ModelFileIterator& it, int32_t limit, int32_t from) {
  if (!OpenIterator(it, limit)) return 0;
  const int32_t last = std::min(limit, it.File.HighestKey());
  const int32_t start = std::max(from, 1);
  const std::vector<int32_t>& keys = it.Keys;
  // A walk asks for the key after the one found last: the cursor's place.
  size_t c = it.KeyCursor;
  if (c > keys.size() || (c < keys.size() && keys[c] < start) || (c > 0 && keys[c - 1] >= start))
    c = static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), start) - keys.begin());
  if (c == keys.size() || keys[c] > last) {
    it.KeyCursor = c;
    return 0;
  }
  it.KeyCursor = c + 1;
  return keys[c];
}

}  // namespace

// ------------------------------------------------------------ nodes

int32_t ReadNodeFile() {
  ModelArrays& m = gModel;
  m.NodeCount = m.HighestNode = 0;
  ModelFileReader f;
  if (!f.Open(".NOD") || f.HighestKey() == 0) return 0;
  f.LoadIndex();
  const int32_t extra = std::max(m.ExtraNodeCount, 0);
  if (extra > m.ExtraNodeRecords.size()) StopWithText("extra node count " + Number(extra) + " without their records");
  const int64_t range = static_cast<int64_t>(f.HighestKey()) + extra;
  if (range > std::numeric_limits<int32_t>::max())
    f.Refuse(Number(f.HighestKey()) + " nodes, and " + Number(extra) + " extra nodes do not fit behind them");
  m.NodeExists.Allocate(range, "NodeExists");
  m.NodeX.Allocate(range, "NodeX");
  m.NodeY.Allocate(range, "NodeY");
  m.NodeZ.Allocate(range, "NodeZ");
  int32_t last = 0;
  for (int32_t k = 1; k <= f.HighestKey(); ++k) {
    const int32_t* w = f.RecordWords(k, 4 * 8);
    if (w == nullptr || w[0] == 0) continue;
    m.NodeExists(k) = 1;
    m.NodeX(k) = WordAsFloat(w[5]);
    m.NodeY(k) = WordAsFloat(w[6]);
    m.NodeZ(k) = WordAsFloat(w[7]);
    ++m.NodeCount;
    last = k;
  }
  for (int32_t i = 1; i <= extra; ++i) {
    ExtraNodeRecord& x = m.ExtraNodeRecords(i);
    const int32_t node = f.HighestKey() + i;
    x.Node = node;
    m.NodeExists(node) = 1;
    m.NodeX(node) = x.X;
    m.NodeY(node) = x.Y;
    m.NodeZ(node) = x.Z;
    ++m.NodeCount;
    last = node;
  }
  m.HighestNode = last;
  m.NodeExists.Resize(last);
  m.NodeX.Resize(last);
  m.NodeY.Resize(last);
  m.NodeZ.Resize(last);
  return 1;
}

// ------------------------------------------------------------ groups

int32_t ReadGroupFile() {
  ModelArrays& m = gModel;
  m.GroupCount = m.HighestGroup = 0;
  m.MaxNodesPerElement = 3;
  ModelFileReader f;
  if (!f.Open(".EGR") || f.RecordCount() == 0) {
    m.DofPerNode = 6;
    return 0;
  }
  f.LoadIndex();
  const int32_t range = f.HighestKey();
  m.GroupElementTypes.Allocate(range, "GroupElementTypes");
  m.GroupRecords.Allocate(9, range, "GroupRecords");
  m.DofPerNode = 0;
  bool rigidBars = false;
  for (int32_t g = 1; g <= range; ++g) {
    int32_t w[10];
    if (!f.ReadRecord(g, w, sizeof w) || w[0] == 0) continue;
    const int32_t type = w[1];
    if (type < 0 || type >= kElementKindCount)
      f.Refuse("group " + Number(g) + " of element type " + Number(type) + "; types are 0 to 99");
    m.GroupElementTypes(g) = type;
    for (int32_t i = 1; i <= 9; ++i) m.GroupRecords(i, g) = w[i];
    ++m.GroupCount;
    m.HighestGroup = g;
    if (type == 0) continue;
    m.MaxNodesPerElement = std::max(m.MaxNodesPerElement, NodesPerElement(type));
    if ((type == 2 || type == 42) && (w[4] == 3 || gStart.AnalysisType == 4)) SetKindDofPerNode(type, 3);
    if (type == 28)
      rigidBars = true;
    else
      m.DofPerNode = std::max(m.DofPerNode, DofPerNodeOfKind(type));
  }
  if (rigidBars && m.DofPerNode == 0) m.DofPerNode = 6;
  if (m.ExtraNodeCount > 0) m.DofPerNode = 6;
  m.GroupElementTypes.Resize(m.HighestGroup);
  ShrinkColumns(m.GroupRecords, 9, m.HighestGroup);
  return 1;
}

// ------------------------------------------------------------ elements

namespace {

// A node number of an element outside 1 .. HighestNode (0 = an absent node).
[[noreturn]] void RefuseElementNode(int32_t e, int32_t node, const std::string& path) {
  if (node > 0) StopWithMessage(kUndefinedNodeDofsMessage, {static_cast<float>(node)});
  StopWithText("element " + Number(e) + " in " + path + " lists node " + Number(node));
}

[[noreturn]] void RefuseNegativeSets(int32_t e, const int32_t* w, const std::string& path) {
  int32_t s = 0;
  for (int32_t word : {w[2], w[3], w[40]})
    if (WidenSetNumber(static_cast<uint16_t>(word & 0xFFFF)) < 0) s = WidenSetNumber(static_cast<uint16_t>(word & 0xFFFF));
  StopWithText("element " + Number(e) + " in " + path + " names the negative set number " + Number(s));
}

}  // namespace

int32_t ReadElementFile() {
  ModelArrays& m = gModel;
  m.ElementCount = m.HighestElement = 0;
  m.MinElementNodes = 20;
  ModelFileReader f;
  if (!f.Open(".ELE") || f.RecordCount() == 0) return 0;
  f.LoadIndex();
  const int32_t range = f.HighestKey();
  const bool partial = gStart.PartialModelMode != 0;
  m.ElementNodeStart.Allocate(static_cast<int64_t>(range) + 1, "ElementNodeStart");
  m.ElementGroups.Allocate(range, "ElementGroups");
  m.ElementClasses.Allocate(range, "ElementClasses");
  m.ElementMaterialSets.Allocate(range, "ElementMaterialSets");
  m.ElementRealConstantSets.Allocate(range, "ElementRealConstantSets");
  m.ElementSystems.Allocate(range, "ElementSystems");
  if (partial) m.ElementFlags.Allocate(range, "ElementFlags");
  // Sized from the records' own node counts: grown when the estimate is short.
  int64_t capacity = std::max<int64_t>(1, static_cast<int64_t>(std::min(f.RecordCount(), range)) * m.MaxNodesPerElement);
  m.ElementNodes.Allocate(capacity, "ElementNodes");
  int64_t used = 0;
  m.ElementNodeStart(1) = 1;
  int32_t last = 0;
  // The element class of each group's type, looked up once.
  std::vector<uint8_t> groupClass(static_cast<size_t>(m.HighestGroup) + 1, 0);
  for (int32_t g = 1; g <= m.HighestGroup; ++g)
    groupClass[static_cast<size_t>(g)] = static_cast<uint8_t>(ElementClassOfKind(m.GroupElementTypes(g)) & 0xFF);
  const uint32_t highestNode = static_cast<uint32_t>(std::max(m.HighestNode, 0));
  for (int32_t e = 1; e <= range; ++e) {
    const int32_t* w = f.RecordWords(e, 4 * 63);
    int32_t n = 0;
    if (w != nullptr && w[0] != 0) {
      const int32_t g = w[1];
      n = (!partial && w[62] < 0) ? 0 : w[4];
      if (n < 0 || n > kMaxElementNodes)
        StopWithText("element " + Number(e) + " in " + f.Path() + " lists " + Number(n) + " nodes; at most " +
                     Number(kMaxElementNodes));
      if (g < 1 || g > m.HighestGroup) StopWithMessage(kGroupRangeMessage, {static_cast<float>(e)}, true);
      if (used + n > std::numeric_limits<int32_t>::max() - 1) f.Refuse("more element nodes than a count can hold");
      if (used + n > capacity) {
        capacity = std::max(2 * capacity, used + n);
        m.ElementNodes.Resize(capacity, "ElementNodes");
      }
      int32_t* nodes = m.ElementNodes.data() + used;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t node = w[5 + i];
        if (static_cast<uint32_t>(node) > highestNode) RefuseElementNode(e, node, f.Path());
        nodes[i] = node;
      }
      used += n;
      // Set numbers are signed 16-bit words: bit 15 set is a negative number.
      if (((w[2] | w[3] | w[40]) & 0x8000) != 0) RefuseNegativeSets(e, w, f.Path());
      m.ElementGroups(e) = g;
      m.ElementClasses(e) = groupClass[static_cast<size_t>(g)];
      m.ElementMaterialSets(e) = static_cast<uint16_t>(w[2] & 0xFFFF);
      m.ElementRealConstantSets(e) = static_cast<uint16_t>(w[3] & 0xFFFF);
      m.ElementSystems(e) = static_cast<uint16_t>(w[40] & 0xFFFF);
      if (partial) m.ElementFlags(e) = static_cast<int8_t>(w[62] & 0xFF);
      m.MinElementNodes = std::min(m.MinElementNodes, n);
      ++m.ElementCount;
      last = e;
    }
    m.ElementNodeStart(e + 1) = m.ElementNodeStart(e) + n;
  }
  m.HighestElement = last;
  m.ElementNodeStart.Resize(static_cast<int64_t>(last) + 1);
  m.ElementGroups.Resize(last);
  m.ElementClasses.Resize(last);
  m.ElementMaterialSets.Resize(last);
  m.ElementRealConstantSets.Resize(last);
  m.ElementSystems.Resize(last);
  if (partial) m.ElementFlags.Resize(last);
  m.ElementNodes.Resize(std::max<int64_t>(used, 1));
  return 1;
}

// ------------------------------------------------------------ restraints

int32_t ReadRestraintFile() {
  ModelArrays& m = gModel;
  m.RestraintCount = m.HighestRestrainedNode = 0;
  ModelFileReader f;
  if (!f.Open(".DSP") || f.RecordCount() == 0) return 0;
  f.LoadIndex();
  const int32_t range = std::min(m.HighestNode, f.HighestKey());
  const int32_t dof = std::clamp(m.DofPerNode, 0, 6);
  m.RestraintRecords.Allocate(3, range, "RestraintRecords");
  m.RestraintValues.Allocate(dof, range, "RestraintValues");
  for (int32_t k = 1; k <= range; ++k) {
    int32_t w[126];
    if (!f.ReadRecord(k, w, sizeof w) || w[0] == 0) continue;
    const int32_t i = ++m.RestraintCount;
    int32_t code = w[2];
    float values[7] = {};
    for (int32_t l = 1; l <= dof; ++l) values[l] = WordAsFloat(w[2 + l]);
    const int32_t sets = w[69];
    if (sets < 0 || sets > kMaxExtraRestraintSets)
      StopWithText("node " + Number(k) + " in " + f.Path() + " has " + Number(sets) +
                   " extra restraint sets; at most " + Number(kMaxExtraRestraintSets));
    for (int32_t a = 1; a <= sets; ++a) {
      const int32_t* set = w + 70 + 14 * (a - 1);
      for (int32_t l = 1; l <= dof; ++l) {
        if (GetDecimalDigit(set[1], l) == 0) continue;
        code = SetDecimalDigit(code, l, 1);
        const float v = WordAsFloat(set[1 + l]);
        if (v != 0.0f) values[l] = v;
      }
    }
    m.RestraintRecords(1, i) = k;
    m.RestraintRecords(2, i) = code;
    m.RestraintRecords(3, i) = sets > 0 ? 1 : w[1];
    for (int32_t l = 1; l <= dof; ++l) m.RestraintValues(l, i) = values[l];
    m.HighestRestrainedNode = k;
  }
  ShrinkColumns(m.RestraintRecords, 3, m.RestraintCount);
  ShrinkColumns(m.RestraintValues, dof, m.RestraintCount);
  return 1;
}

// ------------------------------------------------------------ materials

int32_t ReadMaterialFile() {
  ModelArrays& m = gModel;
  m.MaterialValueCount = m.HighestMaterial = 0;
  ModelFileReader f;
  int32_t result = 0;
  if (f.Open(".MAT") && f.RecordCount() != 0) {
    f.LoadIndex();
    const int32_t range = f.HighestKey();
    m.MaterialNumbers.Allocate(range, "MaterialNumbers");
    m.MaterialProperties.Allocate(4, range, "MaterialProperties");
    for (int32_t i = 1; i <= range; ++i) {
      int32_t w[40];
      if (!f.ReadRecord(i, w, sizeof w) || w[0] == 0) continue;
      m.MaterialNumbers(i) = i;
      m.MaterialProperties(1, i) = WordAsFloat(w[1]);   // EX
      m.MaterialProperties(2, i) = WordAsFloat(w[10]);  // NUXY
      m.MaterialProperties(3, i) = WordAsFloat(w[37]);  // DENS
      m.MaterialProperties(4, i) = WordAsFloat(w[28]);  // ALPX
      m.MaterialValueCount += 4;
      m.HighestMaterial = i;
    }
    m.MaterialNumbers.Resize(m.HighestMaterial);
    ShrinkColumns(m.MaterialProperties, 4, m.HighestMaterial);
    result = 1;
  }
  CheckElementSets(m.ElementMaterialSets, m.HighestMaterial, "material", ".MAT");
  return result;
}

// ------------------------------------------------------------ real constants

int32_t ReadRealConstantFile() {
  ModelArrays& m = gModel;
  m.RealConstantSetCount = m.HighestRealConstantSet = 0;
  ModelFileReader f;
  int32_t result = 0;
  if (f.Open(".RLC") && f.HighestKey() != 0) {
    f.LoadIndex();
    const int32_t range = f.HighestKey();
    m.RealConstantStart.Allocate(static_cast<int64_t>(range) + 1, "RealConstantStart");
    int64_t capacity = std::max<int64_t>(1, std::min(f.RecordCount(), range)) * 8;
    m.RealConstantValues.Allocate(capacity, "RealConstantValues");
    int64_t used = 0;
    m.RealConstantStart(1) = 1;
    for (int32_t s = 1; s <= range; ++s) {
      int32_t w[4 + kMaxRealConstants];
      int32_t n = 0;
      if (f.ReadRecord(s, w, sizeof w) && w[0] != 0) {
        n = w[1];
        if (n < 0 || n > kMaxRealConstants)
          StopWithText("real-constant set " + Number(s) + " in " + f.Path() + " has " + Number(n) +
                       " constants; at most " + Number(kMaxRealConstants));
        if (used + n > capacity) {
          capacity = std::max(2 * capacity, used + n);
          m.RealConstantValues.Resize(capacity, "RealConstantValues");
        }
        for (int32_t i = 0; i < n; ++i) m.RealConstantValues(++used) = WordAsFloat(w[4 + i]);
        ++m.RealConstantSetCount;
        m.HighestRealConstantSet = s;
      }
      m.RealConstantStart(s + 1) = m.RealConstantStart(s) + n;
    }
    m.RealConstantStart.Resize(static_cast<int64_t>(m.HighestRealConstantSet) + 1);
    m.RealConstantValues.Resize(std::max<int64_t>(used, 1));
    result = 1;
  }
  CheckElementSets(m.ElementRealConstantSets, m.HighestRealConstantSet, "real-constant set", ".RLC");
  return result;
}

// ------------------------------------------------------------ coordinate systems

int32_t ReadCoordinateSystemFile() {
  ModelArrays& m = gModel;
  m.SystemCount = m.HighestSystem = 0;
  ModelFileReader f;
  int32_t result = 0;
  if (f.Open(".CSY") && f.HighestKey() != 0) {
    f.LoadIndex();
    const int32_t fileRange = f.HighestKey();
    const int32_t range = m.HostSystemValues != nullptr ? std::max(fileRange, m.HostSystemCount) : fileRange;
    m.SystemIndex.Allocate(range, "SystemIndex");
    m.SystemTypes.Allocate(range, "SystemTypes");
    m.SystemFrames.Allocate(12, range, "SystemFrames");
    for (int32_t j = 1; j <= fileRange; ++j) {
      int32_t w[64];
      if (!f.ReadRecord(j, w, sizeof w) || w[0] == 0) continue;
      const int32_t index = ++m.SystemCount;
      m.SystemIndex(j) = index;
      m.SystemTypes(index) = w[1];
      double frame[12];
      std::memcpy(frame, w + 40, sizeof frame);
      for (int32_t i = 1; i <= 12; ++i) m.SystemFrames(i, index) = frame[i - 1];
      m.HighestSystem = j;
    }
    // The host's systems above the file's highest key: Cartesian, nine
    // direction cosines from its table, origin zero.
    for (int32_t s = fileRange + 1; s <= range; ++s) {
      const int32_t index = ++m.SystemCount;
      m.SystemIndex(s) = index;
      m.SystemTypes(index) = 1;
      for (int32_t i = 1; i <= 9; ++i) m.SystemFrames(i, index) = m.HostSystemValues[10LL * s + i];
      m.HighestSystem = s;
    }
    m.SystemIndex.Resize(m.HighestSystem);
    m.SystemTypes.Resize(m.SystemCount);
    ShrinkColumns(m.SystemFrames, 12, m.SystemCount);
    result = 1;
  }
  CheckElementSets(m.ElementSystems, m.HighestSystem, "coordinate system", ".CSY");
  return result;
}

// ------------------------------------------------------------ counts

void ReadModelFileCounts(const char* path, int32_t& recordCount, int32_t& highestKey) {
  recordCount = highestKey = 0;
  ModelFileReader f;
  if (!f.OpenPath(path)) return;
  // The counts are those of a sound file: header and key index agree.
  f.LoadIndex();
  recordCount = f.RecordCount();
  highestKey = f.HighestKey();
}

// ------------------------------------------------------------ extra nodes

namespace {

constexpr int32_t kSl1Words = 80;
constexpr int32_t kSl2Words = 22;

struct LinkRecords {
  std::vector<std::array<int32_t, kSl1Words>> Sl1;
  std::vector<std::array<int32_t, kSl2Words>> Sl2;
  std::string Sl1Path, Sl2Path;
};

// Both files, every present record; false unless both exist and hold records.
template <size_t Words>
bool ReadAllRecords(const char* ext, std::vector<std::array<int32_t, Words>>& out, std::string& path) {
  ModelFileReader f;
  if (!f.Open(ext) || f.RecordCount() == 0) return false;
  f.LoadIndex();
  path = f.Path();
  for (int32_t k = 1; k <= f.HighestKey(); ++k) {
    std::array<int32_t, Words> w{};
    if (f.ReadRecord(k, w.data(), 4LL * Words) && w[0] != 0) out.push_back(w);
  }
  return true;
}

bool ReadLinkRecords(LinkRecords& r) {
  return ReadAllRecords<kSl1Words>(".SL1", r.Sl1, r.Sl1Path) && ReadAllRecords<kSl2Words>(".SL2", r.Sl2, r.Sl2Path);
}

bool IsExtraNodeSource(const std::array<int32_t, kSl1Words>& w) {
  return (w[1] == 3 || w[1] == 4) && (w[5] == 1 || w[5] == 2) && w[6] != 0;
}

ExtraNodeRecord MakeExtraNode(float x, float y, float z) {
  ExtraNodeRecord x0{};
  x0.X = x;
  x0.Y = y;
  x0.Z = z;
  return x0;
}

}  // namespace

int32_t ReadExtraNodes() {
  ModelArrays& m = gModel;
  m.ExtraNodeCount = 0;
  m.ExtraNodeFlag = 0;
  LinkRecords r;
  if (!ReadLinkRecords(r)) return 0;
  std::vector<ExtraNodeRecord> built;
  for (const auto& w : r.Sl1) {
    if (IsExtraNodeSource(w)) {
      ExtraNodeRecord x = MakeExtraNode(WordAsFloat(w[2]), WordAsFloat(w[3]), WordAsFloat(w[4]));
      const int32_t code = w[6];
      x.DigitCode = w[5] == 2 ? -code : code;
      x.PassedOn = w[7];
      for (int32_t d = 1; d <= 6; ++d) {
        if (GetDecimalDigit(code, d) == 0) continue;
        x.DigitWords[d - 1] = w[8];
        x.Values[d - 1] = WordAsFloat(w[9 + d]);
      }
      built.push_back(x);
    } else if (w[1] == 7) {
      built.push_back(MakeExtraNode(WordAsFloat(w[65]), WordAsFloat(w[66]), WordAsFloat(w[67])));
      built.push_back(MakeExtraNode(WordAsFloat(w[68]), WordAsFloat(w[69]), WordAsFloat(w[70])));
    } else if (w[1] == 5) {
      m.ExtraNodeFlag = 1;
    }
  }
  m.ExtraNodeRecords.Allocate(static_cast<int64_t>(built.size()), "ExtraNodeRecords");
  for (size_t i = 0; i < built.size(); ++i) m.ExtraNodeRecords(static_cast<int64_t>(i) + 1) = built[i];
  m.ExtraNodeCount = static_cast<int32_t>(built.size());
  return m.ExtraNodeCount;
}

void MarkLinkedNodes(int32_t* codes) {
  LinkRecords r;
  if (codes == nullptr || !ReadLinkRecords(r)) return;
  // .SL2 records by their two link ids, with their node lists checked.
  std::unordered_multimap<int32_t, size_t> byPointLink, byLineLink;
  for (size_t i = 0; i < r.Sl2.size(); ++i) {
    const auto& w = r.Sl2[i];
    if (w[11] < 0 || w[11] > 9)
      StopWithText(r.Sl2Path + " record " + Number(w[0]) + " lists " + Number(w[11]) + " nodes; at most 9");
    for (int32_t j = 0; j < w[11]; ++j)
      if (w[2 + j] < 0 || w[2 + j] > gModel.HighestNode)
        StopWithText(r.Sl2Path + " record " + Number(w[0]) + " lists node " + Number(w[2 + j]) +
                     "; nodes are 1 to " + Number(gModel.HighestNode));
    if (w[14] != 10) byPointLink.emplace(w[20], i);
    byLineLink.emplace(w[21], i);
  }
  auto mark = [&](const std::unordered_multimap<int32_t, size_t>& links, int32_t id) {
    auto [first, end] = links.equal_range(id);
    for (auto it = first; it != end; ++it) {
      const auto& w = r.Sl2[it->second];
      for (int32_t j = 0; j < w[11]; ++j)
        if (w[2 + j] >= 1) codes[w[2 + j] - 1] = kAllDofCode;
    }
  };
  for (const auto& w : r.Sl1) {
    if (IsExtraNodeSource(w)) {
      mark(byPointLink, w[16]);
    } else if (w[1] == 5 || w[1] == 7) {
      // Two lists of link ids: count at w17 with ids from w18, count at w39
      // with ids from w40.
      if (w[17] < 0 || w[17] > 21 || w[39] < 0 || w[39] > 40)
        StopWithText(r.Sl1Path + " record " + Number(w[0]) + " has link-id counts " + Number(w[17]) + " and " +
                     Number(w[39]) + "; at most 21 and 40");
      for (int32_t j = 0; j < w[17]; ++j) mark(byLineLink, w[18 + j]);
      for (int32_t j = 0; j < w[39]; ++j) mark(byLineLink, w[40 + j]);
    }
  }
}

// ------------------------------------------------------------ iterators

int32_t ReadElementPressure(int32_t limit, int32_t element, int32_t wordPosition, PressureEntry*& entry) {
  entry = &CurrentPressureEntry;
  const int32_t* head = ReadIteratorRecord(PressureIterator, limit, element, wordPosition);
  if (head == nullptr) return 0;
  const int32_t* block = head + wordPosition;
  PressureEntry& p = CurrentPressureEntry;
  std::memcpy(p.Head, head, sizeof p.Head);
  p.DigitCode = block[0];
  for (int32_t i = 1; i <= 7; ++i) {
    const bool zeroed = i <= 6 && CodeDigit(p.DigitCode, i) == 0;
    p.Values[i - 1] = zeroed ? 0.0f : WordAsFloat(block[i]);
  }
  return p.DigitCode != 0 ? 1 : 0;
}

int32_t ReadNodalLoad(int32_t limit, int32_t node, int32_t wordPosition, NodalLoadEntry& entry) {
  const int32_t* head = ReadIteratorRecord(NodalLoadIterator, limit, node, wordPosition);
  if (head == nullptr) return 0;
  const int32_t* block = head + wordPosition;
  entry.Node = head[0];
  entry.BlockWord0 = block[0];
  entry.DigitCode = block[1];
  std::memcpy(entry.HeadWords, head + 1, sizeof entry.HeadWords);
  entry.HeadWord20 = head[20];
  for (int32_t i = 1; i <= 7; ++i)
    entry.Values[i - 1] = CodeDigit(entry.DigitCode, i) == 0 ? 0.0 : WordAsFloat(block[1 + i]);
  return entry.DigitCode != 0 ? 1 : 0;
}

int32_t NextNodalLoadKey(int32_t limit, int32_t from) { return NextIteratorKey(NodalLoadIterator, limit, from); }
int32_t NextElementPressureKey(int32_t limit, int32_t from) { return NextIteratorKey(PressureIterator, limit, from); }

void ResetModelFileIterators() {
  for (ModelFileIterator* it : {&NodalLoadIterator, &PressureIterator}) {
    it->File.Close();
    ReleaseKeptIndex(*it);
    it->State = kIteratorClosed;
  }
}

void ForgetKeptLoadIndexes() {
  for (ModelFileIterator* it : {&NodalLoadIterator, &PressureIterator}) {
    ReleaseKeptIndex(*it);
    it->File.ReleaseView();  // nothing of the load files stays mapped once every file is closed
  }
}

}  // namespace tava
