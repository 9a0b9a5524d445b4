// The large tables of the echo (nodes, elements) laid out on worker threads:
// the items are cut into ranges, each range's lines go into a block of their
// own, and the blocks are written to the report in item order. Report layer;
// calls the worker threads of the run layer and the formatter's block write.
#ifndef TAVA_REPORT_LINE_BLOCKS_H
#define TAVA_REPORT_LINE_BLOCKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tava {

// The text of whole lines, each ended by CR LF, that one worker lays out.
class ReportLineBlock {
 public:
  // Room for n more characters (a line and its CR LF); returns where they go.
  char* Room(size_t n) {
    if (size_ + n > text_.size()) text_.resize(std::max(2 * text_.size(), size_ + n + 4096));
    return text_.data() + size_;
  }
  // Ends the line whose characters were placed up to `end` (within the room).
  void EndLine(char* end) {
    end[0] = '\r';
    end[1] = '\n';
    size_ = static_cast<size_t>(end + 2 - text_.data());
  }
  void Clear() { size_ = 0; }
  // The text laid out, to be written; the block starts afresh after it.
  std::string& Text() {
    text_.resize(size_);
    size_ = 0;
    return text_;
  }

 private:
  std::string text_;
  size_t size_ = 0;
};

// Writes the lines of items 1 .. count to the unit: layOut(first, last,
// block) places the lines of items first .. last into block, on a worker
// thread (it must not write, stop or read the store). The items go in rounds
// of itemsPerRange items per thread; a round's blocks are written in item
// order before the next round is laid out, so that the file takes them in
// while the next round is laid out. The text is the same for any number of
// threads.
void WriteLinesInBlocks(int32_t unit, int64_t count, int64_t itemsPerRange,
                        const std::function<void(int64_t first, int64_t last, ReportLineBlock& block)>& layOut);

}  // namespace tava

#endif  // TAVA_REPORT_LINE_BLOCKS_H
