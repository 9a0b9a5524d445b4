// Readers of the module's outputs for tests, written from the file forms
// alone (no code shared with the module): sequential files of records framed
// by their 32-bit byte length before and after, raw files of int32, float or
// double values (whole or as fixed-length records), and report text lines
// ended by CR LF.
#ifndef TAVA_TESTKIT_OUTPUT_READERS_H
#define TAVA_TESTKIT_OUTPUT_READERS_H

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The records of a sequential file. Error is empty when every frame is
// sound; otherwise it says where the framing breaks (records before it kept).
struct SequentialFile {
  bool Exists = false;
  std::vector<std::vector<uint8_t>> Records;
  std::string Error;
};
SequentialFile ReadSequentialFile(const std::string& path);

// The same form written, for fixtures of the files that a pass reads back:
// each record framed by its byte length. False when the file cannot be written.
bool WriteSequentialFile(const std::string& path, const std::vector<std::vector<uint8_t>>& records);
// The long-form .IDA of a pass without p-elements, as a frequency pass leaves
// it: record 1 (EquationTotal, NodeAndFaceCount = EntryCount, EntryCount, six
// equation numbers per entry) and the prescribed-equation record.
std::vector<std::vector<uint8_t>> LongFormIdaRecords(int32_t equationTotal,
                                                     const std::vector<std::array<int32_t, 6>>& numbers,
                                                     const std::vector<int32_t>& prescribed = {});

// Values of type T from a record or a raw file, from a byte offset on
// (a trailing part shorter than one value is left out).
template <class T>
std::vector<T> ValuesOf(const std::vector<uint8_t>& bytes, size_t byteOffset = 0, size_t count = SIZE_MAX) {
  std::vector<T> out;
  for (size_t at = byteOffset; at + sizeof(T) <= bytes.size() && out.size() < count; at += sizeof(T)) {
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    out.push_back(v);
  }
  return out;
}
std::vector<int32_t> ReadRawInts(const std::string& path);
std::vector<float> ReadRawFloats(const std::string& path);
std::vector<double> ReadRawDoubles(const std::string& path);
// Record q (from 1) of a raw file of fixed-length records; empty when the
// file is shorter.
std::vector<uint8_t> ReadRawRecord(const std::string& path, int64_t q, int64_t length);

// The element end-force file .FRC: the index of load cases 1 .. 50 at byte
// 8 (lc - 1) (first and last record), the word at byte 400, and records k =
// 11, 12 ... at byte 52 (k - 1): the element and its twelve end forces
// (node I Fx .. Mz, then node J). Records holds record 11 first.
struct EndForceRecord {
  int32_t Element = 0;
  std::array<float, 12> Forces{};
};
struct EndForceFile {
  bool Exists = false;
  size_t Size = 0;
  std::array<std::array<int32_t, 2>, 50> Index{};
  int32_t Word100 = 0;
  std::vector<EndForceRecord> Records;
};
EndForceFile ReadEndForceFile(const std::string& path);

// Report lines without their CR LF. A last line without CR LF is kept; any
// line ended by a bare LF is reported in BareLineFeeds (1-based line numbers).
struct ReportText {
  bool Exists = false;
  std::vector<std::string> Lines;
  std::vector<size_t> BareLineFeeds;
  bool EndsWithCrLf = false;
};
ReportText ReadReportLines(const std::string& path);
// Index (0-based) of the first line containing text at or after `from`; -1 when none.
int64_t FindLine(const ReportText& report, const std::string& text, size_t from = 0);

// ---------------------------------------------- p-version solver files
// The face-constraint file .FCN: the pair count (word 0) and the (face entry,
// corner node) pairs that the file holds, at most Count of them.
struct FaceConstraintFile {
  bool Exists = false;
  int32_t Count = 0;
  std::vector<std::pair<int32_t, int32_t>> Pairs;
};
FaceConstraintFile ReadFaceConstraintFile(const std::string& path);

// One 240-byte record of the mode list .LST.
struct ModeListRecord {
  int32_t Level = 0;
  std::array<int32_t, 10> Nodes{};
  std::array<int32_t, 10> Level3{};  // edges 1-6, faces 1-4
  std::array<int32_t, 15> Level4{};  // edges 1-6, faces 1-4 two each, interior
  std::array<int32_t, 21> Level5{};  // edges 1-6, faces 1-4 three each, three interior
  int32_t Closing = 0;               // the word at byte 236
};
// The whole records of the file (a short tail is left out).
std::vector<ModeListRecord> ReadModeListFile(const std::string& path);

// The node-kind file .PSD: words 0 and 1, then the kind of node n at n - 1
// (as far as the file holds them).
struct ModeNodeFile {
  bool Exists = false;
  int32_t ModeNodeCount = 0, HighestLevel = 0;
  std::vector<int32_t> Kinds;
};
ModeNodeFile ReadModeNodeFile(const std::string& path);

// The mode-constraint file .CTR: R restraint entries of 24 bytes from byte 4,
// Q at byte 4 + 24R, Q force entries of 16 bytes after it. Error says where
// the file is shorter than its counts.
struct ModeConstraintFile {
  struct Restraint {
    int32_t ModeNode = 0, Dof = 0;
    double Value = 0.0;
    int32_t System = 0, Node = 0;
  };
  struct Force {
    int32_t Node = 0, Dof = 0;
    double Value = 0.0;
  };
  bool Exists = false;
  std::vector<Restraint> Restraints;
  std::vector<Force> Forces;
  std::string Error;
};
ModeConstraintFile ReadModeConstraintFile(const std::string& path);

}  // namespace testkit

#endif  // TAVA_TESTKIT_OUTPUT_READERS_H
