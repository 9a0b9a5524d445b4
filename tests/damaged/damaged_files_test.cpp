// Damaged model files and run options end in a clear stop: each case of the
// table is a sound plate problem with one file damaged on disk, run through
// tava-host as a child process. The stop names the file and the value, the
// run log holds the message, the exit status is 1; never a signal, a
// sanitizer report or a hang. A named pipe or a folder in place of a file
// stops within a second.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "damaged/damage.h"
#include "support/problem_folder.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"

namespace {

namespace fs = std::filesystem;

// The plate example with a coordinate-free nodal load file, written fresh.
std::string WritePlate(const testsupport::WorkingFolder& folder) {
  fs::remove_all(folder / "p");
  fs::create_directories(folder / "p");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  const std::string stem = folder / "p/PLATE";
  EXPECT_TRUE(b.Write(stem));
  return stem;
}

struct DamageCase {
  const char* what;
  const char* ext;
  std::function<void(const std::string& path)> damage;
  const char* says;  // regex on the output and on the run log
};

const std::vector<DamageCase>& Cases() {
  using namespace damage;
  static const std::vector<DamageCase> cases = {
      {"element file cut short", ".ELE", [](const std::string& f) { CutTo(f, SizeOf(f) - 10); },
       "key 8 of PLATE\\.ELE points to data block 8, which would end at byte [0-9]+; the file has [0-9]+ bytes"},
      {"element index past the end", ".ELE", [](const std::string& f) { PutWord(f, IndexByte(f, 3), 99); },
       "key 3 of PLATE\\.ELE points to data block 99"},
      {"element index at another key's block", ".ELE",
       [](const std::string& f) { PutWord(f, IndexByte(f, 3), GetWord(f, IndexByte(f, 1))); },
       "keys 1 and 3 of PLATE\\.ELE point to the same data block 1"},
      {"element record of another key", ".ELE", [](const std::string& f) { PutWord(f, RecordByte(f, 3), 5); },
       "key 3 of PLATE\\.ELE points to data block 3, which holds the record of key 5"},
      {"element capacity 2^31-1", ".ELE", [](const std::string& f) { PutWord(f, 4, 2147483647); },
       "capacity 2147483647 in the header of PLATE\\.ELE; its key index would end at byte [0-9]+ and the file has"},
      {"element block size doubled", ".ELE", [](const std::string& f) { PutWord(f, 0, 2 * GetWord(f, 0)); },
       "field count 63 in the header of PLATE\\.ELE; with block size 512 from 65 to 128 was expected"},
      {"element block size 1", ".ELE", [](const std::string& f) { PutWord(f, 0, 1); },
       "block size 1 in the header of PLATE\\.ELE; a multiple of 4 from 128 to 12288 was expected"},
      {"element file cut inside its header", ".ELE", [](const std::string& f) { CutTo(f, 10); },
       "PLATE\\.ELE is cut short inside its header: 10 bytes of 36"},
      {"element record count off", ".ELE", [](const std::string& f) { PutWord(f, 16, 7); },
       "record count 7 in the header of PLATE\\.ELE; its key index lists 8 records"},
      {"element highest key lowered", ".ELE", [](const std::string& f) { PutWord(f, 32, 5); },
       "record count 8 in the header of PLATE\\.ELE; 0 to the highest key 5 was expected"},
      {"restraint file cut short", ".DSP", [](const std::string& f) { CutTo(f, SizeOf(f) - 100); },
       "of PLATE\\.DSP points to data block [0-9]+, which would end"},
      {"node highest key beyond capacity", ".NOD", [](const std::string& f) { PutWord(f, 32, GetWord(f, 4) + 1); },
       "highest key [0-9]+ in the header of PLATE\\.NOD; 0 to the capacity [0-9]+ was expected"},
      {"node record of another key", ".NOD", [](const std::string& f) { PutWord(f, RecordByte(f, 2), 9); },
       "key 2 of PLATE\\.NOD points to data block 2, which holds the record of key 9"},
      {"group index negative", ".EGR", [](const std::string& f) { PutWord(f, IndexByte(f, 1), -4); },
       "key 1 of PLATE\\.EGR points to data block -4; data blocks are numbered from 1"},
      {"material file cut short", ".MAT", [](const std::string& f) { CutTo(f, SizeOf(f) - 1); },
       "key 1 of PLATE\\.MAT points to data block 1, which would end"},
      {"real constants record count", ".RLC", [](const std::string& f) { PutWord(f, 16, 2); },
       "PLATE\\.RLC"},
      {"nodal loads index past the end", ".LOD", [](const std::string& f) { PutWord(f, IndexByte(f, 5), 1000); },
       "PLATE\\.LOD points to data block 1000"},
      {"run options block size -1", ".MAS", [](const std::string& f) { PutWord(f, 0, -1); },
       "Run options file PLATE\\.MAS cannot be read as a store: block size -1"},
      {"run options capacity 129", ".MAS", [](const std::string& f) { PutWord(f, 4, 129); },
       "Run options file PLATE\\.MAS cannot be read as a store: .*"},
      {"run options capacity 0", ".MAS", [](const std::string& f) { PutWord(f, 4, 0); },
       "Run options file PLATE\\.MAS cannot be read as a store: capacity 0 in its header; 1 or more was expected"},
      {"run options cut inside the header", ".MAS", [](const std::string& f) { CutTo(f, 20); },
       "Run options file PLATE\\.MAS cannot be read as a store: it is cut short inside its header \\(20 bytes of 36\\)"},
      {"run options cut short", ".MAS", [](const std::string& f) { CutTo(f, SizeOf(f) - 4); },
       "PLATE\\.MAS cannot be read as a store: key 60 points to data block 60, which lies past the end of the file"},
      {"run options record of another key", ".MAS", [](const std::string& f) { PutWord(f, RecordByte(f, 7), 8); },
       "PLATE\\.MAS cannot be read as a store: key 7 points to data block 7, which holds the record of key 8"},
      {"run options keys sharing a block", ".MAS",
       [](const std::string& f) { PutWord(f, IndexByte(f, 9), GetWord(f, IndexByte(f, 3))); },
       "PLATE\\.MAS cannot be read as a store: keys 3 and 9 point to the same data block 3"},
  };
  return cases;
}

TEST(DamagedFiles, EachDamageStopsNamingTheFileAndTheValue) {
  testsupport::WorkingFolder folder("damaged");
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const std::string stem = WritePlate(folder);
    c.damage(stem + c.ext);
    const testsupport::HostRun run = damage::RunPass(stem);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.SanitizerReport()) << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(c.says))) << run.output;
    // The run log keeps the message that was shown before the stop.
    const std::vector<uint8_t> log = testsupport::ReadFileBytes(stem + ".LOG");
    EXPECT_TRUE(std::regex_search(std::string(log.begin(), log.end()), std::regex(c.says)))
        << std::string(log.begin(), log.end());
  }
}

