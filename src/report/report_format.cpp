// The report formatter: parsing of edit lists, the layout of one write (items,
// groups, reversion, the end of the values) and the number forms I, F, E, G
// and A. Report layer; writes lines only through WriteUnitLine (store layer)
// and stops the run through the host bridge for a malformed edit list.
#include "report/report_format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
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

// Unrolls a parsed list into its compiled items. A reversion point must stay
// an item boundary, so nothing is joined across it.
class ListCompiler {
 public:
  using Compiled = ReportLineFormat::CompiledItem;
  ListCompiler(const std::vector<Item>& items, std::vector<Compiled>& out) : items_(items), out_(out) {}

  // Unrolls items [first, last); the compiled index of item `mark` goes to
  // markAt. False when the list grows beyond the limit.
  bool Unroll(size_t first, size_t last, size_t mark, size_t& markAt) {
    for (size_t i = first; i < last; ++i) {
      if (i == mark) {
        markAt = out_.size();
        barrier_ = out_.size();
      }
      const Item& item = items_[i];
      switch (item.kind) {
        case ItemKind::kLiteral: AddLiteral(item.text); break;
        case ItemKind::kSkip: Add({ItemKind::kSkip, item.w, -1, 0, {}}); break;
        case ItemKind::kSlash:
          for (int32_t r = 0; r < item.repeat; ++r) Add({ItemKind::kSlash, 0, -1, 0, {}});
          break;
        case ItemKind::kScale: Add({ItemKind::kScale, item.w, -1, 0, {}}); break;
        case ItemKind::kGroupOpen: {
          const size_t close = static_cast<size_t>(item.match);
          for (int32_t r = 0; r < item.repeat; ++r) {
            size_t ignored = 0;
            if (!Unroll(i + 1, close, SIZE_MAX, ignored)) return false;
          }
          i = close;
          break;
        }
        case ItemKind::kGroupClose: break;
        default:
          for (int32_t r = 0; r < item.repeat; ++r) AddData(item);
          break;
      }
      if (out_.size() > ReportLineFormat::kMaxCompiledItems) return false;
    }
    if (mark == last) markAt = out_.size();
    return true;
  }

 private:
  void Add(Compiled item) {
    if (out_.size() > ReportLineFormat::kMaxCompiledItems) return;
    out_.push_back(std::move(item));
  }
  // A data item takes a skip just before it as its lead.
  void AddData(const Item& item) {
    if (out_.size() > barrier_ && out_.back().kind == ItemKind::kSkip) {
      Compiled& skip = out_.back();
      skip = Compiled{item.kind, item.w, item.d, skip.w, {}};
      return;
    }
    Add({item.kind, item.w, item.d, 0, {}});
  }
  // A literal joins a literal before it, and takes a skip before it as its
  // leading blanks (an empty literal places nothing and stays apart).
  void AddLiteral(const std::string& text) {
    if (text.empty()) return;
    if (out_.size() > barrier_ && out_.back().kind == ItemKind::kLiteral) {
      out_.back().text += text;
      return;
    }
    if (out_.size() > barrier_ && out_.back().kind == ItemKind::kSkip) {
      Compiled& skip = out_.back();
      skip.kind = ItemKind::kLiteral;
      skip.text = std::string(static_cast<size_t>(skip.w), ' ') + text;
      skip.w = 0;
      return;
    }
    Add({ItemKind::kLiteral, 0, -1, 0, text});
  }

  const std::vector<Item>& items_;
  std::vector<Compiled>& out_;
  size_t barrier_ = 0;  // items before this index are never joined with
};

}  // namespace

