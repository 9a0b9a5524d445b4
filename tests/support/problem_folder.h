// Folders and problem files shared by the test programs: a folder per test
// process, fresh scratch folders, whole-file bytes, a test-kit problem written
// and named on the host's command line. Test code: calls the platform's
// command-line setter and the test kit's model builder.
#ifndef TAVA_TESTS_SUPPORT_PROBLEM_FOLDER_H
#define TAVA_TESTS_SUPPORT_PROBLEM_FOLDER_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/model_builder.h"

namespace testsupport {

// The temporary folder of a test program's run (tava_tests_<pid> under the
// system's temporary folder): shared with the program's death-test children
// and removed, with everything they left in it, when the program ends. Test
// fixtures make their folders in it.
const std::filesystem::path& TestTempRoot();

// Stem(name) is a path in a folder of this process under TestTempRoot(),
// made on first use.
std::string ProcessStem(const std::string& name);

// A new empty folder tava-<name>-XXXXXX under TestTempRoot();
// empty when none can be made.
std::string MakeScratchDir(const std::string& name);

// A scratch folder that is the working directory while the object lives.
struct WorkingFolder {
  std::filesystem::path path, previous;
  explicit WorkingFolder(const std::string& name);
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder();
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Makes the host's command line "tava-host <mode> <stem>".
void SetHostArguments(const std::string& mode, const std::string& stem);

// Writes the builder's problem under stem (saying so on stderr when it
// cannot) and names it on the host's command line with a blank mode.
bool WriteProblem(const testkit::ModelBuilder& builder, const std::string& stem);

// Writes the builder's problem as NAME in this process's folder and loads it
// as a pass does before its numbering: a fresh run state, the report unit,
// the store files, and the nodes, elements, restraints and properties read
// from the model files. Returns the problem stem; empty when the problem
// could not be written.
std::string LoadProblemForPass(const testkit::ModelBuilder& builder, const std::string& name);

}  // namespace testsupport

#endif  // TAVA_TESTS_SUPPORT_PROBLEM_FOLDER_H
