// Helpers of the pipeline tests: scratch folders, passes run through
// RunPreprocessor in a child process (so that a stop cannot end the test
// program and every pass starts from a fresh module), and readers of the
// sequential, raw and store files that a pass writes.
#ifndef TAVA_TESTS_PIPELINE_PASS_RUNNER_H
#define TAVA_TESTS_PIPELINE_PASS_RUNNER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testkit/model_builder.h"

namespace pipetest {

// A new empty folder under the system's temporary folder.
std::string MakeScratchDir(const std::string& name);
bool FileExists(const std::string& path);
std::vector<uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);

// Records of a sequential file (32-bit length before and after each); ok is
// false when the framing does not hold.
std::vector<std::vector<uint8_t>> ReadFramedRecords(const std::string& path, bool& ok);
std::vector<int32_t> Words(const std::vector<uint8_t>& bytes);

// .MAS field (r, f) in the callers' numbering, as it lies on disk.
int32_t MasField(const std::string& stem, int32_t record, int32_t field);

// Runs `passes` passes on stem, one after another in one child process whose
// working directory is cwd. Returns the child's exit status (-1 on a signal).
// beforePass(p), when given, runs in the child before pass p = 1 .. passes, in
// the host's place (it may edit the problem's files between passes).
int RunPassesInChild(const std::string& stem, const std::string& cwd, int passes = 1,
                     const std::function<void(int)>& beforePass = {});

// Runs tava-host on stem (filter 0) in its folder, its output dropped; the
// exit status (-1 on a signal).
int RunHost(const std::string& stem);

// A small plate (2 x 1 SHELL4 cells) with one restrained edge, one nodal load
// in load case 1, and .MAS set for analysis kind `kind`.
testkit::ModelBuilder SmallPlate(int32_t kind);

// A complete optimization input on the small plate: a design variable of
// element 1 (.DVA), a displacement constraint on UZ of node 3 (.ONC) and
// the objective UZ at node 3 in .MAS record 13.
void AddOptimizationInput(testkit::ModelBuilder& b);

// Whether the pieces that a whole pass needs are in the tree: a kind-0 pass
// on the small plate ends normally, clears the pass flag and writes .OUT.
bool WholePassRuns();

// Whether the equation numbering is in the tree: the kind-0 pass on the
// small plate numbers an entry for each of its six nodes.
bool EquationsNumbered();
// Whether the p-adaptive options are read (the adaptive pass and its limit).
bool AdaptiveOptionsRead();

// A heat-transfer result file .HTO: record length `length`, `last` steps, the
// first node record of step s at first[s - 1], recordsPerStep node records
// per step; records[j] is record firstRecord + j (node at +0, temperature at +8).
struct HtoRecord {
  int32_t Node;
  float Temperature;
};
std::vector<uint8_t> HtoFile(int32_t length, int32_t last, const std::vector<int32_t>& first,
                             const std::vector<HtoRecord>& records, int32_t recordsPerStep, int32_t firstRecord);

// Writes int32 value over .MAS field (r, f) of the file on disk (the host's
// edit between passes).
void SetMasFieldOnDisk(const std::string& stem, int32_t record, int32_t field, int32_t value);

}  // namespace pipetest

#endif  // TAVA_TESTS_PIPELINE_PASS_RUNNER_H
