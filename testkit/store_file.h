// The test kit's own writer and reader of keyed record-store files, written
// from the file format alone and sharing no code with the module, so that a
// misreading on either side shows up against the other.
//
// File form: block b (from 1) at byte (b - 1) x S. Block 1 the header (words
// 0 S, 1 capacity, 2 field count, 3 reserved, 4 record count, 5 free-block
// count, 6 free-chain head, 7 reserved, 8 highest key); then the field
// descriptors (8 bytes each: kind 1, size), then the key index (one int32 per
// key, the data block number, 0 = none), then one data block per record.
#ifndef TAVA_TESTKIT_STORE_FILE_H
#define TAVA_TESTKIT_STORE_FILE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

class StoreFileWriter {
 public:
  // fieldCount words per record, keys 1 .. capacity. blockSize 0 means the
  // standard size round-up(4 x fieldCount, 128).
  StoreFileWriter(int32_t fieldCount, int32_t capacity, int32_t blockSize = 0);

  // Fields are numbered as stored: field 1 is the key word. A record is
  // created on first use with its key in field 1.
  void SetInt(int32_t key, int32_t field, int32_t value);
  void SetFloat(int32_t key, int32_t field, float value);
  void SetInts(int32_t key, int32_t firstField, const std::vector<int32_t>& values);
  void SetFloats(int32_t key, int32_t firstField, const std::vector<float>& values);
  // Creates an empty record (key word only).
  void AddRecord(int32_t key);
  bool HasRecord(int32_t key) const { return records_.count(key) != 0; }
  int32_t GetInt(int32_t key, int32_t field) const;

  // Header words written as given (overriding the computed ones).
  void SetHeaderWord(int32_t word, int32_t value) { header_overrides_[word] = value; }
  // Descriptor size of one field (default 4).
  void SetFieldSize(int32_t field, int32_t size) { field_sizes_[field] = size; }
  // Descriptor kind of one field (default 1).
  void SetFieldKind(int32_t field, int32_t kind) { field_kinds_[field] = kind; }
  // Byte written at an absolute offset of the file after everything else
  // (for bytes of a block that carry no meaning, or damaged files).
  void SetByte(int64_t offset, uint8_t value) { byte_overrides_[offset] = value; }
  // Free data blocks placed after the records and chained through their
  // first word; header words 5 and 6 follow.
  void SetFreeBlocks(int32_t count) { free_blocks_ = count; }
  // Key-index entry written as given (for hostile files).
  void SetIndexEntry(int32_t key, int32_t block) { index_overrides_[key] = block; }

  int32_t BlockSize() const { return block_size_; }
  int32_t FieldCount() const { return field_count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t RecordCount() const { return static_cast<int32_t>(records_.size()); }

  // The whole file as bytes; Write stores it (false on failure).
  std::vector<uint8_t> Bytes() const;
  bool Write(const std::string& path) const;

 private:
  std::vector<int32_t>& Record(int32_t key);

  int32_t field_count_, capacity_, block_size_;
  std::map<int32_t, std::vector<int32_t>> records_;  // key -> words (field f at f - 1)
  std::map<int32_t, int32_t> header_overrides_;
  std::map<int32_t, int32_t> field_sizes_;
  std::map<int32_t, int32_t> field_kinds_;
  std::map<int64_t, uint8_t> byte_overrides_;
  std::map<int32_t, int32_t> index_overrides_;
  int32_t free_blocks_ = 0;
};

// Reads any word of a store file as it lies on disk.
class StoreFileReader {
 public:
  explicit StoreFileReader(const std::string& path);
  bool Ok() const { return !bytes_.empty(); }
  int32_t HeaderWord(int32_t word) const { return WordAt(4LL * word); }
  int32_t BlockSize() const { return HeaderWord(0); }
  int32_t Capacity() const { return HeaderWord(1); }
  int32_t FieldCount() const { return HeaderWord(2); }
  int32_t RecordCount() const { return HeaderWord(4); }
  int32_t HighestKey() const { return HeaderWord(8); }
  // Data block number of key (0 = no record), from the key index on disk.
  int32_t IndexEntry(int32_t key) const;
  bool HasRecord(int32_t key) const { return IndexEntry(key) != 0; }
  // Stored field f (1 = key word) of key's record, assuming 4-byte fields;
  // 0 for an absent record.
  int32_t Int(int32_t key, int32_t field) const;
  float Float(int32_t key, int32_t field) const;
  int64_t FirstIndexByte() const;
  int64_t DataBlockByte(int32_t dataBlock) const;
  int32_t WordAt(int64_t byteOffset) const;
  // Descriptor of stored field f: kind and size.
  int32_t FieldKind(int32_t field) const { return WordAt(BlockSize() + 8LL * (field - 1)); }
  int32_t FieldSize(int32_t field) const { return WordAt(BlockSize() + 8LL * (field - 1) + 4); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testkit

#endif  // TAVA_TESTKIT_STORE_FILE_H
