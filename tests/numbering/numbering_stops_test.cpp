// The stops of the numbering, each in a pass of the host program: a node
// number outside the model in any store or in the elements, a node that does
// not exist but carries DOFs, a damaged boundary displacement file and a
// damaged equation file of the frequency pass. Each shows its message, writes the run log and fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/problem_folder.h"
#include "testkit/meshes.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the pipe cannot be opened or the child did not exit normally. A real exit status
  // lies in 0 to 255, so -1 cannot be mistaken for one.
  int Status = -1;
  std::string Output;
};

// Goes through the shell, so the folder, stem and filter stand in single quotes and must not
// contain one themselves. Standard error is merged into the pipe, so a message is found whichever
// stream carries it, and the empty standard input gives end of file to a host that would wait for
// a key.
Outcome RunHost(const std::string& filter, const std::string& stem) {
  const std::string dir = fs::path(stem).parent_path().string();
  const std::string command = "cd '" + dir + "' && '" + std::string(TAVA_BIN_DIR) + "/tava-host' '" + filter +
                              "' '" + stem + "' < /dev/null 2>&1";
  Outcome out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  // A line longer than 511 characters arrives in pieces; appending them restores it, so a message
  // can be searched for across the cut.
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out.Output += buffer.data();
  // pclose waits for the child and returns a wait status, not an exit code, hence the decoding
  // below.
  const int raw = ::pclose(pipe);
  out.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The 2 x 1 plate of nodes 1 .. 6, nodes 1 and 4 fixed, kind 0.
testkit::ModelBuilder Plate() {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f});
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 111111);
  b.SetOption("AnalysisTypeOption", 0);
  return b;
}

