// Mass properties of test-kit models loaded from their files: total mass and
// centre of gravity stored in .MAS for line, point, shell and solid
// elements, each counted at the mean of its distinct nodes (a line element
// at its two ends); models without mass leave .MAS alone; the report note.
#include <cmath>
#include <numbers>

#include "inertia_fixture.h"
#include "loads/loads.h"
#include "run/run_options.h"

namespace {

using masstest::InertiaTest;

class MassPropertiesTest : public InertiaTest {
 protected:
  // ComputeMassProperties of a pass without p-elements, then .MAS.
  void Compute(int32_t order = 0) {
    int32_t firstCase = 1;
    tava::ComputeMassProperties(order, firstCase);
  }
  float TotalMass() { return tava::ReadMasReal(tava::kTotalMass); }
  float Centre(int32_t i) { return tava::ReadMasReal(tava::kCentreOfGravity.At(i)); }
  void ExpectCentre(double x, double y, double z, double tolerance = 1e-5) {
    EXPECT_NEAR(Centre(1), x, tolerance);
    EXPECT_NEAR(Centre(2), y, tolerance);
    EXPECT_NEAR(Centre(3), z, tolerance);
  }
};

TEST_F(MassPropertiesTest, TrussAndTheReportNote) {
  b_.AddNode(1, 0, 0, 0), b_.AddNode(2, 2, 0, 0);
  b_.AddGroup(1, tava::kTRUSS3D);
  b_.AddMaterial(1, 1, 0.3f, 3);
  b_.AddRealConstants(1, {0.5f});
  b_.AddElement(1, 1, {1, 2}, {1, 1});
  Open("truss");
  Compute();
  EXPECT_NEAR(TotalMass(), 3.0f, 1e-6);
  ExpectCentre(1, 0, 0);
  ASSERT_EQ(masstest::gReportLines.size(), 6u);
  EXPECT_EQ(masstest::gReportLines[1], "    Note: In the above table, WEIGHT is computed based on the user");
  EXPECT_EQ(masstest::gReportLines[2], "          defined acceleration for the first Load Case");
}

TEST_F(MassPropertiesTest, PointMassesCountTheirLargestComponent) {
  b_.AddNode(1, 0, 0, 0), b_.AddNode(2, 4, 0, 0), b_.AddNode(3, 0, 9, 0);
  b_.AddGroup(1, tava::kMASS);
  b_.AddMaterial(1, 1, 0.3f, 3);
  b_.AddRealConstants(1, {5, 5, 5});
  b_.AddRealConstants(2, {1, 7, 3});
  b_.AddElement(1, 1, {1}, {1, 1});
  b_.AddElement(2, 1, {2}, {1, 1});
  b_.AddElement(3, 1, {3}, {1, 2});
  b_.AddGroup(2, tava::kTRUSS3D);  // of no area: the model's degrees of freedom
  b_.AddElement(4, 2, {1, 2}, {1, 0});
  Open("points");
  Compute();
  EXPECT_NEAR(TotalMass(), 17.0f, 1e-5);
  ExpectCentre(20.0 / 17, 63.0 / 17, 0);
}

// Line elements at the mean of their two ends, whatever their third node:
// a BEAM3D with an orientation node off the axis, a PIPE, and ELBOWs.
TEST_F(MassPropertiesTest, LineElements) {
  b_.AddNode(1, 10, 0, 0), b_.AddNode(2, 12, 0, 0), b_.AddNode(3, 11, 3, 0);
  b_.AddGroup(1, tava::kBEAM3D);
  b_.AddGroup(2, tava::kPIPE);
  b_.AddGroup(3, tava::kELBOW);
  b_.AddGroup(4, tava::kBEAM3D, {0, 0, 0, 0, -1});  // word 6 = -1: no mass
  b_.AddMaterial(1, 1, 0.3f, 2);
  b_.AddRealConstants(1, {0.5f});
  b_.AddRealConstants(2, {2.0f, 1.0f});              // solid section: area pi
  b_.AddRealConstants(3, {2.0f, 1.0f, 0.0f, 1.0f});  // R = 1 over a chord of 2: half a circle
  b_.AddRealConstants(4, {2.0f, 1.0f, 0.0f, 0.5f});  // R below half the chord: no mass
  b_.AddRealConstants(5, {2.0f, 0.0f});              // no wall: no mass
  b_.AddElement(1, 1, {1, 2, 3}, {1, 1});
  b_.AddElement(2, 2, {1, 2}, {1, 2});
  b_.AddElement(3, 3, {1, 2, 3}, {1, 3});
  b_.AddElement(4, 3, {1, 2, 3}, {1, 4});
  b_.AddElement(5, 2, {1, 2}, {1, 5});
  b_.AddElement(6, 4, {1, 2, 3}, {1, 1});
  Open("lines");
  Compute();
  const double pi = std::numbers::pi;
  EXPECT_NEAR(TotalMass(), 2 * 0.5 * 2 + 2 * pi * 2 + pi * pi * 1 * 2, 1e-4);
  ExpectCentre(11, 0, 0);
}

// The 20-node brick given by its corners only, a nine-node shell reduced to
// a triangle, and elements without a usable node set: each where its
// distinct nodes are, the collapsed ones not at all.
TEST_F(MassPropertiesTest, SolidsAndShellsAtTheirDistinctNodes) {
  const double corners[8][3] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  for (int k = 0; k < 8; ++k) b_.AddNode(k + 1, 100 + corners[k][0], 50 + corners[k][1], -20 + corners[k][2]);
  b_.AddGroup(1, tava::kSOLID);
  b_.AddMaterial(1, 1, 0.3f, 2);
  std::vector<int32_t> brick{1, 2, 3, 4, 5, 6, 7, 8};
  brick.resize(20, 0);
  b_.AddElement(1, 1, brick, {1, 0});
  // A SHELL9 with corner 4 on corner 3: the triangle (0,0), (3,0), (0,3)
  // with its mid-side nodes, at z = 6; area 4.5, density 2, thickness 0.5.
  b_.AddNode(11, 0, 0, 6), b_.AddNode(12, 3, 0, 6), b_.AddNode(13, 0, 3, 6);
  b_.AddNode(15, 1.5, 0, 6), b_.AddNode(16, 1.5, 1.5, 6), b_.AddNode(18, 0, 1.5, 6);
  b_.AddNode(19, 7, 7, 7);  // centre node of the list, not of the triangle
  b_.AddGroup(2, tava::kSHELL9);
  b_.AddRealConstants(1, {0.5f});
  b_.AddElement(2, 2, {11, 12, 13, 13, 15, 16, 13, 18, 19}, {1, 1});
  b_.AddElement(3, 2, {11, 11, 13, 13, 15, 16, 13, 18, 19}, {1, 1});  // two corners: left out
  b_.AddGroup(3, tava::kSHELL6L, {0, 1});
  b_.AddRealConstants(2, {0, 0, 1.0f, 1.0f});
  b_.AddElement(4, 3, {11, 12, 13, 15, 16, 18}, {1, 2});  // SHELL6L: not counted
  Open("distinct");
  Compute();
  const double brickMass = 2 * 8.0, shellMass = 2 * 0.5 * 4.5;
  EXPECT_NEAR(TotalMass(), brickMass + shellMass, 1e-4);
  const double x = (brickMass * 100 + shellMass * 1.0) / (brickMass + shellMass);
  const double y = (brickMass * 50 + shellMass * 1.0) / (brickMass + shellMass);
  const double z = (brickMass * -20 + shellMass * 6) / (brickMass + shellMass);
  ExpectCentre(x, y, z, 1e-4);
}

TEST_F(MassPropertiesTest, NoMassLeavesTheRunOptionsAlone) {
  b_.AddNode(1, 0, 0, 0), b_.AddNode(2, 1, 0, 0), b_.AddNode(3, 0, 1, 0);
  b_.AddNode(4, 1, 1, 0), b_.AddNode(5, 0.5, 0.5, 0), b_.AddNode(6, 0, 0.5, 0);
  b_.AddGroup(1, tava::kSHELL6L, {0, 1});
  b_.AddGroup(2, tava::kTETRA4);
  b_.AddMaterial(1, 1, 0.3f, 2);
  b_.AddRealConstants(1, {0, 0, 1.0f, 1.0f});
  b_.AddElement(1, 1, {1, 2, 3, 4, 5, 6}, {1, 1});
  b_.SetMasFloat(30, 8, 123.0f);
  b_.SetMasFloat(15, 14, 4.0f);
  Open("nomass");
  Compute();
  EXPECT_EQ(TotalMass(), 123.0f);
  EXPECT_EQ(Centre(1), 4.0f);
  EXPECT_TRUE(masstest::gReportLines.empty());
  // Passes with p-elements have no mass properties at all.
  b_.AddNode(7, 0, 0, 1);
  b_.AddElement(2, 2, {1, 2, 3, 7}, {1, 0});
  Open("porder");
  Compute(/*order=*/1);
  EXPECT_EQ(TotalMass(), 123.0f);
}

}  // namespace

namespace {

// An axisymmetric TRIANG in a model with a reference system whose first
// axis is the global y axis: the radius is taken along that axis.
TEST_F(MassPropertiesTest, AxisymmetricRadiusAlongTheReferenceAxis) {
  b_.AddNode(1, 0, 1, 0), b_.AddNode(2, 0, 3, 0), b_.AddNode(3, 2, 1, 0);
  b_.AddGroup(1, tava::kTRIANG, {0, 0, 1});
  b_.AddMaterial(1, 1, 0.3f, 3);
  b_.AddElement(1, 1, {1, 2, 3}, {1, 0});
  b_.AddCoordinateSystem(1, 1, {0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0});  // axes y, x, -z
  Open("axisymmetric");
  tava::gModel.ReferenceSystemNumber = 1;
  Compute();
  // Area 2, centroid radius (1 + 3 + 1) / 3 along y.
  EXPECT_NEAR(TotalMass(), 3 * 2 * 5.0 / 3, 1e-5);
  ExpectCentre(2.0 / 3, 5.0 / 3, 0);
}

}  // namespace
