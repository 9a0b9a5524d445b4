// The coupling and constraint echo against golden reports: coupled sets of
// component 2 (listed) and 7 (left out), constraint equations of three terms
// and of none, point constraints of every kind with type 3 and a block of ten
// nodes; and the point-to-line section alone when the equations are off.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "store/store.h"

namespace {

constexpr int32_t kIctFields = 81, kIctCapacity = 20;

testkit::ModelBuilder ConstraintModel() {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", 1);
  for (int32_t n = 1; n <= 3; ++n) b.AddNode(n, n, 0, 0);
  b.AddGroup(1, 1);
  b.AddElement(1, 1, {1, 2});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  testkit::StoreFileWriter& ict = b.Store(".ICT", kIctFields, kIctCapacity);
  // Record 1: coupled set 11 on UY in system 5, with a block of each kind.
  ict.SetInts(1, 2, {11, 2, 3, 1, 2, 3});
  ict.SetInt(1, 14, 5);
  ict.SetInts(1, 21, {7, 2, 10, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110});
  ict.SetInts(1, 41, {8, 3, 2, 201, 202});
  ict.SetInts(1, 61, {9, 3, 1, 301});
  // Record 3: coupled set 12 on component 7 (not listed); PTP type 1.
  ict.SetInts(3, 2, {12, 7, 2, 1, 2});
  ict.SetInts(3, 21, {13, 1, 1, 5});
  // Record 5: no set in use.
  ict.SetInts(5, 2, {0, 1, 1, 3});
  // Record 2: three terms; record 4: none; record 6: not in use.
  ict.SetInt(2, 2, 4);
  ict.SetFloat(2, 3, 1.5f);
  ict.SetInt(2, 4, 3);
  ict.SetInts(2, 5, {1, 1});
  ict.SetFloat(2, 7, 1.0f);
  ict.SetInts(2, 8, {2, 6});
  ict.SetFloat(2, 10, -2.5f);
  ict.SetInts(2, 11, {3, 3});
  ict.SetFloat(2, 13, 0.125f);
  ict.SetInt(2, 35, 2);
  ict.SetInt(4, 2, 5);
  ict.SetInt(6, 2, -1);
  ict.SetInt(6, 4, 2);
  return b;
}

TEST(ConstraintEcho, CoupledSetsEquationsAndEveryPointConstraint) {
  echotest::EchoProblem problem(ConstraintModel());
  int32_t highest = tava::GetHighestRecordKey(tava::kStoreICT);
  ASSERT_EQ(highest, 6);
  tava::PrintCoupledDofs(highest);
  int32_t equations = 1, pointToPoint = 1, pointToLine = 1, pointToSurface = 1;
  tava::PrintConstraintEquations(equations, pointToPoint, pointToLine, pointToSurface, highest);
  EXPECT_GOLDEN("constraints.golden", problem.Report());
}

TEST(ConstraintEcho, PointToLineAloneWhenTheEquationsAreOff) {
  echotest::EchoProblem problem(ConstraintModel());
  int32_t highest = tava::GetHighestRecordKey(tava::kStoreICT);
  int32_t equations = 0, pointToPoint = 0, pointToLine = 1, pointToSurface = 0;
  tava::PrintConstraintEquations(equations, pointToPoint, pointToLine, pointToSurface, highest);
  EXPECT_GOLDEN("constraints_point_to_line.golden", problem.Report());
}

}  // namespace
