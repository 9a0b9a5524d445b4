// The inertia loads and mass properties formed ahead on worker threads give
// the bits of the element-by-element routines: AddElementRangeInertiaLoads
// against AddElementInertiaLoads of each element, and the mass properties
// taking the masses kept by the loads against forming them afresh, on a
// distorted model of bricks (8 and 20 nodes), tetrahedra, shells, trusses
// and point masses, with 1 and 8 threads.
#include <cmath>
#include <cstring>
#include <vector>

#include "inertia_fixture.h"
#include "loads/inertia_batch.h"
#include "loads/loads.h"
#include "run/parallel.h"
#include "run/run_options.h"

namespace {

using masstest::InertiaTest;

class InertiaBatchTest : public InertiaTest {
 protected:
  void TearDown() override {
    tava::SetWorkerThreadLimit(0);
    InertiaTest::TearDown();
  }

  // nx x ny x nz distorted cells of 8-node bricks (group 1), a row of
  // 20-node bricks given by their corners and some mid-edge nodes (group 2),
  // a strip of SHELL4 (group 3), trusses (group 4) and point masses (group 5).
  void BuildModel() {
    constexpr int32_t nx = 20, ny = 16, nz = 10;
    auto node = [](int32_t i, int32_t j, int32_t k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int32_t k = 0; k <= nz; ++k)
      for (int32_t j = 0; j <= ny; ++j)
        for (int32_t i = 0; i <= nx; ++i)
          b_.AddNode(node(i, j, k), i + 0.15 * std::sin(j + 2.0 * k), j + 0.1 * std::cos(1.0 * i * k),
                     k + 0.01 * i * j);
    b_.AddGroup(1, tava::kSOLID);
    b_.AddGroup(2, tava::kSOLID);
    b_.AddGroup(3, tava::kSHELL4);
    b_.AddGroup(4, tava::kTRUSS3D);
    b_.AddGroup(5, tava::kMASS);
    b_.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
    b_.AddMaterial(2, 7.0e10f, 0.33f, 2700.0f);
    b_.AddRealConstants(1, {0.02f}, 3);
    b_.AddRealConstants(2, {0.001f}, 4);
    b_.AddRealConstants(3, {4.0f, 5.0f, 3.0f}, 5);
    int32_t e = 0;
    for (int32_t k = 0; k < nz; ++k)
      for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i)
          b_.AddElement(++e, 1,
                        {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                         node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)},
                        {1, 0, 0, 0});
    // 20-node bricks over the cells of the bottom row, mid-edge nodes 9 and
    // 11 borrowed from the grid above (a curved element), the rest absent.
    for (int32_t i = 0; i + 1 < nx; i += 2) {
      std::vector<int32_t> nodes = {node(i, 0, 0), node(i + 1, 0, 0), node(i + 1, 1, 0), node(i, 1, 0),
                                    node(i, 0, 1), node(i + 1, 0, 1), node(i + 1, 1, 1), node(i, 1, 1)};
      nodes.resize(20, 0);
      nodes[8] = node(i, 0, 2);
      b_.AddElement(++e, 2, nodes, {2, 0, 0, 0});
    }
    for (int32_t i = 0; i < nx; ++i)
      b_.AddElement(++e, 3, {node(i, 0, nz), node(i + 1, 0, nz), node(i + 1, 1, nz), node(i, 1, nz)}, {2, 1, 0, 0});
    for (int32_t j = 0; j < ny; ++j) b_.AddElement(++e, 4, {node(0, j, 0), node(0, j + 1, nz)}, {1, 2, 0, 0});
    for (int32_t i = 0; i <= nx; i += 3) b_.AddElement(++e, 5, {node(i, ny, nz)}, {1, 3, 0, 0});
    SetInertiaVector(1, tava::kLinearAcceleration, 0.4f, -0.3f, -9.81f);
    SetInertiaVector(1, tava::kAngularVelocity, 0.2f, -0.1f, 2.5f);
  }

  std::vector<double> LoadVector() const {
    return {tava::gWork.LoadVector.data(), tava::gWork.LoadVector.data() + tava::gWork.LoadVector.size()};
  }

  struct MassSums {
    double Mass = 0.0, Moments[4] = {};
    bool operator==(const MassSums& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
  };
  MassSums Sums() const {
    MassSums s;
    s.Mass = tava::gTotals.MassSum;
    std::memcpy(s.Moments, tava::gTotals.FirstMomentSums, sizeof s.Moments);
    return s;
  }
};

TEST_F(InertiaBatchTest, FormedAheadGivesTheBitsOfElementByElement) {
  BuildModel();
  Open("batch");
  int32_t lc = 1, code = 11, order = 0;
  tava::ComputeNodalBodyAccelerations(lc, code);

  // Element by element, and the mass properties formed afresh.
  tava::SetWorkerThreadLimit(1);
  for (int32_t e = 1; e <= tava::gModel.HighestElement; ++e) tava::AddElementInertiaLoads(order, e);
  const std::vector<double> expected = LoadVector();
  tava::gTotals = tava::LoadTotals{};
  tava::ComputeMassProperties(order, lc);
  const MassSums expectedSums = Sums();
  ASSERT_GT(expectedSums.Mass, 7850.0 * 20 * 16 * 10 * 0.9);

  for (int32_t threads : {1, 8}) {
    SCOPED_TRACE(threads);
    tava::SetWorkerThreadLimit(threads);
    tava::gWork.LoadVector.Fill(0.0);
    tava::gTotals = tava::LoadTotals{};
    tava::HoldElementMasses();
    tava::AddElementRangeInertiaLoads(order, 1, tava::gModel.HighestElement);
    const std::vector<double> got = LoadVector();
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)), 0);
    tava::ComputeMassProperties(order, lc);
    EXPECT_TRUE(Sums() == expectedSums);
    // Without kept masses (released by the mass properties) alike.
    tava::gTotals = tava::LoadTotals{};
    tava::ComputeMassProperties(order, lc);
    EXPECT_TRUE(Sums() == expectedSums);
  }
}

}  // namespace