// A damaged store file that the pass reads only through the record store is
// read as empty for the pass, and the line printed says what disagrees.
TEST(DamagedFiles, DamagedStoreFileIsReadAsEmptyAndSaysWhy) {
  testsupport::WorkingFolder folder("store");
  fs::create_directories(folder / "p");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  b.Store(".BML", 32, 10).SetInt(3, 2, 1);
  b.Store(".BML", 32, 10).SetIndexEntry(3, 40);
  const std::string stem = folder / "p/PLATE";
  ASSERT_TRUE(b.Write(stem));
  const testsupport::HostRun run = damage::RunPass(stem);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Store file PLATE.BML: key 3 points to data block 40, which lies past the end of the "
                            "file; it is read as empty in this pass"),
            std::string::npos)
      << run.output;
}

// An empty model file (no bytes, or a header that counts no records) is a
// missing one: the pass goes on without elements, loads or restraints; a model
// without nodes stops with 2513.
TEST(DamagedFiles, EmptyFilesReadAsMissing) {
  testsupport::WorkingFolder folder("empty");
  for (const char* ext : {".ELE", ".LOD", ".DSP"}) {
    for (const bool headerOnly : {false, true}) {
      SCOPED_TRACE(std::string(ext) + (headerOnly ? " header only" : " no bytes"));
      const std::string stem = WritePlate(folder);
      const std::string path = stem + ext;
      damage::CutTo(path, 0);
      if (headerOnly) damage::Append(path, std::vector<uint8_t>(128, 0));
      const testsupport::HostRun run = damage::RunPass(stem);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.status, 0) << run.output;
    }
  }
  const std::string stem = WritePlate(folder);
  damage::CutTo(stem + ".NOD", 0);
  const testsupport::HostRun run = damage::RunPass(stem);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("The model has no nodes."), std::string::npos) << run.output;
}

// A named pipe in place of a file would hold open() for ever; a folder would
// read as an empty file. Both stop at once, naming the file: the model files,
// the run options, a store file read through the record store, and the files
// that a pass writes.
TEST(DamagedFiles, PipeOrFolderInPlaceOfAFileStopsAtOnce) {
  testsupport::WorkingFolder folder("pipes");
  for (const char* ext :
       {".NOD", ".EGR", ".ELE", ".DSP", ".MAT", ".RLC", ".LOD", ".MAS", ".ILC", ".OUT", ".IDA", ".LDS"}) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(std::string(ext) + (pipe ? " pipe" : " folder"));
      const std::string stem = WritePlate(folder);
      const std::string path = stem + ext;
      fs::remove(path);
      if (pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      } else {
        fs::create_directory(path);
      }
      const testsupport::HostRun run = damage::RunPass(stem, 10.0);
      EXPECT_FALSE(run.timedOut);
      EXPECT_LT(run.seconds, 1.0);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("PLATE" + std::string(ext) + " is not a regular file"), std::string::npos)
          << run.output;
      EXPECT_TRUE(fs::is_regular_file(stem + ".LOG"));
    }
  }
  // X.BAT, which names the problem when the command line does not.
  const std::string batch = folder / "X.BAT";
  ASSERT_EQ(::mkfifo(batch.c_str(), 0644), 0);
  testsupport::HostRunOptions o;
  o.workdir = folder.path.string();
  o.timeoutSeconds = 10.0;
  const testsupport::HostRun run = testsupport::RunHostProgram({"0"}, o);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("X.BAT is not a regular file"), std::string::npos) << run.output;
}

}  // namespace
