// The large tables of the echo (nodes, elements) laid out on worker threads:
// the items are cut into blocks, each block's lines are laid out on one
// thread, and the blocks are written to the report in order by the calling
// thread. Report layer; calls the worker threads of the run layer and the
// formatter's block write.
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

// Writes the lines of blocks 0 .. count - 1 to the unit, in block order.
// prepare(i) runs on the calling thread, in block order, and gets block i
// ready to be laid out (it may fetch, read the store or stop the run); false
// makes block i the last. layOut(i, block) places the lines of block i into
// block on any thread (it must not write, stop or read the store). The
// calling thread writes each block as soon as it and the blocks before it
// are laid out, and lays out blocks itself while it waits; at most
// inFlight blocks are prepared and not yet written, so that block i's
// storage can be that of block i - inFlight. Returns the number of blocks
// written. The text is the same for any number of threads.
int64_t WriteBlocksInOrder(int32_t unit, int64_t count, int64_t inFlight,
                           const std::function<bool(int64_t block)>& prepare,
                           const std::function<void(int64_t block, ReportLineBlock& lines)>& layOut);
// Blocks in flight that keep every worker busy.
int64_t BlocksInFlight();

}  // namespace tava

#endif  // TAVA_REPORT_LINE_BLOCKS_H