// Packs each record as its length in bytes, its words, and the same length again, in the machine's
// byte order. The record {0} becomes the three words 4, 0, 4.
std::vector<uint8_t> Framed(const std::vector<std::vector<int32_t>>& records) {
  std::vector<int32_t> words;
  for (const auto& r : records) {
    words.push_back(static_cast<int32_t>(4 * r.size()));
    words.insert(words.end(), r.begin(), r.end());
    words.push_back(static_cast<int32_t>(4 * r.size()));
  }
  std::vector<uint8_t> bytes(4 * words.size());
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

struct StopCase {
  const char* Name;
  // Called twice for a case, before and after the model is written, so writing its files must be
  // repeatable.
  std::function<void(testkit::ModelBuilder&, const std::string& stem)> Build;
  const char* Message;
  std::string Filter = "0";
};

TEST(NumberingStops, EachBadNumberStopsTheRunNamingIt) {
  const std::vector<StopCase> cases = {
      {"element node beyond the nodes of .NOD",
       [](testkit::ModelBuilder& b, const std::string&) { b.SetWord(".ELE", 2, 6, 99); },
       "Node 99 has elements whose degrees of freedom are not defined."},
      {"negative element node",
       [](testkit::ModelBuilder& b, const std::string&) { b.SetWord(".ELE", 1, 7, -3); }, "lists node -3"},
      {"coupled-set member above the model",
       [](testkit::ModelBuilder& b, const std::string&) { b.AddCoupledSet(1, 1, 3, {2, 50}); },
       "Coupled degrees of freedom name node 50; the highest node is 6."},
      {"coupled set led by node 0",
       [](testkit::ModelBuilder& b, const std::string&) { b.AddCoupledSet(1, 1, 3, {0, 2}); },
       "Coupled degrees of freedom name node 0; the highest node is 6."},
      {"constraint-equation node below the model",
       [](testkit::ModelBuilder& b, const std::string&) {
         b.AddConstraintEquation(2, 1, 0.0f, {{3, 1, 1.0f}, {-2, 1, 1.0f}});
       },
       "Constraint equation names node -2; the highest node is 6."},
      {"constraint-equation node in a solver-file pass",
       [](testkit::ModelBuilder& b, const std::string&) {
         b.SetMasInt(3, 36, 1);
         b.AddConstraintEquation(2, 1, 0.0f, {{40, 1, 1.0f}});
       },
       "CE node label 40 is greater than maximum 6"},
      {"point-constraint node",
       [](testkit::ModelBuilder& b, const std::string&) { b.AddPointConstraint(1, 2, 1, 1, {9}); },
       "Point constraint names node 9; the highest node is 6."},
      {"bond-coupling node in a solver-file pass",
       [](testkit::ModelBuilder& b, const std::string&) {
         b.SetMasInt(3, 36, 2);
         b.AddBondCoupling(1, 1, 2, {3, 77});
       },
       "Bond coupling names node 77; the highest node is 6."},
      {"node list of mode 2",
       [](testkit::ModelBuilder& b, const std::string&) {
         b.SetMasInt(5, 23, 2);
         b.AddNodeList(1, {2, 8});
       },
       ".SUB record 1 lists node 8; nodes are 1 to 6"},
      {"node list of mode 4",
       [](testkit::ModelBuilder& b, const std::string&) {
         b.SetMasInt(5, 23, 4);
         b.AddNodeList(3, {-1});
       },
       ".SUB record 3 lists node -1; nodes are 1 to 6"},
      {"a node that does not exist carries DOFs",
       [](testkit::ModelBuilder& b, const std::string&) {
         // Element 3 refers to node 8, which is never added. Node 9 is there to raise the highest
         // node above 8, so that 8 is a gap inside the range and not a number beyond it.
         b.AddGroup(2, 8);
         b.AddElement(3, 2, {3, 8});
         b.AddNode(9, 5.0, 5.0, 0.0);
       },
       "Node 8 has elements whose degrees of freedom are not defined."},
      {"cut-boundary file with a record length below 52",
       [](testkit::ModelBuilder& b, const std::string& stem) {
         b.SetMasInt(15, 3, 1);
         for (int32_t e = 1; e <= 2; ++e) b.SetWord(".ELE", e, 62, -1);
         b.SetField(".NOD", 2, 28, 1);
         testsupport::WriteFileBytes(stem + ".LCD", testkit::BoundaryDisplacementFile(40, 2, {}));
       },
       "L of 40"},
      {"cut-boundary node without a whole record",
       [](testkit::ModelBuilder& b, const std::string& stem) {
         b.SetMasInt(15, 3, 1);
         for (int32_t e = 1; e <= 2; ++e) b.SetWord(".ELE", e, 62, -1);
         b.SetField(".NOD", 5, 28, 1);
         // The record length of 56 is not below the 52 of the case above; here the two records are
         // empty, so node 5 has nothing to read.
         testsupport::WriteFileBytes(stem + ".LCD", testkit::BoundaryDisplacementFile(56, 2, {{}, {}}));
       },
       "no whole record for cut-boundary node 5"},
      {"equation file of the frequency pass with a number beyond its total",
       [](testkit::ModelBuilder& b, const std::string& stem) {
         b.SetOption("AnalysisTypeOption", 3);
         std::vector<int32_t> head = {5, 6, 6};
         // Six numbers per entry: index 6, counted from 0, is the first number of the second
         // entry, which the message calls entry 2 DOF 1.
         for (int32_t i = 0; i < 36; ++i) head.push_back(i == 6 ? 99 : 0);
         testsupport::WriteFileBytes(stem + ".IDA", Framed({head, {0}}));
       },
       "gives entry 2 DOF 1 the equation number 99"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string dir = testsupport::MakeScratchDir("stops");
    ASSERT_FALSE(dir.empty());
    const std::string stem = dir + "/STOP";
    // Each case starts from a new plate, so no damage carries over to the next.
    testkit::ModelBuilder b = Plate();
    c.Build(b, stem);
    ASSERT_TRUE(b.Write(stem));
    // Only the files Build writes itself matter in this second call; its changes to b no longer
    // reach the disk.
    c.Build(b, stem);  // files written beside the model after it
    const Outcome out = RunHost(c.Filter, stem);
    // Exactly 1 is the orderly stop; a crash gives another status. The message is checked as well,
    // since a status alone does not tell which stop was reached.
    EXPECT_EQ(out.Status, 1) << out.Output;
    EXPECT_NE(out.Output.find(c.Message), std::string::npos) << out.Output;
    EXPECT_TRUE(fs::exists(stem + ".LOG"));
    fs::remove_all(dir);
  }
}

}  // namespace
