// The report formatter: parsing of edit lists, the layout of one write (items,
// groups, reversion, the end of the values) and the number forms I, F, E, G
// and A. Report layer; writes lines only through WriteUnitLine (store layer)
// and stops the run through the host bridge for a malformed edit list.
#include "report/report_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "host/host.h"
#include "store/store.h"

namespace tava {

namespace {

// Bounds that keep a malformed list from asking for absurd fields.
constexpr int32_t kMaxFieldWidth = 1000;
constexpr int32_t kMaxRepeat = 100000;

using Item = ReportLineFormat::Item;
using ItemKind = ReportLineFormat::ItemKind;

// ------------------------------------------------------------------ parsing

Item MakeItem(ItemKind kind) {
  Item item;
  item.kind = kind;
  return item;
}

class EditListParser {
 public:
  EditListParser(std::string_view text, std::vector<Item>& items) : text_(text), items_(items) {}

  // Parses the whole list; returns "" or the fault with its position.
  std::string Parse() {
    SkipSeparators();
    if (!Accept('(')) return Fault("the list does not begin with '('");
    std::vector<size_t> open;
    for (;;) {
      SkipSeparators();
      if (pos_ >= text_.size()) return Fault("the list is not closed by ')'");
      char c = text_[pos_];
      if (c == ')') {
        ++pos_;
        if (open.empty()) {
          SkipSeparators();
          if (pos_ != text_.size()) return Fault("text after the closing ')'");
          return "";
        }
        size_t o = open.back();
        open.pop_back();
        items_[o].match = static_cast<int32_t>(items_.size());
        Item close = MakeItem(ItemKind::kGroupClose);
        close.match = static_cast<int32_t>(o);
        items_.push_back(close);
        continue;
      }
      if (c == '\'' || c == '"') {
        std::string literal;
        if (!ReadLiteral(literal)) return Fault("a text literal is not closed");
        Item item = MakeItem(ItemKind::kLiteral);
        item.text = std::move(literal);
        items_.push_back(std::move(item));
        continue;
      }
      if (c == '/') {
        ++pos_;
        items_.push_back(MakeItem(ItemKind::kSlash));
        continue;
      }
      if (c == '(') {
        ++pos_;
        open.push_back(items_.size());
        items_.push_back(MakeItem(ItemKind::kGroupOpen));
        continue;
      }
      bool negative = false;
      if (c == '-' || c == '+') {
        negative = c == '-';
        ++pos_;
        if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
          return Fault("a sign must precede a scale factor");
      }
      int32_t count = -1;
      if (std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        if (!ReadNumber(count)) return Fault("a number is too large");
      }
      if (pos_ >= text_.size()) return Fault("the list ends after a number");
      char k = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
      if (negative && k != 'P') return Fault("a sign must precede a scale factor");
      if (k == 'P') {
        ++pos_;
        if (count < 0) return Fault("P needs a scale factor before it");
        Item item = MakeItem(ItemKind::kScale);
        item.w = negative ? -count : count;
        items_.push_back(item);
        continue;
      }
      if (count == 0) return Fault("a count of 0");
      if (count > kMaxRepeat) return Fault("a count above 100000");
      if (k == 'X') {
        ++pos_;
        if (count < 0) return Fault("X needs a count before it");
        Item item = MakeItem(ItemKind::kSkip);
        item.w = count;
        items_.push_back(item);
        continue;
      }
      if (k == '/') {
        ++pos_;
        Item item = MakeItem(ItemKind::kSlash);
        item.repeat = count;
        items_.push_back(item);
        continue;
      }
      if (k == '(') {
        ++pos_;
        open.push_back(items_.size());
        Item item = MakeItem(ItemKind::kGroupOpen);
        item.repeat = count;
        items_.push_back(item);
        continue;
      }
      std::string fault = ReadDataItem(k, count < 0 ? 1 : count);
      if (!fault.empty()) return fault;
    }
  }

