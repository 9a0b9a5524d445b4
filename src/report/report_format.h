// The report formatter: the edit lists (ReportLineFormat) in which every line
// of the report .OUT is laid out, the typed value lists handed to a write, and
// the writes themselves. Report layer; it calls only WriteUnitLine of the store
// layer and, for a malformed edit list, the host's error stop.
#ifndef TAVA_REPORT_REPORT_FORMAT_H
#define TAVA_REPORT_REPORT_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "run/run_state.h"

namespace tava {

// The report: plain text, one line per record, each ended by CR LF; opened on
// its unit by OpenUnit before the echo starts.
struct ReportFile {
  static constexpr int32_t Unit = kReportUnit;
  static constexpr const char* Extension = ".OUT";
};

enum class ReportValueKind : uint8_t { kInt32, kFloat, kDouble, kText };

// One value, or a run of consecutive values of one kind (a whole array or part
// of one), handed to a write. Scalars are held by value; runs and texts point
// at the caller's storage, which must outlive the write.
class ReportValue {
 public:
  ReportValue(int32_t value) : kind_(ReportValueKind::kInt32) { scalar_.i = value; }
  ReportValue(float value) : kind_(ReportValueKind::kFloat) { scalar_.f = value; }
  ReportValue(double value) : kind_(ReportValueKind::kDouble) { scalar_.d = value; }
  ReportValue(std::string_view text)
      : kind_(ReportValueKind::kText), data_(text.data()), textLength_(static_cast<int64_t>(text.size())) {}
  ReportValue(const std::string& text) : ReportValue(std::string_view(text)) {}
  // A character array: its characters up to the first NUL or its end, so that
  // both literals and fixed-length text buffers (not NUL-ended) are taken whole.
  template <size_t N>
  ReportValue(const char (&text)[N]) : ReportValue(std::string_view(text, strnlen(text, N))) {}
  template <size_t N>
  ReportValue(char (&text)[N]) : ReportValue(std::string_view(text, strnlen(text, N))) {}
  // A run of integers or reals.
  template <class T, size_t E>
    requires(std::is_same_v<std::remove_const_t<T>, int32_t> || std::is_same_v<std::remove_const_t<T>, float> ||
             std::is_same_v<std::remove_const_t<T>, double>)
  ReportValue(std::span<T, E> values) : data_(values.data()), count_(static_cast<int64_t>(values.size())) {
    using V = std::remove_const_t<T>;
    kind_ = std::is_same_v<V, int32_t> ? ReportValueKind::kInt32
            : std::is_same_v<V, float> ? ReportValueKind::kFloat
                                       : ReportValueKind::kDouble;
  }
  // count texts of textLength characters each, stored back to back.
  static ReportValue Texts(const char* data, int64_t textLength, int64_t count) {
    ReportValue v{std::string_view(data, static_cast<size_t>(textLength))};
    v.count_ = count;
    return v;
  }

  ReportValueKind Kind() const { return kind_; }
  int64_t Count() const { return count_; }
  int32_t IntAt(int64_t i) const { return data_ ? static_cast<const int32_t*>(data_)[i] : scalar_.i; }
  float FloatAt(int64_t i) const { return data_ ? static_cast<const float*>(data_)[i] : scalar_.f; }
  double DoubleAt(int64_t i) const { return data_ ? static_cast<const double*>(data_)[i] : scalar_.d; }
  std::string_view TextAt(int64_t i) const {
    return std::string_view(static_cast<const char*>(data_) + i * textLength_, static_cast<size_t>(textLength_));
  }

 private:
  ReportValueKind kind_ = ReportValueKind::kInt32;
  union {
    int32_t i;
    float f;
    double d;
  } scalar_{};
  const void* data_ = nullptr;  // null: the scalar
  int64_t count_ = 1;
  int64_t textLength_ = 0;
};

using ReportValueList = std::span<const ReportValue>;

// One edit list, parsed once when it is built. Items: 'text' (a doubled quote
// stands for one quote; "text" also works), nX, /, n( ... ), kP, Iw, Iw.m,
// Fw.d, Ew.d, Gw.d, Aw, A; data items and slashes may carry a repeat count.
// Blanks and commas both separate items.
class ReportLineFormat {
 public:
  enum class ItemKind : uint8_t { kLiteral, kSkip, kSlash, kScale, kGroupOpen, kGroupClose, kInt, kFixed, kExp, kGeneral, kText };
  struct Item {
    ItemKind kind = ItemKind::kLiteral;
    int32_t repeat = 1;  // data items, slashes and groups
    int32_t w = 0;       // field width (A without width: -1); skip count; scale factor
    int32_t d = -1;      // decimals (F, E, G) or minimum digits (I); -1 when not given
    int32_t match = 0;   // group open: index of its close; close: index of its open
    std::string text;      // literal
  };

  // The list unrolled for layout: groups repeated, repeat counts spread, runs
  // of literals joined and a skip before a literal turned into its leading
  // blanks, a skip before a data item its lead. Only literal, skip, slash,
  // scale and data items occur.
  struct CompiledItem {
    ItemKind kind = ItemKind::kLiteral;
    int32_t w = 0;
    int32_t d = -1;
    int32_t lead = 0;  // a data item: the skip that stood before it
    std::string text;
  };
  // More items than this unrolled make a list malformed.
  static constexpr size_t kMaxCompiledItems = 1 << 16;

  explicit ReportLineFormat(std::string_view editList);

