// The test kit's record-store writer and reader (see store_file.h).
#include "testkit/store_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace testkit {
namespace {

// Builds a keyed record-store file as one byte image and reads single words back from such a file.
// The writer keeps its records in a map ordered by key, and the setters create a record when its
// key is first used. Bytes lays out the header, descriptors, index, records and free chain in turn
// and applies the index and byte overrides last, and Write stores that image. The reader loads the
// whole file once and works out block positions from the header words on disk, so an overridden
// header word also changes where it looks.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Drops a word that would not fit wholly inside the image, so a small block size or an odd
// override cannot write past the buffer.
void PutWord(std::vector<uint8_t>& bytes, int64_t offset, int32_t value) {
  if (offset < 0 || offset + 4 > static_cast<int64_t>(bytes.size())) return;
  std::memcpy(bytes.data() + offset, &value, 4);
}

int32_t FloatBits(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

}  // namespace

StoreFileWriter::StoreFileWriter(int32_t fieldCount, int32_t capacity, int32_t blockSize)
    : field_count_(fieldCount), capacity_(capacity) {
  // The default rounds the record length up to a multiple of 128 bytes: 40 fields take 160 bytes,
  // which gives a block of 256.
  block_size_ = blockSize > 0 ? blockSize : static_cast<int32_t>(CeilDiv(4LL * fieldCount, 128) * 128);
}

// Finds or creates the record with all other words zero. Word 0 takes the key, so a store needs at
// least one field.
std::vector<int32_t>& StoreFileWriter::Record(int32_t key) {
  auto it = records_.find(key);
  if (it == records_.end()) {
    it = records_.emplace(key, std::vector<int32_t>(static_cast<size_t>(field_count_), 0)).first;
    it->second[0] = key;
  }
  return it->second;
}

void StoreFileWriter::AddRecord(int32_t key) { Record(key); }

void StoreFileWriter::SetInt(int32_t key, int32_t field, int32_t value) {
  // The record is created even when the field is out of range and the value is dropped.
  auto& r = Record(key);
  if (field >= 1 && field <= field_count_) r[static_cast<size_t>(field - 1)] = value;
}
void StoreFileWriter::SetFloat(int32_t key, int32_t field, float value) { SetInt(key, field, FloatBits(value)); }
// The runs look the record up once (large fixtures set millions of fields).
void StoreFileWriter::SetInts(int32_t key, int32_t firstField, const std::vector<int32_t>& values) {
  auto& r = Record(key);
  for (size_t i = 0; i < values.size(); ++i) {
    // The sum is taken in 64 bits so it cannot overflow, and each value is checked by itself: a
    // run of three from field 0 loses its first value and fills fields 1 and 2.
    int64_t field = firstField + static_cast<int64_t>(i);
    if (field >= 1 && field <= field_count_) r[static_cast<size_t>(field - 1)] = values[i];
  }
}
void StoreFileWriter::SetFloats(int32_t key, int32_t firstField, const std::vector<float>& values) {
  auto& r = Record(key);
  for (size_t i = 0; i < values.size(); ++i) {
    int64_t field = firstField + static_cast<int64_t>(i);
    if (field >= 1 && field <= field_count_) r[static_cast<size_t>(field - 1)] = FloatBits(values[i]);
  }
}
int32_t StoreFileWriter::GetInt(int32_t key, int32_t field) const {
  auto it = records_.find(key);
  // Unlike the setters, this creates no record; 0 stands for an absent record or field as well as
  // for a stored zero.
  if (it == records_.end() || field < 1 || field > field_count_) return 0;
  return it->second[static_cast<size_t>(field - 1)];
}

std::vector<uint8_t> StoreFileWriter::Bytes() const {
  // Block numbers count from 1. With 40 fields, capacity 50 and S = 256, the descriptors take
  // blocks 2 and 3, the index block 4, and the data starts at block 5. The image ends with the
  // last free block.
  const int64_t S = block_size_;
  const int64_t descriptorBlocks = CeilDiv(8LL * field_count_, S);
  const int64_t indexBlocks = CeilDiv(capacity_, S / 4);
  const int64_t firstIndexBlock = descriptorBlocks + 2;
  const int64_t firstDataBlock = firstIndexBlock + indexBlocks;
  const int64_t dataBlocks = static_cast<int64_t>(records_.size()) + free_blocks_;
  const int64_t totalBlocks = firstDataBlock - 1 + dataBlocks;
  std::vector<uint8_t> bytes(static_cast<size_t>(totalBlocks * S), 0);

  int32_t highest = records_.empty() ? 0 : records_.rbegin()->first;
  int32_t header[9] = {block_size_, capacity_, field_count_, 0, static_cast<int32_t>(records_.size()),
                       free_blocks_, free_blocks_ > 0 ? static_cast<int32_t>(records_.size()) + 1 : 0, 0,
                       highest};
  // Overrides change only the words written, not the layout, which has been computed from the
  // members already.
  for (auto [w, v] : header_overrides_)
    if (w >= 0 && w < 9) header[w] = v;
  for (int w = 0; w < 9; ++w) PutWord(bytes, 4LL * w, header[w]);

  for (int32_t f = 1; f <= field_count_; ++f) {
    auto it = field_sizes_.find(f);
    int32_t size = it == field_sizes_.end() ? 4 : it->second;
    auto kind = field_kinds_.find(f);
    int64_t at = S + 8LL * (f - 1);
    PutWord(bytes, at, kind == field_kinds_.end() ? 1 : kind->second);
    PutWord(bytes, at + 4, size);
  }

  // Data blocks are numbered from 1 in ascending key order. A key outside 1 .. capacity still gets
  // its block and counts as a record, but no index entry points to it. Words beyond the block size
  // are left out, so they cannot run into the next block.
  int32_t block = 0;
  for (const auto& [key, words] : records_) {
    ++block;
    if (key >= 1 && key <= capacity_) PutWord(bytes, (firstIndexBlock - 1) * S + 4LL * (key - 1), block);
    int64_t at = (firstDataBlock + block - 2) * S;
    for (size_t i = 0; i < words.size() && static_cast<int64_t>(4 * i) < S; ++i)
      PutWord(bytes, at + 4 * static_cast<int64_t>(i), words[i]);
  }
  // Each free block holds the number of the next, and the last holds 0: with three records and two
  // free blocks, block 4 holds 5 and block 5 holds 0.
  for (int32_t k = 0; k < free_blocks_; ++k) {
    int32_t d = static_cast<int32_t>(records_.size()) + 1 + k;
    int32_t next = k + 1 < free_blocks_ ? d + 1 : 0;
    PutWord(bytes, (firstDataBlock + d - 2) * S, next);
  }
  // These come after the records so that they replace the computed entries.
  for (auto [key, b] : index_overrides_)
    if (key >= 1 && key <= capacity_) PutWord(bytes, (firstIndexBlock - 1) * S + 4LL * (key - 1), b);
  for (auto [offset, value] : byte_overrides_)
    if (offset >= 0 && offset < static_cast<int64_t>(bytes.size())) bytes[static_cast<size_t>(offset)] = value;
  return bytes;
}

bool StoreFileWriter::Write(const std::string& path) const {
  std::vector<uint8_t> bytes = Bytes();
  // A failed open leaves the stream in a failed state, so the write does nothing and false is
  // returned.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

StoreFileReader::StoreFileReader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves the bytes empty: Ok() is then false and every word reads
  // as 0.
  if (in) bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t StoreFileReader::WordAt(int64_t offset) const {
  if (offset < 0 || offset + 4 > static_cast<int64_t>(bytes_.size())) return 0;
  int32_t v;
  std::memcpy(&v, bytes_.data() + offset, 4);
  return v;
}

int64_t StoreFileReader::FirstIndexByte() const {
  int64_t S = BlockSize();
  if (S <= 0) return -1;
  // Skips the header block and the descriptor blocks: 40 fields with S = 256 give (2 + 1) x 256 =
  // 768.
  return (CeilDiv(8LL * FieldCount(), S) + 1) * S;
}

int64_t StoreFileReader::DataBlockByte(int32_t dataBlock) const {
  int64_t S = BlockSize();
  if (S <= 0) return -1;
  int64_t firstIndexBlock = CeilDiv(8LL * FieldCount(), S) + 2;
  int64_t firstDataBlock = firstIndexBlock + CeilDiv(Capacity(), S / 4);
  // Data blocks count from 1 within the data area, hence the 2 taken off: with first data block 5
  // and S = 256, data block 1 lies at byte 1024.
  return (firstDataBlock + dataBlock - 2) * S;
}

int32_t StoreFileReader::IndexEntry(int32_t key) const {
  if (key < 1 || key > Capacity()) return 0;
  return WordAt(FirstIndexByte() + 4LL * (key - 1));
}

int32_t StoreFileReader::Int(int32_t key, int32_t field) const {
  int32_t d = IndexEntry(key);
  if (d == 0) return 0;
  // An index entry that points beyond the file reads as 0 through WordAt.
  return WordAt(DataBlockByte(d) + 4LL * (field - 1));
}

float StoreFileReader::Float(int32_t key, int32_t field) const {
  int32_t w = Int(key, field);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

}  // namespace testkit
