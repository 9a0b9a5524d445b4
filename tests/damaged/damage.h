// Damage done to a problem's files on disk for the damaged-file tests: words
// set at byte offsets, files cut and extended, pipes and folders in place of
// files; and the run of tava-host on the problem with the test clock fixed.
#ifndef TAVA_TESTS_DAMAGED_DAMAGE_H
#define TAVA_TESTS_DAMAGED_DAMAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/host_process.h"
#include "testkit/store_file.h"

namespace damage {

void PutWord(const std::string& path, int64_t offset, int32_t value);
int32_t GetWord(const std::string& path, int64_t offset);
int64_t SizeOf(const std::string& path);
void CutTo(const std::string& path, int64_t size);
void Append(const std::string& path, const std::vector<uint8_t>& bytes);
// Byte offset of key's entry in the key index, and of its record's block.
int64_t IndexByte(const std::string& path, int32_t key);
int64_t RecordByte(const std::string& path, int32_t key);

// tava-host 0 stem in the stem's folder, clock fixed, with a timeout.
testsupport::HostRun RunPass(const std::string& stem, double timeoutSeconds = 30.0);

// The problem's files that a pass writes (all but the model files and .MAS),
// by name, with their bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> PassOutputs(const std::string& dir);

}  // namespace damage

#endif  // TAVA_TESTS_DAMAGED_DAMAGE_H
