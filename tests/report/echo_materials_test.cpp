// The material echo against golden reports: properties at the threshold
// (1.0E-21 hidden, 2.0E-20 shown), property 19 without a label, the labels
// one column shorter, creep law 0 with constants and law 1 without, every
// matrix and, in the material after, none; a water table W(i) = i, so that
// each printed value names its own index, reached through index record 2, which names data record 5;
// and the material curves of one point, of each type.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"

namespace {

void SetMatFloat(testkit::ModelBuilder& b, int32_t m, int32_t field, float value) {
  b.SetWordFloat(".MAT", m, field - 1, value);
}

testkit::ModelBuilder MaterialModel() {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", 1);
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 1, 0, 0);
  b.AddGroup(1, 1);
  b.AddElement(1, 1, {1, 2});

  // 1: properties around the threshold, creep law 0 with constants, water table 2.
  b.AddMaterial(1, 2.1e11f, 0.3f, 0.0f);
  const struct {
    int32_t k;
    float value;
    int32_t curve;
  } properties[] = {{4, 0.3f, 3}, {5, 1.0e-21f, 4}, {6, 2.0e-20f, 5}, {7, -5.0f, 6},
                    {19, 5.0f, 7}, {27, 250.0f, 2}, {34, 1.5f, 1}};
  for (const auto& p : properties) {
    b.SetMaterialProperty(1, p.k, p.value);
    b.SetField(".MAT", 1, 3 * p.k, p.curve);
  }
  SetMatFloat(b, 1, 105, 2.5f);
  SetMatFloat(b, 1, 108, 3.5f);
  b.SetField(".MAT", 1, 156, 2);
  // Index record 2 names data record 5 in its first word.
  testkit::StoreFileWriter& wmt = b.Store(".WMT", 161, 10);
  std::vector<float> w;
  for (int32_t i = 1; i <= 151; ++i) w.push_back(static_cast<float>(i));
  wmt.SetInt(2, 1, 5);
  wmt.SetFloats(5, 11, w);

  // 3 (2 is absent): creep law 1 without constants, every matrix.
  b.AddMaterial(3, 7.0e10f, 0.0f, 2700.0f);
  b.SetField(".MAT", 3, 104, 1);
  SetMatFloat(b, 3, 128, 0.5f);
  SetMatFloat(b, 3, 444, 1.25f);
  for (int32_t k = 1; k <= 21; ++k) SetMatFloat(b, 3, 156 + 3 * k, 1.5f * static_cast<float>(k));
  for (int32_t k = 1; k <= 18; ++k) SetMatFloat(b, 3, 219 + 3 * k, 0.25f * static_cast<float>(k) - 2.0f);
  for (int32_t k = 1; k <= 6; ++k) SetMatFloat(b, 3, 273 + 3 * k, 1.0e-11f * static_cast<float>(k));

  // 4: creep law 2 with constants 1, 3 and 7; no matrices.
  b.AddMaterial(4, 1.0e5f, 0.0f, 0.0f);
  b.SetField(".MAT", 4, 3, 9);
  b.SetField(".MAT", 4, 104, 2);
  SetMatFloat(b, 4, 105, 3.5e-7f);
  SetMatFloat(b, 4, 111, 4.25f);
  SetMatFloat(b, 4, 123, 120.0f);

  // 5: nothing set, a water table whose index record is missing.
  b.AddMaterial(5, 0.0f, 0.0f, 0.0f);
  b.SetMaterialProperty(5, 2, -1.0f);
  b.SetField(".MAT", 5, 156, 9);

  // Material curves in columns 402 .. 408.
  testkit::StoreFileWriter& itc = b.Store(".ITC", 810, 20);
  const struct {
    int32_t number, type;
    float reference;
    std::vector<float> points;  // x, y pairs
  } curves[] = {{11, 1, 20.0f, {0.0f, 0.0f}},
                {12, 1, 21.5f, {0.0f, 0.0f, 0.001f, 200.0f, 0.01f, 260.0f}},
                {13, 2, -40.0f, {0.002f, 250.0f, 0.05f, 300.0f}},
                {14, 3, 0.0f, {1.0f, 2.0f, 3.0f, 4.0f}}};
  int32_t column = 402;
  for (const auto& c : curves) {
    itc.SetInt(1, column, c.number);
    itc.SetInt(2, column, static_cast<int32_t>(c.points.size() / 2));
    itc.SetInt(3, column, c.type);
    itc.SetFloat(4, column, c.reference);
    for (size_t i = 0; i < c.points.size() / 2; ++i)
      itc.SetFloats(11 + static_cast<int32_t>(i), column, {c.points[2 * i], c.points[2 * i + 1]});
    column += 2;
  }
  return b;
}

TEST(MaterialEcho, PropertiesCreepMatricesAndWaterTables) {
  echotest::EchoProblem problem(MaterialModel());
  tava::PrintMaterialProperties();
  EXPECT_GOLDEN("materials.golden", problem.Report());
}

TEST(MaterialEcho, MaterialCurves) {
  echotest::EchoProblem problem(MaterialModel());
  tava::PrintMaterialCurves();
  EXPECT_GOLDEN("material_curves.golden", problem.Report());
}

}  // namespace
