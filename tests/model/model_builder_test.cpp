// The test kit's model builder against the test kit's own store reader: the
// files it writes have the record-store form, the .MAS geometry of the
// project, and every value where the file layouts put it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/model_builder.h"
#include "testkit/store_file.h"
#include "support/problem_folder.h"

namespace {

std::string TempStem(const std::string& name) {
  auto dir = testsupport::TestTempRoot() / ("tava_model_builder_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(ModelBuilder, MasHasProjectGeometryAndOptionsByName) {
  testkit::ModelBuilder b;
  b.SetOption("AnalysisTypeOption", 4);
  b.SetOption("LoadCaseFlags", 3, 1);
  b.SetMasFloat(5, 12, 2.5f);
  const std::string stem = TempStem("mas");
  ASSERT_TRUE(b.Write(stem));
  testkit::StoreFileReader mas(stem + ".MAS");
  ASSERT_TRUE(mas.Ok());
  EXPECT_EQ(mas.FieldCount(), 120);
  EXPECT_EQ(mas.Capacity(), 60);
  EXPECT_EQ(mas.RecordCount(), 60);
  for (int r = 1; r <= 60; ++r) EXPECT_EQ(mas.IndexEntry(r), r);
  EXPECT_EQ(mas.Int(5, 7 + 1), 4);   // callers' field f is stored field f + 1
  EXPECT_EQ(mas.Int(23, 3 + 1), 1);
  EXPECT_EQ(mas.Float(5, 12 + 1), 2.5f);
  EXPECT_EQ(mas.Int(3, 49 + 1), testkit::kDefaultNodalLoadSetCode);
  EXPECT_THROW(b.SetOption("NoSuchOption", 1), std::invalid_argument);
}

TEST(ModelBuilder, ModelFilesHaveTwoDescriptorBlocksAndTheirLayout) {
  testkit::ModelBuilder b;
  b.AddNode(1, 0, 0, 0);
  b.AddNode(4, 1.5, 2, 3);
  b.AddGroup(2, 45);
  b.AddElement(3, 2, {1, 4, 0, 4}, {7, 5, 2, -1});
  b.SetField(".NOD", 4, 28, 1);
  const std::string stem = TempStem("layout");
  ASSERT_TRUE(b.Write(stem));
  for (const char* ext : {".NOD", ".EGR", ".ELE"}) {
    testkit::StoreFileReader f(stem + ext);
    ASSERT_TRUE(f.Ok()) << ext;
    EXPECT_EQ(f.FirstIndexByte(), 3LL * f.BlockSize()) << ext;
  }
  testkit::StoreFileReader nod(stem + ".NOD");
  EXPECT_EQ(nod.RecordCount(), 2);
  EXPECT_EQ(nod.HighestKey(), 4);
  EXPECT_FALSE(nod.HasRecord(2));
  EXPECT_EQ(nod.Float(4, 6), 1.5f);
  EXPECT_EQ(nod.Float(4, 8), 3.0f);
  EXPECT_EQ(nod.Int(4, 28), 1);
  testkit::StoreFileReader ele(stem + ".ELE");
  EXPECT_EQ(ele.Int(3, 2), 2);   // w1 group
  EXPECT_EQ(ele.Int(3, 3), 7);   // w2 material
  EXPECT_EQ(ele.Int(3, 5), 4);   // w4 node count
  EXPECT_EQ(ele.Int(3, 7), 4);   // w6 second node
  EXPECT_EQ(ele.Int(3, 41), 2);  // w40 system
  EXPECT_EQ(ele.Int(3, 63), -1); // w62 selection
  testkit::StoreFileReader egr(stem + ".EGR");
  EXPECT_EQ(egr.Int(2, 2), 45);
}

// The streamed model files and the test kit's StoreFileWriter give the same
// bytes for the same records.
TEST(ModelBuilder, StreamedFileMatchesStoreFileWriter) {
  testkit::ModelBuilder b;
  b.AddMaterial(1, 2e11f, 0.3f, 7850.0f);
  b.AddMaterial(3, 7e10f, 0.33f, 2700.0f, 2.3e-5f);
  const std::string stem = TempStem("same");
  ASSERT_TRUE(b.Write(stem));
  testkit::StoreFileWriter w(testkit::kMatWords, 3);
  for (int m : {1, 3}) w.AddRecord(m);
  w.SetFloat(1, 2, 2e11f); w.SetFloat(1, 11, 0.3f); w.SetFloat(1, 38, 7850.0f); w.SetFloat(1, 29, 0.0f);
  w.SetFloat(3, 2, 7e10f); w.SetFloat(3, 11, 0.33f); w.SetFloat(3, 38, 2700.0f); w.SetFloat(3, 29, 2.3e-5f);
  testkit::StoreFileReader mat(stem + ".MAT");
  EXPECT_EQ(mat.Bytes(), w.Bytes());
}

}  // namespace