ReportLineFormat::ReportLineFormat(std::string_view editList) : text_(editList) {
  EditListParser parser(text_, items_);
  error_ = parser.Parse();
  if (!error_.empty()) {
    items_.clear();
    return;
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
  ListCompiler compiler(items_, compiled_);
  if (!compiler.Unroll(0, items_.size(), reversionStart_, compiledReversion_)) {
    error_ = "edit list \"" + text_ + "\" unrolls to more than " + std::to_string(kMaxCompiledItems) + " items";
    items_.clear();
    compiled_.clear();
  }
}

namespace {

// ------------------------------------------------------------- line buffer
// The characters of the line being built, grown by doubling and never shrunk,
// written to in place: the number forms fill their fields straight into it.
class LineBuffer {
 public:
  LineBuffer() { Grow(256); }
  size_t size() const { return size_; }
  const char* data() const { return data_.get(); }
  char& operator[](size_t i) { return data_[i]; }
  std::string_view view() const { return std::string_view(data_.get(), size_); }
  void clear() { size_ = 0; }
  // Room for n more characters, and kSlack beyond them that a blank fill may
  // write over; returns where they go.
  static constexpr size_t kSlack = 16;
  char* Extend(size_t n) {
    if (size_ + n + kSlack > capacity_) Grow(std::max(2 * capacity_, size_ + n + kSlack));
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void append(size_t n, char c) {
    char* at = Extend(n);
    if (c == ' ') return FillBlanks(at, n);
    std::memset(at, c, n);
  }
  // n blanks at `at`, in whole 16-character stores (the slack takes the rest).
  static void FillBlanks(char* at, size_t n) {
    static constexpr char kBlanks[kSlack + 1] = "                ";
    for (size_t i = 0; i < n; i += kSlack) std::memcpy(at + i, kBlanks, kSlack);
  }
  void append(const char* text, size_t n) { std::memcpy(Extend(n), text, n); }
  void append(std::string_view text) { append(text.data(), text.size()); }
  LineBuffer& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  LineBuffer& operator+=(char c) {
    *Extend(1) = c;
    return *this;
  }
  // Shortens the line, or lengthens it with blanks.
  void resize(size_t n) {
    if (n > size_) append(n - size_, ' ');
    else size_ = n;
  }

 private:
  void Grow(size_t capacity) {
    auto grown = std::make_unique<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// ------------------------------------------------------------- number forms
// Each form appends its field of w characters to out.

constexpr size_t kNumberBufferSize = 1400;  // the longest fixed form: 309 digits, point, 1000 decimals

void PutAsterisks(LineBuffer& out, int32_t w) { out.append(static_cast<size_t>(std::max(w, 1)), '*'); }

// The text right-justified in w characters, or w asterisks when it is longer.
void PutRight(LineBuffer& out, std::string_view s, int32_t w) {
  if (static_cast<int32_t>(s.size()) > w) return PutAsterisks(out, w);
  out.append(static_cast<size_t>(w) - s.size(), ' ');
  out.append(s);
}

// Iw: the digits written two at a time from the right end of the field
// straight into the line, the blanks before them.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int32_t DecimalLength(uint32_t v) {
  if (v < 100000) return v < 100 ? (v < 10 ? 1 : 2) : v < 1000 ? 3 : v < 10000 ? 4 : 5;
  return v < 10000000 ? (v < 1000000 ? 6 : 7) : v < 100000000 ? 8 : v < 1000000000 ? 9 : 10;
}

[[gnu::always_inline]] inline void PutPlainInteger(LineBuffer& out, int32_t w, int32_t value) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const int32_t length = DecimalLength(magnitude) + (value < 0 ? 1 : 0);
  const int32_t width = std::max(w, 1);
  if (length > width) return PutAsterisks(out, width);
  char* const field = out.Extend(static_cast<size_t>(width));
  LineBuffer::FillBlanks(field, static_cast<size_t>(width));  // the digits go over them
  char* p = field + width;
  while (magnitude >= 100) {
    const uint32_t pair = 2 * (magnitude % 100);
    magnitude /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    *--p = kDigitPairs[2 * magnitude + 1];
    *--p = kDigitPairs[2 * magnitude];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--p = '-';
}

// The same into a caller's buffer: exactly max(w, 1) characters at `at`.
char* PutPlainIntegerAt(char* at, int32_t w, int32_t value) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const int32_t length = DecimalLength(magnitude) + (value < 0 ? 1 : 0);
  const int32_t width = std::max(w, 1);
  char* const end = at + width;
  if (length > width) {
    std::memset(at, '*', static_cast<size_t>(width));
    return end;
  }
  std::memset(at, ' ', static_cast<size_t>(width - length));
  char* p = end;
  while (magnitude >= 100) {
    const uint32_t pair = 2 * (magnitude % 100);
    magnitude /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    *--p = kDigitPairs[2 * magnitude + 1];
    *--p = kDigitPairs[2 * magnitude];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--p = '-';
  return end;
}

// Iw and Iw.m.
void PutInteger(LineBuffer& out, int32_t w, int32_t m, int32_t value) {
  if (m < 0) return PutPlainInteger(out, w, value);
  const int64_t v = value;
  const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  int32_t count = static_cast<int32_t>(end - digits);
  const int32_t minimum = std::min(m < 0 ? 1 : m, kMaxFieldWidth);
  if (minimum == 0 && v == 0) count = 0;
  const int32_t zeros = std::max(minimum - count, 0);
  const int32_t length = (v < 0 ? 1 : 0) + zeros + count;
  if (length > w) return PutAsterisks(out, w);
  out.append(static_cast<size_t>(w - length), ' ');
  if (v < 0) out += '-';
  out.append(static_cast<size_t>(zeros), '0');
  out.append(digits, static_cast<size_t>(count));
}

// The decimal exponent of a to_chars scientific text [first, last): the
// digits after its 'e'. The text is not NUL-ended, so it is read to last only.
int32_t ScientificExponent(const char* first, const char* last) {
  const char* c = std::find(first, last, 'e');
  if (c == last) return 0;
  const bool negative = ++c < last && *c == '-';
  if (c < last && (*c == '-' || *c == '+')) ++c;
  int32_t exponent = 0;
  for (; c < last; ++c) exponent = exponent * 10 + (*c - '0');
  return negative ? -exponent : exponent;
}

// Values that are not numbers or infinite: right-justified words.
bool PutNonFinite(LineBuffer& out, int32_t w, double x) {
  if (std::isfinite(x)) return false;
  const char* word = std::isnan(x) ? "NaN" : x < 0 ? (w >= 9 ? "-Infinity" : "-Inf") : (w >= 8 ? "Infinity" : "Inf");
  PutRight(out, word, w);
  return true;
}

// Fw.d: the exact binary value rounded to d decimals (halfway values to the
// even digit); the 0 before the point goes when the field has no room for it.
void PutFixed(LineBuffer& out, int32_t w, int32_t d, double x) {
  if (PutNonFinite(out, w, x)) return;
  char buffer[kNumberBufferSize];
  char* text = buffer + 1;
  char* end = std::to_chars(text, buffer + sizeof buffer - 1, std::fabs(x), std::chars_format::fixed, d).ptr;
  if (d == 0) *end++ = '.';
  if (std::signbit(x)) *--text = '-';
  std::string_view s(text, static_cast<size_t>(end - text));
  if (static_cast<int32_t>(s.size()) > w) {
    const size_t zero = s[0] == '-' ? 1 : 0;
    if (s.size() > zero + 1 && s[zero] == '0' && s[zero + 1] == '.') {
      if (zero == 1) text[1] = '-';
      s.remove_prefix(1);
    }
  }
  PutRight(out, s, w);
}

// Ew.d under scale factor k: mantissa, then E+dd, or +ddd for exponents of
// magnitude 100 to 999.
void PutExponent(LineBuffer& out, int32_t w, int32_t d, int32_t k, double x) {
  if (PutNonFinite(out, w, x)) return;
  const int32_t significant = k <= 0 ? d + k : d + 1;
  if (significant < 1 || k > d + 1) return PutAsterisks(out, w);
  char digits[kNumberBufferSize];
  int32_t exponent = 0;
  if (x == 0.0) {
    std::memset(digits, '0', static_cast<size_t>(significant));
  } else {
    char buffer[kNumberBufferSize];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                              significant - 1).ptr;
    int32_t n = 0;
    const char* c = buffer;
    for (; c < end && *c != 'e'; ++c)
      if (*c != '.') digits[n++] = *c;
    exponent = ScientificExponent(c, end) + 1 - k;
  }
  const int32_t magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return PutAsterisks(out, w);
  std::string s;
  s.reserve(static_cast<size_t>(significant) + 12);
  if (std::signbit(x)) s += '-';
  const size_t zeroAt = s.size();
  if (k > 0) {
    s.append(digits, static_cast<size_t>(k));
    s += '.';
    s.append(digits + k, static_cast<size_t>(significant - k));
  } else {
    s += "0.";
    s.append(static_cast<size_t>(-k), '0');
    s.append(digits, static_cast<size_t>(significant));
  }
  char exponentText[8];
  std::snprintf(exponentText, sizeof exponentText, magnitude <= 99 ? "E%c%02d" : "%c%03d", exponent < 0 ? '-' : '+',
                magnitude);
  s += exponentText;
  if (static_cast<int32_t>(s.size()) > w && k <= 0) s.erase(zeroAt, 1);
  PutRight(out, s, w);
}

// Gw.d of a real: the fixed form of w-4 characters and 4 blanks when the value
// rounded to d significant digits has 0 to d digits before the point (zero:
// d-1 decimals), else Ew.d. The rounding is of the exact binary value, so the
// switch points 10^k - 0.5*10^(k-d) are compared exactly: the double 0.09995
// lies below 0.1 - 0.5e-4 and takes G9.3's exponent form. A fixed form that
// does not fit fills the whole field with asterisks.
// The d significant digits of a positive finite magnitude rounded to them
// (halfway values to even), and the decimal exponent of the first: a fast
// path in double arithmetic for d up to 9 and magnitudes within 10^+-20. The
// scaling by a power of ten is rounded once, so a scaled value whose
// fraction lies within 1e-6 of one half may round either way: false then,
// and the caller takes the exact conversion.
bool RoundToSignificantFast(double magnitude, int32_t d, char* digits, int32_t& exponent) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  static constexpr double kNegativePowers[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,
                                               1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13,
                                               1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21};
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (d < 1 || d > 9 || !(magnitude >= 1e-20 && magnitude < 1e20)) return false;
  // The decimal exponent from the binary one, then checked against the power
  // of ten above it (1e-n is inexact, but only decides between neighbours;
  // a wrong guess shows in the range check of the scaled value below).
  const int32_t binary = static_cast<int32_t>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  int32_t e = (binary * 78913) >> 18;  // floor(binary * log10(2)), exact for these exponents
  const auto power = [](int32_t n) { return n >= 0 ? kPowers[n] : kNegativePowers[-n]; };
  if (magnitude >= power(e + 1)) ++e;
  const int32_t shift = d - 1 - e;
  if (shift > 22 || shift < -22) return false;
  double y = shift >= 0 ? magnitude * kPowers[shift] : magnitude / kPowers[-shift];
  const double low = kPowers[d - 1], high = kPowers[d];
  if (y < low - 0.5 || y >= high) return false;  // e was one off: the exact path decides
  const uint32_t truncated = static_cast<uint32_t>(y);  // y lies in [0.5, 1e9): the cut is the floor
  const double fraction = y - static_cast<double>(truncated);
  if (std::fabs(fraction - 0.5) < 1e-6) return false;
  uint32_t v = truncated + (fraction > 0.5 ? 1u : 0u);
  if (static_cast<double>(v) < low) return false;
  if (static_cast<double>(v) >= high) {  // rounded up to the next power of ten
    v = static_cast<uint32_t>(low);
    ++e;
  }
  int32_t i = d;  // the digits two at a time from the right
  while (i >= 2) {
    const uint32_t pair = 2 * (v % 100);
    v /= 100;
    digits[--i] = kPairs[pair + 1];
    digits[--i] = kPairs[pair];
  }
  if (i == 1) digits[0] = static_cast<char>('0' + v);
  exponent = e;
  return true;
}

void PutGeneral(LineBuffer& out, int32_t w, int32_t d, int32_t k, double x) {
  if (PutNonFinite(out, w, x)) return;
  if (w <= 4 || d < 1) return PutExponent(out, w, d, k, x);
  if (x == 0.0) {
    // 0. and d - 1 zeros (the 0 before the point only where there is room).
    const size_t room = static_cast<size_t>(w - 4);
    const size_t sign = std::signbit(x) ? 1 : 0;
    const size_t decimals = static_cast<size_t>(d - 1);
    size_t length = sign + 2 + decimals;
    const bool zero = length <= room;
    if (!zero) --length;
    if (length > room) return PutAsterisks(out, w);
    out.append(room - length, ' ');
    if (sign != 0) out += '-';
    if (zero) out += '0';
    out += '.';
    out.append(decimals, '0');
    out += "    ";
    return;
  }
  char buffer[kNumberBufferSize];
  int32_t exponent = 0;
  int32_t count = 0;  // significant digits in buffer
  if (RoundToSignificantFast(std::fabs(x), d, buffer, exponent)) {
    count = d;
  } else {
    char scientific[kNumberBufferSize];
    char* end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(x),
                              std::chars_format::scientific, d - 1).ptr;
    exponent = ScientificExponent(scientific, end);
    for (const char* c = scientific; c < end && *c != 'e'; ++c)
      if (*c != '.') buffer[count++] = *c;
  }
  const int32_t before = exponent + 1;
  if (before < 0 || before > d) return PutExponent(out, w, d, k, x);
  // Rounding to d significant digits is rounding to d - before decimals, so
  // the digits of the exponent form make the fixed form as they stand.
  char text[kNumberBufferSize];
  size_t n = 0;
  if (std::signbit(x)) text[n++] = '-';
  const size_t zeroAt = n;
  if (before == 0) text[n++] = '0';
  for (int32_t placed = 0; placed < count; ++placed) {
    if (placed == before) text[n++] = '.';
    text[n++] = buffer[placed];
  }
  if (count == before) text[n++] = '.';
  const size_t room = static_cast<size_t>(w - 4);
  size_t first = 0;
  if (n > room && before == 0) {  // the 0 before the point goes when there is no room for it
    text[zeroAt] = zeroAt == 1 ? '-' : ' ';
    first = 1;
  }
  if (n - first > room) return PutAsterisks(out, w);
  char* field = out.Extend(static_cast<size_t>(w));
  std::memset(field, ' ', room - (n - first));
  std::memcpy(field + room - (n - first), text + first, n - first);
  std::memset(field + room, ' ', 4);
}

// Aw (blanks before a shorter text, the first w characters of a longer one)
// and A (the whole text).
void PutText(LineBuffer& out, int32_t w, std::string_view text) {
  if (w < 0) {
    out.append(text);
    return;
  }
  const size_t width = static_cast<size_t>(w);
  if (width > text.size()) out.append(width - text.size(), ' ');
  out.append(text.substr(0, width));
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

// The line being built: kept from write to write, so that a write allocates
// nothing once the buffer has grown to its longest line.
LineBuffer& SharedLineBuffer() {
  static LineBuffer line;
  return line;
}

// Lays out one write by the compiled list and hands each completed line to
// emit: literals, skips and fields are written straight into the line.
template <class Emit>
class Layout {
 public:
  Layout(const ReportLineFormat& format, ReportValueList values, Emit& emit, LineBuffer& line)
      : items_(format.Compiled()), format_(format), values_(values), emit_(emit), line_(line) {
    line_.clear();
  }

  void Run() {
    size_t i = 0;
    for (;;) {
      if (!RunFrom(i)) break;
      if (values_.AtEnd() || !format_.ReversionHasData()) break;
      EndLine();
      i = format_.CompiledReversionStart();
    }
    EndLine();
  }

 private:
  using Compiled = ReportLineFormat::CompiledItem;

  // Runs the items from first to the end; false when the values ran out at a
  // data item.
  bool RunFrom(size_t first) {
    const Compiled* item = items_.data() + first;
    const Compiled* const end = items_.data() + items_.size();
    for (; item != end; ++item) {
      switch (item->kind) {
        case ItemKind::kLiteral:
          PadToPosition();
          line_.append(item->text);
          position_ = line_.size();
          break;
        case ItemKind::kSkip: position_ += static_cast<size_t>(item->w); break;
        case ItemKind::kSlash: EndLine(); break;
        case ItemKind::kScale: scale_ = item->w; break;
        default:
          if (values_.AtEnd()) return false;
          position_ += static_cast<size_t>(item->lead);
          if (item->kind == ItemKind::kInt && item->d < 0 && values_.Segment().Kind() == ReportValueKind::kInt32) {
            // The common field of the tables: an integer under Iw.
            PadToPosition();
            PutPlainInteger(line_, item->w, values_.Segment().IntAt(values_.Index()));
            position_ = line_.size();
          } else if (item->kind == ItemKind::kText && item->w > 0 &&
                     values_.Segment().Kind() == ReportValueKind::kText) {
            // A text under Aw always places w characters.
            PadToPosition();
            PutText(line_, item->w, values_.Segment().TextAt(values_.Index()));
            position_ = line_.size();
          } else {
            PutValue(*item);
          }
          values_.Next();
          break;
      }
    }
    return true;
  }

  void PadToPosition() {
    if (line_.size() < position_) line_.append(position_ - line_.size(), ' ');
  }

  // Appends the next value's field to the line; a value of the wrong kind for
  // its item shows as a field of asterisks.
  void PutValue(const Compiled& item) {
    const ReportValue& v = values_.Segment();
    const int64_t n = values_.Index();
    const ReportValueKind kind = v.Kind();
    const size_t built = line_.size();
    PadToPosition();
    const size_t start = line_.size();
    if (kind == ReportValueKind::kInt32) {
      if (item.kind == ItemKind::kInt) PutInteger(line_, item.w, item.d, v.IntAt(n));
      else if (item.kind == ItemKind::kGeneral) PutInteger(line_, item.w, -1, v.IntAt(n));
      else PutAsterisks(line_, item.w);
    } else if (kind == ReportValueKind::kText) {
      if (item.kind == ItemKind::kText) PutText(line_, item.w, v.TextAt(n));
      else PutAsterisks(line_, item.w);
    } else {
      const double x = kind == ReportValueKind::kFloat ? static_cast<double>(v.FloatAt(n)) : v.DoubleAt(n);
      switch (item.kind) {
        case ItemKind::kFixed: PutFixed(line_, item.w, item.d, x); break;
        case ItemKind::kExp: PutExponent(line_, item.w, item.d, scale_, x); break;
        case ItemKind::kGeneral: PutGeneral(line_, item.w, item.d, scale_, x); break;
        default: PutAsterisks(line_, item.w); break;
      }
    }
    if (line_.size() == start) {
      line_.resize(built);  // an empty text places nothing: the skip stays a skip
      return;
    }
    position_ = line_.size();
  }

  void EndLine() {
    emit_(line_.view());
    line_.clear();
    position_ = 0;
  }

  const std::vector<Compiled>& items_;
  const ReportLineFormat& format_;
  ValueCursor values_;
  Emit& emit_;
  LineBuffer& line_;
  size_t position_ = 0;
  int32_t scale_ = 0;
};

// A write made while another is laid out (an emit that formats) gets a
// buffer of its own.
template <class Emit>
void LayOut(const ReportLineFormat& format, ReportValueList values, Emit& emit) {
  if (!format.Valid()) StopWithText(format.Error());
  static bool busy = false;
  if (busy) {
    LineBuffer own;
    Layout<Emit>(format, values, emit, own).Run();
    return;
  }
  busy = true;
  Layout<Emit>(format, values, emit, SharedLineBuffer()).Run();
  busy = false;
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

void FormatIntegerText(std::span<char> buffer, int32_t w, int32_t value) {
  char field[kMaxFieldWidth + 1];
  const size_t length = static_cast<size_t>(PutPlainIntegerAt(field, std::min(w, kMaxFieldWidth), value) - field);
  const size_t n = std::min(length, buffer.size());
  std::memcpy(buffer.data(), field, n);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), ' ');
}

char* PutIntegerField(char* at, int32_t w, int32_t value) { return PutPlainIntegerAt(at, w, value); }

namespace {

// Fields up to this width take the digits in whole-word stores.
constexpr int32_t kWholeWordField = 32;

// The w characters (5 to 32) of a field built in a frame, placed at `at`:
// from 8 on in two stores that meet or overlap in the middle.
[[gnu::always_inline]] inline void PlaceShortField(char* at, const char* field, int32_t w) {
  if (w >= 16) {
    std::memcpy(at, field, 16);
    std::memcpy(at + w - 16, field + w - 16, 16);
  } else if (w >= 8) {
    std::memcpy(at, field, 8);
    std::memcpy(at + w - 8, field + w - 8, 8);
  } else {
    std::memcpy(at, field, static_cast<size_t>(w));
  }
}

}  // namespace

char* PutGeneralField(char* at, int32_t w, int32_t d, double value) {
  // The fixed form of a nonzero finite value in a field of up to 64
  // characters, from the fast rounding: as PutGeneral lays it out.
  constexpr int32_t kShortField = 64;
  if (w > 4 && w <= kShortField && d >= 1 && d <= 9 && value != 0.0 && std::isfinite(value)) {
    char digits[32] = {};
    int32_t exponent = 0;
    if (RoundToSignificantFast(std::fabs(value), d, digits, exponent)) {
      const int32_t before = exponent + 1;
      if (before >= 0 && before <= d) {
        const bool negative = std::signbit(value);
        const int32_t room = w - 4;
        bool zero = before == 0;
        int32_t n = (negative ? 1 : 0) + (zero ? 1 : 0) + d + 1;
        if (n > room && zero) {  // the 0 before the point goes when there is no room for it
          zero = false;
          --n;
        }
        if (n <= room) {
          static constexpr char kBlanks[kShortField + 1] =
              "                                                                ";
          char field[kShortField];
          std::memcpy(field, kBlanks, sizeof field);  // whole-word stores
          char* p = field + (room - n);
          if (negative) *p++ = '-';
          if (zero) *p++ = '0';
          if (w <= kWholeWordField) {
            // The digits in two 16-character stores around the point; what
            // they place beyond the last digit is blanked again.
            std::memcpy(p, digits, 16);
            p[before] = '.';
            std::memcpy(p + before + 1, digits + before, 16);
            std::memcpy(field + room, kBlanks, 16);
            PlaceShortField(at, field, w);
            return at + w;
          }
          for (int32_t i = 0; i < d; ++i) {
            if (i == before) *p++ = '.';
            *p++ = digits[i];
          }
          if (before == d) *p++ = '.';
          std::memcpy(at, field, static_cast<size_t>(w));
          return at + w;
        }
      }
    }
  }
  thread_local LineBuffer field;  // the tables lay out their lines on worker threads
  field.clear();
  PutGeneral(field, w, d, 0, value);
  std::memcpy(at, field.data(), field.size());
  return at + field.size();
}

void WriteReportLine(int32_t unit, std::string_view line) { EmitReportLine(unit, line); }

bool TryWriteReportLineBlock(int32_t unit, std::string& lines) {
  if (gReportSink == nullptr) return TryWriteUnitText(unit, lines);
  const std::string_view text(lines);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    gReportSink(unit, text.substr(at, end - at));
    at = end + 2;
  }
  lines.clear();
  return true;
}

void WriteReportLineBlock(int32_t unit, std::string& lines) {
  if (!TryWriteReportLineBlock(unit, lines)) WriteUnitText(unit, lines);
}

void FormatGeneralText(std::span<char> buffer, int32_t w, int32_t d, double value) {
  char field[kMaxFieldWidth + 1];
  const size_t length = static_cast<size_t>(PutGeneralField(field, std::min(w, kMaxFieldWidth), d, value) - field);
  const size_t n = std::min(length, buffer.size());
  std::memcpy(buffer.data(), field, n);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), ' ');
}

void FormatText(std::span<char> buffer, std::string_view editList, ReportValueList values) {
  FormatText(buffer, CachedReportLineFormat(editList), values);
}

void WriteReportText(int32_t unit, std::string_view text) {
  char small[256];
  if (text.size() < sizeof small) {  // the common line, without an allocation
    small[0] = ' ';
    std::memcpy(small + 1, text.data(), text.size());
    EmitReportLine(unit, std::string_view(small, text.size() + 1));
    return;
  }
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