 private:
  std::string ReadDataItem(char k, int32_t repeat) {
    Item item = MakeItem(ItemKind::kInt);
    switch (k) {
      case 'I': item.kind = ItemKind::kInt; break;
      case 'F': item.kind = ItemKind::kFixed; break;
      case 'E': item.kind = ItemKind::kExp; break;
      case 'G': item.kind = ItemKind::kGeneral; break;
      case 'A': item.kind = ItemKind::kText; break;
      default: return Fault(std::string("unknown item '") + text_[pos_] + "'");
    }
    ++pos_;
    item.repeat = repeat;
    bool hasWidth = pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]));
    if (!hasWidth) {
      if (item.kind != ItemKind::kText) return Fault(std::string(1, k) + " needs a field width");
      item.w = -1;
      items_.push_back(item);
      return "";
    }
    if (!ReadNumber(item.w) || item.w > kMaxFieldWidth) return Fault("a field width above 1000");
    if (item.w == 0) return Fault("a field width of 0");
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (item.kind == ItemKind::kText) return Fault("A takes no decimals");
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
        return Fault("digits must follow the '.'");
      if (!ReadNumber(item.d) || item.d > kMaxFieldWidth) return Fault("a digit count above 1000");
    } else if (item.kind == ItemKind::kFixed || item.kind == ItemKind::kExp || item.kind == ItemKind::kGeneral) {
      return Fault(std::string(1, k) + " needs w.d");
    }
    items_.push_back(item);
    return "";
  }

  void SkipSeparators() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',' || text_[pos_] == '\t')) ++pos_;
  }
  bool Accept(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool ReadNumber(int32_t& value) {
    int64_t v = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      v = v * 10 + (text_[pos_] - '0');
      if (v > 1000000) return false;
      ++pos_;
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  bool ReadLiteral(std::string& out) {
    char quote = text_[pos_++];
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == quote) {
        if (pos_ < text_.size() && text_[pos_] == quote) {
          out += quote;
          ++pos_;
          continue;
        }
        return true;
      }
      out += c;
    }
    return false;
  }
  std::string Fault(const std::string& what) const {
    return "edit list \"" + std::string(text_) + "\" is malformed at character " + std::to_string(pos_ + 1) +
           ": " + what;
  }

  std::string_view text_;
  std::vector<Item>& items_;
  size_t pos_ = 0;
};

bool IsDataItem(const Item& item) {
  return item.kind == ItemKind::kInt || item.kind == ItemKind::kFixed || item.kind == ItemKind::kExp ||
         item.kind == ItemKind::kGeneral || item.kind == ItemKind::kText;
}

}  // namespace

ReportLineFormat::ReportLineFormat(std::string_view editList) : text_(editList) {
  EditListParser parser(text_, items_);
  error_ = parser.Parse();
  if (!error_.empty()) {
    items_.clear();
    return;
  }
  // Which groups hold a data item, and where reversion resumes.
  for (size_t i = items_.size(); i-- > 0;) {
    if (!IsDataItem(items_[i])) continue;
    for (size_t j = i; j-- > 0;) {
      if (items_[j].kind == ItemKind::kGroupOpen && static_cast<size_t>(items_[j].match) > i) items_[j].hasData = true;
    }
  }
  // Reversion resumes at the last group of the top level, or at the start.
  int32_t depth = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == ItemKind::kGroupOpen) {
      if (depth == 0) reversionStart_ = i;
      ++depth;
    } else if (items_[i].kind == ItemKind::kGroupClose) {
      --depth;
    }
  }
  for (size_t i = reversionStart_; i < items_.size(); ++i) reversionHasData_ = reversionHasData_ || IsDataItem(items_[i]);
}

