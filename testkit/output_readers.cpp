// Readers of the module's outputs for tests (see output_readers.h).
#include "testkit/output_readers.h"

#include <fstream>
#include <iterator>

namespace testkit {

// Reads the binary and text files a test compares against into plain structs, and writes two of
// the record layouts back out. The readers load the whole file through ReadFileBytes, except
// ReadRawRecord, which seeks to one record. ReadFileBytes returns an empty vector both for an
// empty file and for one that cannot be opened, so readers with an Exists flag test the opening
// separately. Damaged input is reported through an Error text, an empty result or zero fields,
// depending on the reader.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each record is a 4-byte length, the payload and the same length again. Reading stops at the
// first mismatch with Error set, and the records before it stay in the result.
SequentialFile ReadSequentialFile(const std::string& path) {
  SequentialFile f;
  std::ifstream probe(path, std::ios::binary);
  f.Exists = static_cast<bool>(probe);
  if (!f.Exists) return f;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  size_t at = 0;
  while (at < bytes.size()) {
    int32_t head = 0, tail = 0;
    if (at + 4 > bytes.size()) {
      f.Error = "byte " + std::to_string(at) + ": a partial length word";
      return f;
    }
    std::memcpy(&head, bytes.data() + at, 4);
    // The sign is tested first because a negative length would turn into a huge size_t in the sum.
    // The 8 covers both length words: a 12-byte payload at byte 0 needs 20 bytes, and the next
    // record starts at byte 20.
    if (head < 0 || at + 8 + static_cast<size_t>(head) > bytes.size()) {
      f.Error = "record " + std::to_string(f.Records.size() + 1) + " at byte " + std::to_string(at) +
                ": length " + std::to_string(head) + " runs past the end";
      return f;
    }
    std::memcpy(&tail, bytes.data() + at + 4 + head, 4);
    if (tail != head) {
      f.Error = "record " + std::to_string(f.Records.size() + 1) + " at byte " + std::to_string(at) +
                ": length " + std::to_string(head) + " before, " + std::to_string(tail) + " after";
      return f;
    }
    f.Records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + head));
    at += 8 + static_cast<size_t>(head);
  }
  return f;
}

bool WriteSequentialFile(const std::string& path, const std::vector<std::vector<uint8_t>>& records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::vector<uint8_t>& r : records) {
    const int32_t length = static_cast<int32_t>(r.size());
    out.write(reinterpret_cast<const char*>(&length), 4);
    out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    out.write(reinterpret_cast<const char*>(&length), 4);
  }
  // Flushing before the state is read lets a failed buffered write show in the result. A failed
  // open also ends in false, since the writes then do nothing.
  out.flush();
  return static_cast<bool>(out);
}

namespace {
void AppendWord(std::vector<uint8_t>& bytes, int32_t word) {
  const size_t at = bytes.size();
  bytes.resize(at + 4);
  std::memcpy(bytes.data() + at, &word, 4);
}
}  // namespace

// Builds two payloads without length words, in the form WriteSequentialFile takes. The first holds
// three words and six per entry, so two entries give 12 + 48 = 60 bytes; the second holds a count
// and the prescribed numbers.
std::vector<std::vector<uint8_t>> LongFormIdaRecords(int32_t equationTotal,
                                                     const std::vector<std::array<int32_t, 6>>& numbers,
                                                     const std::vector<int32_t>& prescribed) {
  std::vector<uint8_t> first, last;
  const int32_t entries = static_cast<int32_t>(numbers.size());
  AppendWord(first, equationTotal);
  AppendWord(first, entries);
  AppendWord(first, entries);
  for (const std::array<int32_t, 6>& entry : numbers)
    for (int32_t e : entry) AppendWord(first, e);
  AppendWord(last, static_cast<int32_t>(prescribed.size()));
  for (int32_t e : prescribed) AppendWord(last, e);
  return {first, last};
}

std::vector<int32_t> ReadRawInts(const std::string& path) { return ValuesOf<int32_t>(ReadFileBytes(path)); }
std::vector<float> ReadRawFloats(const std::string& path) { return ValuesOf<float>(ReadFileBytes(path)); }
std::vector<double> ReadRawDoubles(const std::string& path) { return ValuesOf<double>(ReadFileBytes(path)); }

// Records count from 1: q = 3 with length 100 reads bytes 200 to 299. A record cut short by the
// end of the file gives an empty result, not a partial one.
std::vector<uint8_t> ReadRawRecord(const std::string& path, int64_t q, int64_t length) {
  if (q < 1 || length <= 0) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg((q - 1) * length);
  std::vector<uint8_t> out(static_cast<size_t>(length));
  in.read(reinterpret_cast<char*>(out.data()), length);
  if (in.gcount() != length) return {};
  return out;
}

EndForceFile ReadEndForceFile(const std::string& path) {
  EndForceFile f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  f.Exists = true;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  f.Size = bytes.size();
  const std::vector<int32_t> head = ValuesOf<int32_t>(bytes, 0, 101);
  // The bound on 2 * lc + 1 lets a short file fill only its complete pairs: five words fill
  // entries 0 and 1.
  for (size_t lc = 0; lc < 50 && 2 * lc + 1 < head.size(); ++lc) f.Index[lc] = {head[2 * lc], head[2 * lc + 1]};
  if (head.size() > 100) f.Word100 = head[100];
  // Records start at byte 520 and take 52 bytes, an element number and 48 bytes of forces. A
  // partial record at the end is dropped.
  for (size_t at = 520; at + 52 <= bytes.size(); at += 52) {
    EndForceRecord r;
    std::memcpy(&r.Element, bytes.data() + at, 4);
    std::memcpy(r.Forces.data(), bytes.data() + at + 4, 48);
    f.Records.push_back(r);
  }
  return f;
}

