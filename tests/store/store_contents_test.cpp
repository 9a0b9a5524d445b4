// The store contents: field numbers against the ends of their ranges, the
// counts clamped to their maximum and to the record, curve definition and
// open bounds, on files made by the test kit.
#include <gtest/gtest.h>

#include "store/store_contents.h"
#include "store_fixture.h"

namespace {

using namespace tava;
using testkit::StoreFileWriter;

using StoreContentsTest = storetest::StoreTest;

// The last field of each run as the stores lay them out.
TEST(StoreContents, FieldRunsEndWhereTheStoresEndThem) {
  // These are checked at compile time, so a field function that shifts stops the build instead of
  // failing a run. The last index of a run is asked for because a wrong start or a wrong stride
  // both show there.
  static_assert(MaterialStore::PropertyValueField(kDENS) == 38 && MaterialStore::PropertyCurveField(34) == 102);
  static_assert(MaterialStore::CreepConstantField(7) == 123 && MaterialStore::ElasticConstantField(21) == 219);
  static_assert(MaterialStore::PiezoelectricConstantField(18) == 273 && MaterialStore::DielectricConstantField(6) == 291);
  static_assert(InertiaLoadStore::VectorField(kInertialFrameOrigin, 3) == 32 &&
                InertiaLoadStore::VectorField(kBaseAcceleration, 3) == 35);
  static_assert(RestraintStore::ValueField(6) == 9 && RestraintStore::CurveField(6) == 41);
  // The second extra set runs from field 87 to field 98, 12 fields in all, which is why the
  // 100-field restraint record in the count test holds two sets and no third.
  static_assert(RestraintStore::ExtraValueField(2, 1) == 87 && RestraintStore::ExtraCurveField(2, 6) == 98);
  static_assert(BeamLoadStore::ConcentratedValueField(1, 5) == 16 && BeamLoadStore::DistributedP2Field(1, 3) == 32);
  static_assert(BeamLoadStore::ConcentratedCodeField(2, 1) == 34 && BeamLoadStore::DistributedCountField(50) == 1601);
  static_assert(InitialConditionStore::ValueField(InitialConditionStore::kAcceleration, 3) == 20);
  // Curves sit on every second column: 2 x 100 = 200, 2 x 101 = 202 and 2 x 200 = 400. The
  // material curves go on from there, from 400 + 2 x 1 = 402 to 400 + 2 x 200 = 800.
  static_assert(CurveColumn(100) == 200 && CurveColumn(101) == 202 && CurveColumn(200) == 400);
  static_assert(MaterialCurveColumn(1) == 402 && MaterialCurveColumn(200) == 800);
  // Each of these runs ends 50 columns after the one before it, two columns for each of 25 curves:
  // 800 + 50 = 850, then 900 and 950.
  static_assert(AngleLoadCurveColumn(25) == 850 && SineCoefficientCurveColumn(25) == 900 &&
                CosineCoefficientCurveColumn(25) == 950);
  static_assert(ConstraintEquationRecord::TermCoefficientField(10) == 34);
  static_assert(DesignConstraintStore::LoadConditionField(8) == 29 && WaterMotionStore::ValueField(151) == 161);
  SUCCEED();
}

TEST_F(StoreContentsTest, CountsAreClampedToTheirMaximumAndTheRecord) {
  // A 20-field record leaves room for 16 constants, so 1000 must come back as 16 and -3 as 0,
  // while 6 passes unchanged. Record 4 is given no count and must read as 0.
  StoreFileWriter rlc(20, 4);
  rlc.SetInt(1, RealConstantStore::kConstantCount, 1000);
  rlc.SetInt(2, RealConstantStore::kConstantCount, -3);
  rlc.SetInt(3, RealConstantStore::kConstantCount, 6);
  Write(kStoreRLC, rlc);
  // Coupled sets and constraint equations share this store. The test reads record 1 as a coupled
  // set and records 2 and 4 as equations.
  StoreFileWriter ict(40, 4);
  ict.SetInt(1, CoupledSetRecord::kNodeCount, 12);
  ict.SetInt(1, CoupledSetRecord::PointNodeCountField(1), 30);
  ict.SetInt(2, ConstraintEquationRecord::kTermCount, 11);
  ict.SetInt(4, ConstraintEquationRecord::kTermCount, 4);
  Write(kStoreICT, ict);
  StoreFileWriter dva(26, 4);
  dva.SetInt(1, DesignVariableStore::kVariableCount, 7);
  Write(kStoreDVA, dva);
  StoreFileWriter dsp(100, 4);  // room for two extra restraint sets
  dsp.SetInt(1, RestraintStore::kExtraSetCount, 5);
  Write(kStoreDSP, dsp);
  StoreFileWriter bml(40, 4);  // load case 2 has no count fields in the record
  bml.SetInt(1, BeamLoadStore::ConcentratedCountField(1), 9);
  bml.SetInt(1, BeamLoadStore::DistributedCountField(1), 2);
  Write(kStoreBML, bml);
  // The list is read from record 401, hence the 410 records. With 12 fields in each, a stated
  // count of 50 nodes is cut to 10.
  StoreFileWriter msh(12, 410);
  msh.SetInt(401, MeshNodeListStore::kNodeCount, 50);
  Write(kStoreMSH, msh);
  Init();

  struct Case {
    const char* what;
    int32_t got, expected;
  };
  // The readers run while this table is being built, so it has to come after Init.
  const Case cases[] = {
      {"real constants beyond the record", ReadRealConstantCount(1), 16},
      {"negative count", ReadRealConstantCount(2), 0},
      {"real constants in range", ReadRealConstantCount(3), 6},
      {"absent record", ReadRealConstantCount(4), 0},
      {"coupled nodes past 9", ReadCoupledNodeCount(1), 9},
      {"point-constraint nodes past the block", ReadPointConstraintNodeCount(1, 1), 17},
      {"constraint terms past 10", ReadConstraintTermCount(2), 10},
      {"constraint terms in range", ReadConstraintTermCount(4), 4},
      {"design variables past 6", ReadDesignVariableCount(1), 6},
      {"extra restraint sets beyond the record", ReadExtraRestraintSetCount(1), 2},
      {"concentrated loads past 5", ReadConcentratedBeamLoadCount(1, 1), 5},
      {"distributed loads in range", ReadDistributedBeamLoadCount(1, 1), 2},
      {"load case beyond the record", ReadConcentratedBeamLoadCount(1, 2), 0},
      {"mesh node list beyond the record", ReadMeshNodeListCount(401), 10},
      {"store the host did not write", ReadNodeListCount(1), 0},
      {"bond nodes of an absent store", ReadBondNodeCount(1), 0},
  };
  // EXPECT_EQ carries on after a mismatch, so one run names every count that is wrong.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(StoreContentsTest, CurveIsDefinedByItsFirstRowOnly) {
  StoreFileWriter itc(20, 30);  // 20 rows of points at most
  // Curve 2 gets a point count and a point but 0 as its curve number, and must still read as
  // undefined.
  itc.SetInt(CurveTableStore::kCurveNumberRow, CurveColumn(2), 0);
  itc.SetInt(CurveTableStore::kPointCountRow, CurveColumn(2), 3);
  itc.SetFloat(CurveTableStore::PointRow(1), CurveColumn(2), 1.0f);
  // Curve 3 is the opposite case: a curve number with no point values makes it defined, and its
  // count of 25 is cut to 20.
  itc.SetInt(CurveTableStore::kCurveNumberRow, CurveColumn(3), 3);
  itc.SetInt(CurveTableStore::kPointCountRow, CurveColumn(3), 25);
  // Curve 4 has a count and no curve number. The count is still read as 2, so a count above 0 does
  // not prove that the curve is defined.
  itc.SetInt(CurveTableStore::kPointCountRow, CurveColumn(4), 2);
  Write(kStoreITC, itc);
  Init();
  EXPECT_FALSE(IsCurveDefined(CurveColumn(2)));
  EXPECT_TRUE(IsCurveDefined(CurveColumn(3)));
  EXPECT_EQ(ReadCurvePointCount(CurveColumn(3)), 20);
  EXPECT_EQ(ReadCurvePointCount(CurveColumn(4)), 2);
}

TEST(StoreContents, BoundsAtOrBeyondTenToTheThirtyAreOpen) {
  EXPECT_TRUE(IsOpenBound(1e30f));
  EXPECT_TRUE(IsOpenBound(-1e30f));
  // This is still a finite float, so the check goes by size and not by infinity.
  EXPECT_TRUE(IsOpenBound(3e38f));
  EXPECT_FALSE(IsOpenBound(9.99e29f));
  EXPECT_FALSE(IsOpenBound(0.0f));
}

}  // namespace