  bool Valid() const { return error_.empty(); }
  // What is wrong with a malformed list, with the position ("" when valid).
  const std::string& Error() const { return error_; }
  const std::string& Text() const { return text_; }
  const std::vector<Item>& Items() const { return items_; }
  // Index of the item where reversion resumes (the last top-level group, or 0).
  size_t ReversionStart() const { return reversionStart_; }
  bool ReversionHasData() const { return reversionHasData_; }
  const std::vector<CompiledItem>& Compiled() const { return compiled_; }
  // Index of the compiled item where reversion resumes.
  size_t CompiledReversionStart() const { return compiledReversion_; }

 private:
  std::string text_;
  std::string error_;
  std::vector<Item> items_;  // the outer parentheses are not items
  size_t reversionStart_ = 0;
  bool reversionHasData_ = false;
  std::vector<CompiledItem> compiled_;
  size_t compiledReversion_ = 0;
};

// The lines one write lays out (without line ends): for tests and for writers
// that assemble text.
std::vector<std::string> LayOutReportLines(const ReportLineFormat& format, ReportValueList values);
inline std::vector<std::string> LayOutReportLines(const ReportLineFormat& format,
                                                  std::initializer_list<ReportValue> values = {}) {
  return LayOutReportLines(format, ReportValueList(values.begin(), values.size()));
}

// One formatted write to a unit: begins a new line, lays out the values and
// writes every line it completes, the last one included, through WriteUnitLine.
void WriteReportLines(int32_t unit, const ReportLineFormat& format, ReportValueList values);
inline void WriteReportLines(int32_t unit, const ReportLineFormat& format,
                             std::initializer_list<ReportValue> values = {}) {
  WriteReportLines(unit, format, ReportValueList(values.begin(), values.size()));
}
// The same with the edit list given as text; each distinct text is parsed
// once and kept for the life of the module.
void WriteReportLines(int32_t unit, std::string_view editList, ReportValueList values);
inline void WriteReportLines(int32_t unit, std::string_view editList, std::initializer_list<ReportValue> values = {}) {
  WriteReportLines(unit, editList, ReportValueList(values.begin(), values.size()));
}

// The layout of the first line into a fixed-length buffer: characters from its
// first position, the rest blanks; what does not fit is cut at its end.
void FormatText(std::span<char> buffer, const ReportLineFormat& format, ReportValueList values);
inline void FormatText(std::span<char> buffer, const ReportLineFormat& format,
                       std::initializer_list<ReportValue> values) {
  FormatText(buffer, format, ReportValueList(values.begin(), values.size()));
}
void FormatText(std::span<char> buffer, std::string_view editList, ReportValueList values);
inline void FormatText(std::span<char> buffer, std::string_view editList, std::initializer_list<ReportValue> values) {
  FormatText(buffer, editList, ReportValueList(values.begin(), values.size()));
}

// The same for the edit lists ( Iw ) with one integer and ( Gw.d ) with one
// real: the field written straight into the buffer, as FormatText lays it out.
void FormatIntegerText(std::span<char> buffer, int32_t w, int32_t value);
void FormatGeneralText(std::span<char> buffer, int32_t w, int32_t d, double value);

// The lines of the large tables laid out by their writers field by field,
// with the text their edit lists give: Iw of an integer (max(w, 1)
// characters) and Gw.d of a real (w characters; w > 4 and d >= 1 take the
// fixed form where it applies) placed at `at`; both return the end of the field.
char* PutIntegerField(char* at, int32_t w, int32_t value);
char* PutGeneralField(char* at, int32_t w, int32_t d, double value);

// Iw for a width known where it is used (1 to 16): the same text, built in
// a small field of the caller's frame and placed whole.
template <int32_t W>
inline char* PutIntegerField(char* at, int32_t value) {
  static_assert(W >= 1 && W <= 16);
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char field[16];
  std::memset(field, ' ', sizeof field);
  char* p = field + W;
  while (magnitude >= 100) {
    const uint32_t pair = 2 * (magnitude % 100);
    magnitude /= 100;
    if (p - field < 2) {
      std::memset(at, '*', W);
      return at + W;
    }
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  const int32_t last = magnitude >= 10 ? 2 : 1;
  if (p - field < last + (value < 0 ? 1 : 0)) {
    std::memset(at, '*', W);
    return at + W;
  }
  if (magnitude >= 10) {
    *--p = kPairs[2 * magnitude + 1];
    *--p = kPairs[2 * magnitude];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--p = '-';
  std::memcpy(at, field, W);
  return at + W;
}
// One line as the caller laid it out.
void WriteReportLine(int32_t unit, std::string_view line);
// Lines laid out ahead of their write, each ended by CR LF: the whole text
// written to the unit at once (the unit may take its storage over), or, to a
// test's sink, line by line. lines comes back empty.
void WriteReportLineBlock(int32_t unit, std::string& lines);
// The same without any stop: false, with nothing written, when the unit
// cannot take the lines (WriteReportLineBlock then stops the run).
bool TryWriteReportLineBlock(int32_t unit, std::string& lines);

// One line: a blank, then the text.
void WriteReportText(int32_t unit, std::string_view text);

// The parsed edit list kept for a text (parsed on first use).
const ReportLineFormat& CachedReportLineFormat(std::string_view editList);

// Tests catch the lines of WriteReportLines and WriteReportText here instead of
// the unit; nullptr restores WriteUnitLine.
using ReportLineSink = void (*)(int32_t unit, std::string_view line);
void SetReportLineSinkForTests(ReportLineSink sink);

}  // namespace tava

#endif  // TAVA_REPORT_REPORT_FORMAT_H
