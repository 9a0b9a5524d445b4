// The module's 1-based arrays: Array1<T> (a(i), i = 1 .. size) and Array2<T>
// (a(i, j), first index fastest, as the solver files store them). An array
// either owns zero-filled storage from AllocateArray or borrows storage that a
// host model block owns; only owned storage is ever freed. Indexes are checked
// in debug and sanitizer builds (TAVA_BOUNDS_CHECK).
#ifndef TAVA_RUN_ARRAY1_H
#define TAVA_RUN_ARRAY1_H

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <utility>

namespace tava {

// Called when a zero-filled allocation fails: shows "Unable to allocate memory"
// and ends the run through the error stop. Defined with the run state.
[[noreturn]] void AllocationFailed(const char* tag);

#if defined(TAVA_BOUNDS_CHECK)
[[noreturn]] void IndexOutOfRange(const char* what, int64_t index, int64_t size);
#define TAVA_CHECK_INDEX(i, n)                                             \
  do {                                                                     \
    if ((i) < 1 || (i) > (n)) ::tava::IndexOutOfRange("array", (i), (n)); \
  } while (0)
#else
#define TAVA_CHECK_INDEX(i, n) ((void)0)
#endif

template <class T>
class Array1 {
 public:
  Array1() = default;
  Array1(const Array1&) = delete;
  Array1& operator=(const Array1&) = delete;
  Array1(Array1&& other) noexcept { *this = std::move(other); }
  Array1& operator=(Array1&& other) noexcept {
    if (this != &other) {
      Free();
      data_ = other.data_;
      size_ = other.size_;
      owned_ = other.owned_;
      other.data_ = nullptr;
      other.size_ = 0;
      other.owned_ = false;
    }
    return *this;
  }
  ~Array1() { Free(); }

  // Zero-filled storage of n entries (n <= 0 gives an empty array). A failed
  // allocation ends the run.
  void Allocate(int64_t n, const char* tag = "array") {
    Free();
    if (n <= 0) return;
    void* p = std::calloc(static_cast<size_t>(n), sizeof(T));
    if (p == nullptr) AllocationFailed(tag);
    data_ = static_cast<T*>(p);
    size_ = n;
    owned_ = true;
  }
  // Grows or shrinks owned storage, keeping entries 1 .. min(old, n) and
  // zero-filling new ones.
  void Resize(int64_t n, const char* tag = "array") {
    if (!owned_ && data_ != nullptr) {
      Array1 copy;
      copy.Allocate(n, tag);
      std::memcpy(copy.data_, data_, static_cast<size_t>(std::min(n, size_)) * sizeof(T));
      *this = std::move(copy);
      return;
    }
    if (n <= 0) {
      Free();
      return;
    }
    void* p = std::realloc(data_, static_cast<size_t>(n) * sizeof(T));
    if (p == nullptr) AllocationFailed(tag);
    T* t = static_cast<T*>(p);
    if (n > size_) std::memset(static_cast<void*>(t + size_), 0, static_cast<size_t>(n - size_) * sizeof(T));
    data_ = t;
    size_ = n;
    owned_ = true;
  }
  // Uses storage that somebody else owns (element 1 at p).
  void Borrow(T* p, int64_t n) {
    Free();
    data_ = p;
    size_ = p ? n : 0;
    owned_ = false;
  }
  // Releases owned storage; borrowed storage is only forgotten.
  void Free() {
    if (owned_) std::free(data_);
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
  }
  void Fill(const T& value) {
    for (int64_t i = 0; i < size_; ++i) data_[i] = value;
  }

  T& operator()(int64_t i) {
    TAVA_CHECK_INDEX(i, size_);
    return data_[i - 1];
  }
  const T& operator()(int64_t i) const {
    TAVA_CHECK_INDEX(i, size_);
    return data_[i - 1];
  }
  T* data() { return data_; }
  const T* data() const { return data_; }
  int64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool owned() const { return owned_; }

 private:
  T* data_ = nullptr;
  int64_t size_ = 0;
  bool owned_ = false;
};

// a(i, j) with i = 1 .. rows running fastest, j = 1 .. columns.
template <class T>
class Array2 {
 public:
  void Allocate(int64_t rows, int64_t columns, const char* tag = "array") {
    rows_ = rows;
    columns_ = columns;
    flat_.Allocate(rows * columns, tag);
  }
  void Borrow(T* p, int64_t rows, int64_t columns) {
    rows_ = rows;
    columns_ = columns;
    flat_.Borrow(p, rows * columns);
  }
  void Free() {
    flat_.Free();
    rows_ = columns_ = 0;
  }
  T& operator()(int64_t i, int64_t j) {
    TAVA_CHECK_INDEX(i, rows_);
    return flat_(i + rows_ * (j - 1));
  }
  const T& operator()(int64_t i, int64_t j) const {
    TAVA_CHECK_INDEX(i, rows_);
    return flat_(i + rows_ * (j - 1));
  }
  Array1<T>& flat() { return flat_; }
  const Array1<T>& flat() const { return flat_; }
  T* data() { return flat_.data(); }
  int64_t rows() const { return rows_; }
  int64_t columns() const { return columns_; }
  bool empty() const { return flat_.empty(); }

 private:
  Array1<T> flat_;
  int64_t rows_ = 0;
  int64_t columns_ = 0;
};

// A small fixed-size a(i, j), i = 1 .. Rows fastest, j = 1 .. Columns, held
// in place (the kernels' work records).
template <class T, int Rows, int Columns>
struct FixedArray2 {
  T Values[Rows * Columns] = {};
  T& operator()(int64_t i, int64_t j) {
    TAVA_CHECK_INDEX(i, Rows);
    TAVA_CHECK_INDEX(j, Columns);
    return Values[(i - 1) + Rows * (j - 1)];
  }
  const T& operator()(int64_t i, int64_t j) const {
    TAVA_CHECK_INDEX(i, Rows);
    TAVA_CHECK_INDEX(j, Columns);
    return Values[(i - 1) + Rows * (j - 1)];
  }
  // Column j as a run of Rows values.
  T* Column(int64_t j) { return &(*this)(1, j); }
  const T* Column(int64_t j) const { return &(*this)(1, j); }
  void Fill(const T& value) {
    for (T& v : Values) v = value;
  }
};

}  // namespace tava

#endif  // TAVA_RUN_ARRAY1_H