namespace {

// ------------------------------------------------------------- number forms

std::string Asterisks(int32_t w) { return std::string(static_cast<size_t>(std::max(w, 1)), '*'); }

std::string RightJustify(const std::string& s, int32_t w) {
  if (static_cast<int32_t>(s.size()) > w) return Asterisks(w);
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

// Iw and Iw.m.
std::string FormatInteger(int32_t w, int32_t m, int32_t value) {
  int64_t v = value;
  bool negative = v < 0;
  std::string digits = std::to_string(negative ? -v : v);
  int32_t minimum = m < 0 ? 1 : m;
  if (minimum == 0 && v == 0) digits.clear();
  if (static_cast<int32_t>(digits.size()) < minimum)
    digits.insert(0, static_cast<size_t>(minimum) - digits.size(), '0');
  if (negative) digits.insert(0, 1, '-');
  return RightJustify(digits, w);
}

// Values that are not numbers or infinite: right-justified words.
bool FormatNonFinite(int32_t w, double x, std::string& out) {
  if (std::isfinite(x)) return false;
  std::string s = std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf");
  if (std::isinf(x) && x < 0 && w >= 9) s = "-Infinity";
  if (std::isinf(x) && x > 0 && w >= 8) s = "Infinity";
  out = RightJustify(s, w);
  return true;
}

// Fw.d: rounding of the exact binary value to d decimals (halfway values to
// the even digit).
std::string FormatFixed(int32_t w, int32_t d, double x) {
  std::string out;
  if (FormatNonFinite(w, x, out)) return out;
  char buffer[1400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::fixed, d);
  std::string s(buffer, result.ptr);
  if (d == 0) s += '.';
  std::string sign = std::signbit(x) ? "-" : "";
  if (static_cast<int32_t>(sign.size() + s.size()) > w && s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
  return RightJustify(sign + s, w);
}

// The exponent part: E+dd, or +ddd for magnitudes 100 to 999.
bool ExponentText(int32_t e, std::string& out) {
  int32_t a = e < 0 ? -e : e;
  if (a > 999) return false;
  char sign = e < 0 ? '-' : '+';
  char digits[4];
  if (a <= 99) {
    std::snprintf(digits, sizeof digits, "%02d", a);
    out = std::string("E") + sign + digits;
  } else {
    std::snprintf(digits, sizeof digits, "%03d", a);
    out = std::string(1, sign) + digits;
  }
  return true;
}

// Ew.d under scale factor k.
std::string FormatExponent(int32_t w, int32_t d, int32_t k, double x) {
  std::string out;
  if (FormatNonFinite(w, x, out)) return out;
  int32_t significant = k <= 0 ? d + k : d + 1;
  if (significant < 1 || k > d + 1) return Asterisks(w);
  std::string digits;
  int32_t exponent = 0;
  if (x == 0.0) {
    digits.assign(static_cast<size_t>(significant), '0');
  } else {
    char buffer[1400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                                significant - 1);
    std::string s(buffer, result.ptr);
    size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
      if (s[i] != '.') digits += s[i];
    exponent = std::atoi(s.c_str() + e + 1) + 1 - k;
  }
  std::string mantissa;
  bool leadingZero = false;
  if (k > 0) {
    mantissa = digits.substr(0, static_cast<size_t>(k)) + "." + digits.substr(static_cast<size_t>(k));
  } else {
    mantissa = "0." + std::string(static_cast<size_t>(-k), '0') + digits;
    leadingZero = true;
  }
  std::string exponentText;
  if (!ExponentText(exponent, exponentText)) return Asterisks(w);
  std::string sign = std::signbit(x) ? "-" : "";
  std::string s = sign + mantissa + exponentText;
  if (static_cast<int32_t>(s.size()) > w && leadingZero) s = sign + mantissa.substr(1) + exponentText;
  return RightJustify(s, w);
}

// Gw.d of a real: the fixed form of w-4 characters and 4 blanks when the value
// rounded to d significant digits has 0 to d digits before the point, else Ew.d.
std::string FormatGeneral(int32_t w, int32_t d, int32_t k, double x) {
  std::string out;
  if (FormatNonFinite(w, x, out)) return out;
  if (w <= 4 || d < 1) return FormatExponent(w, d, k, x);
  if (x == 0.0) return FormatFixed(w - 4, d - 1, x) + "    ";
  char buffer[1400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, d - 1);
  std::string s(buffer, result.ptr);
  int32_t before = std::atoi(s.c_str() + s.find('e') + 1) + 1;
  if (before < 0 || before > d) return FormatExponent(w, d, k, x);
  return FormatFixed(w - 4, d - before, x) + "    ";
}

// Aw and A.
std::string FormatTextField(int32_t w, std::string_view text) {
  if (w < 0) return std::string(text);
  size_t width = static_cast<size_t>(w);
  if (width > text.size()) return std::string(width - text.size(), ' ') + std::string(text);
  return std::string(text.substr(0, width));
}

// ------------------------------------------------------------------ layout

// Walks the value list one value at a time.
class ValueCursor {
 public:
  explicit ValueCursor(ReportValueList values) : values_(values) { SkipEmpty(); }
  bool AtEnd() const { return segment_ >= values_.size(); }
  const ReportValue& Segment() const { return values_[segment_]; }
  int64_t Index() const { return index_; }
  void Next() {
    ++index_;
    SkipEmpty();
  }

 private:
  void SkipEmpty() {
    while (segment_ < values_.size() && index_ >= values_[segment_].Count()) {
      ++segment_;
      index_ = 0;
    }
  }
  ReportValueList values_;
  size_t segment_ = 0;
  int64_t index_ = 0;
};

// Lays out one write and hands each completed line to emit.
template <class Emit>
class Layout {
 public:
  Layout(const ReportLineFormat& format, ReportValueList values, Emit& emit)
      : items_(format.Items()), format_(format), values_(values), emit_(emit) {
    line_.clear();
  }

  void Run() {
    bool go = RunRange(0, items_.size());
    while (go && !values_.AtEnd()) {
      if (!format_.ReversionHasData()) break;
      EndLine();
      go = RunRange(format_.ReversionStart(), items_.size());
    }
    EndLine();
  }

 private:
  // Runs items [first, last); false when the values ran out at a data item.
  bool RunRange(size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      const Item& item = items_[i];
      switch (item.kind) {
        case ItemKind::kLiteral: Place(item.text); break;
        case ItemKind::kSkip: position_ += static_cast<size_t>(item.w); break;
        case ItemKind::kSlash:
          for (int32_t r = 0; r < item.repeat; ++r) EndLine();
          break;
        case ItemKind::kScale: scale_ = item.w; break;
        case ItemKind::kGroupOpen: {
          size_t close = static_cast<size_t>(item.match);
          for (int32_t r = 0; r < item.repeat; ++r)
            if (!RunRange(i + 1, close)) return false;
          i = close;
          break;
        }
        case ItemKind::kGroupClose: break;
        default:
          for (int32_t r = 0; r < item.repeat; ++r) {
            if (values_.AtEnd()) return false;
            Place(FormatValue(item));
            values_.Next();
          }
          break;
      }
    }
    return true;
  }

  std::string FormatValue(const Item& item) const {
    const ReportValue& v = values_.Segment();
    int64_t n = values_.Index();
    ReportValueKind kind = v.Kind();
    bool real = kind == ReportValueKind::kFloat || kind == ReportValueKind::kDouble;
    double x = kind == ReportValueKind::kFloat ? static_cast<double>(v.FloatAt(n))
               : kind == ReportValueKind::kDouble ? v.DoubleAt(n)
                                                  : 0.0;
    // A value of the wrong kind for its item shows as a field of asterisks.
    switch (item.kind) {
      case ItemKind::kInt:
        return kind == ReportValueKind::kInt32 ? FormatInteger(item.w, item.d, v.IntAt(n)) : Asterisks(item.w);
      case ItemKind::kFixed: return real ? FormatFixed(item.w, item.d, x) : Asterisks(item.w);
      case ItemKind::kExp: return real ? FormatExponent(item.w, item.d, scale_, x) : Asterisks(item.w);
      case ItemKind::kGeneral:
        if (kind == ReportValueKind::kInt32) return FormatInteger(item.w, -1, v.IntAt(n));
        return real ? FormatGeneral(item.w, item.d, scale_, x) : Asterisks(item.w);
      default:
        return kind == ReportValueKind::kText ? FormatTextField(item.w, v.TextAt(n)) : Asterisks(item.w);
    }
  }

  void Place(std::string_view text) {
    if (text.empty()) return;
    if (line_.size() < position_) line_.append(position_ - line_.size(), ' ');
    line_.append(text);
    position_ = line_.size();
  }
  void EndLine() {
    emit_(std::string_view(line_));
    line_.clear();
    position_ = 0;
  }

  const std::vector<Item>& items_;
  const ReportLineFormat& format_;
  ValueCursor values_;
  Emit& emit_;
  std::string line_;
  size_t position_ = 0;
  int32_t scale_ = 0;
};

template <class Emit>
void LayOut(const ReportLineFormat& format, ReportValueList values, Emit& emit) {
  if (!format.Valid()) StopWithText(format.Error());
  Layout<Emit> layout(format, values, emit);
  layout.Run();
}

ReportLineSink gReportSink = nullptr;

void EmitReportLine(int32_t unit, std::string_view line) {
  if (gReportSink != nullptr) {
    gReportSink(unit, line);
    return;
  }
  WriteUnitLine(unit, line.data(), static_cast<int64_t>(line.size()));
}

}  // namespace

std::vector<std::string> LayOutReportLines(const ReportLineFormat& format, ReportValueList values) {
  std::vector<std::string> lines;
  auto emit = [&lines](std::string_view line) { lines.emplace_back(line); };
  LayOut(format, values, emit);
  return lines;
}

void WriteReportLines(int32_t unit, const ReportLineFormat& format, ReportValueList values) {
  auto emit = [unit](std::string_view line) { EmitReportLine(unit, line); };
  LayOut(format, values, emit);
}

void WriteReportLines(int32_t unit, std::string_view editList, ReportValueList values) {
  WriteReportLines(unit, CachedReportLineFormat(editList), values);
}

void FormatText(std::span<char> buffer, const ReportLineFormat& format, ReportValueList values) {
  std::fill(buffer.begin(), buffer.end(), ' ');
  bool first = true;
  auto emit = [&buffer, &first](std::string_view line) {
    if (!first) return;
    first = false;
    std::copy_n(line.begin(), std::min(line.size(), buffer.size()), buffer.begin());
  };
  LayOut(format, values, emit);
}

void FormatText(std::span<char> buffer, std::string_view editList, ReportValueList values) {
  FormatText(buffer, CachedReportLineFormat(editList), values);
}

void WriteReportText(int32_t unit, std::string_view text) {
  std::string line = " ";
  line.append(text);
  EmitReportLine(unit, line);
}

const ReportLineFormat& CachedReportLineFormat(std::string_view editList) {
  static std::unordered_map<std::string, std::unique_ptr<ReportLineFormat>> cache;
  std::string key(editList);
  auto found = cache.find(key);
  if (found != cache.end()) return *found->second;
  auto parsed = std::make_unique<ReportLineFormat>(editList);
  const ReportLineFormat& result = *parsed;
  cache.emplace(std::move(key), std::move(parsed));
  return result;
}

void SetReportLineSinkForTests(ReportLineSink sink) { gReportSink = sink; }

}  // namespace tava