ReportText ReadReportLines(const std::string& path) {
  ReportText r;
  std::ifstream probe(path, std::ios::binary);
  r.Exists = static_cast<bool>(probe);
  if (!r.Exists) return r;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    } else {
      // The line is not stored yet, so size() + 1 is its number counted from 1.
      r.BareLineFeeds.push_back(r.Lines.size() + 1);
    }
    r.Lines.push_back(line);
    line.clear();
  }
  // Tested on the raw bytes, because the stored lines have already lost their endings.
  r.EndsWithCrLf = bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\n';
  // Text after the last line feed still counts as a line, and keeps a trailing carriage return if
  // it has one.
  if (!line.empty()) r.Lines.push_back(line);
  return r;
}

// The result is an index from 0, unlike the numbers in BareLineFeeds; -1 means no line from `from`
// on contains the text.
int64_t FindLine(const ReportText& report, const std::string& text, size_t from) {
  for (size_t i = from; i < report.Lines.size(); ++i)
    if (report.Lines[i].find(text) != std::string::npos) return static_cast<int64_t>(i);
  return -1;
}

namespace {

bool Opens(const std::string& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

// Reads past the end give zero, so the callers can take fields from a short file without checking
// first. memcpy allows offsets that are not aligned for T.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

}  // namespace

FaceConstraintFile ReadFaceConstraintFile(const std::string& path) {
  FaceConstraintFile f;
  f.Exists = Opens(path);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  f.Count = At<int32_t>(bytes, 0);
  // Count keeps the stored value while Pairs stops at the end of the data, so a test can see a
  // shortfall by comparing them. Pair 1 lies at bytes 12 and 16.
  for (size_t i = 0; static_cast<int64_t>(i) < f.Count && 4 + 8 * i + 8 <= bytes.size(); ++i)
    f.Pairs.emplace_back(At<int32_t>(bytes, 4 + 8 * i), At<int32_t>(bytes, 8 + 8 * i));
  return f;
}

std::vector<ModeListRecord> ReadModeListFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<ModeListRecord> out;
  // Records are 240 bytes. The arrays end at byte 228 and Closing sits at 236; the bytes between
  // are not copied.
  for (size_t at = 0; at + 240 <= bytes.size(); at += 240) {
    ModeListRecord r;
    r.Level = At<int32_t>(bytes, at);
    for (size_t i = 0; i < 10; ++i) r.Nodes[i] = At<int32_t>(bytes, at + 4 + 4 * i);
    for (size_t i = 0; i < 10; ++i) r.Level3[i] = At<int32_t>(bytes, at + 44 + 4 * i);
    for (size_t i = 0; i < 15; ++i) r.Level4[i] = At<int32_t>(bytes, at + 84 + 4 * i);
    for (size_t i = 0; i < 21; ++i) r.Level5[i] = At<int32_t>(bytes, at + 144 + 4 * i);
    r.Closing = At<int32_t>(bytes, at + 236);
    out.push_back(r);
  }
  return out;
}

ModeNodeFile ReadModeNodeFile(const std::string& path) {
  ModeNodeFile f;
  f.Exists = Opens(path);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  f.ModeNodeCount = At<int32_t>(bytes, 0);
  f.HighestLevel = At<int32_t>(bytes, 4);
  f.Kinds = ValuesOf<int32_t>(bytes, 8);
  return f;
}

ModeConstraintFile ReadModeConstraintFile(const std::string& path) {
  ModeConstraintFile f;
  f.Exists = Opens(path);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.size() < 4) {
    // A missing file leaves Error empty and is told apart by Exists.
    if (f.Exists) f.Error = "no restraint count";
    return f;
  }
  const int32_t r = At<int32_t>(bytes, 0);
  // The 8 covers both count words, so the force count is certain to be present too. With r = 2 the
  // restraints fill bytes 4 to 51, the force count is at 52, and at least 56 bytes are needed.
  if (r < 0 || 8 + 24 * static_cast<size_t>(r) > bytes.size()) {
    f.Error = "restraint count " + std::to_string(r) + " runs past the end of " + std::to_string(bytes.size()) +
              " bytes";
    return f;
  }
  for (size_t i = 0; i < static_cast<size_t>(r); ++i) {
    const size_t at = 4 + 24 * i;
    f.Restraints.push_back({At<int32_t>(bytes, at), At<int32_t>(bytes, at + 4), At<double>(bytes, at + 8),
                            At<int32_t>(bytes, at + 16), At<int32_t>(bytes, at + 20)});
  }
  const size_t qAt = 4 + 24 * static_cast<size_t>(r);
  const int32_t q = At<int32_t>(bytes, qAt);
  // When this check fails, the restraints already read stay in the result beside the Error text.
  if (q < 0 || qAt + 4 + 16 * static_cast<size_t>(q) > bytes.size()) {
    f.Error = "force count " + std::to_string(q) + " runs past the end of " + std::to_string(bytes.size()) + " bytes";
    return f;
  }
  for (size_t i = 0; i < static_cast<size_t>(q); ++i) {
    const size_t at = qAt + 4 + 16 * i;
    f.Forces.push_back({At<int32_t>(bytes, at), At<int32_t>(bytes, at + 4), At<double>(bytes, at + 8)});
  }
  return f;
}

}  // namespace testkit
