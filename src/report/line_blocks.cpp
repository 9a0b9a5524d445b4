// The large tables' lines laid out in blocks on worker threads (line_blocks.h).
#include "report/line_blocks.h"

#include <algorithm>
#include <vector>

#include "report/report_format.h"
#include "run/parallel.h"

namespace tava {

void WriteLinesInBlocks(int32_t unit, int64_t count, int64_t itemsPerRange,
                        const std::function<void(int64_t first, int64_t last, ReportLineBlock& block)>& layOut) {
  itemsPerRange = std::max<int64_t>(itemsPerRange, 1);
  static std::vector<ReportLineBlock> blocks;  // one per range, kept for their storage
  const int64_t round = itemsPerRange * WorkerThreadCount();
  for (int64_t start = 0; start < count; start += round) {
    const int64_t n = std::min(round, count - start);
    const int32_t ranges = RangeCount(n, itemsPerRange);
    if (blocks.size() < static_cast<size_t>(ranges)) blocks.resize(static_cast<size_t>(ranges));
    ForEachRange(n, itemsPerRange, [&](int64_t first, int64_t last, int32_t worker) {
      ReportLineBlock& block = blocks[static_cast<size_t>(worker)];
      block.Clear();
      layOut(start + first, start + last, block);
    });
    for (int32_t r = 0; r < ranges; ++r) WriteReportLineBlock(unit, blocks[static_cast<size_t>(r)].Text());
  }
}

}  // namespace tava
