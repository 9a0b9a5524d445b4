// Helpers of the p-version load tests: one current element at given points,
// its entries numbered level by level as the equation numbering does (a
// node's own equations, then its modes over its free degrees of freedom), a
// load vector in equation order, and exact integrals worked out in
// rationals and monomials by the tests themselves.
#ifndef TAVA_TESTS_PLOADS_PLOADS_FIXTURE_H
#define TAVA_TESTS_PLOADS_PLOADS_FIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "loads/loads.h"
#include "loads/p_version_loads.h"
#include "run/run.h"
#include "run/run_state.h"
#include "support/test_host.h"
#include "support/problem_folder.h"

namespace ploadstest {

using Vec3 = std::array<double, 3>;

// An exact fraction.
struct Rational {
  int64_t n = 0, d = 1;
  Rational(int64_t num = 0, int64_t den = 1) : n(num), d(den) { Reduce(); }
  void Reduce() {
    const int64_t g = std::gcd(n, d);
    if (g != 0) n /= g, d /= g;
    if (d < 0) n = -n, d = -d;
  }
  double Value() const { return static_cast<double>(n) / static_cast<double>(d); }
};
inline Rational operator+(Rational a, Rational b) { return {a.n * b.d + b.n * a.d, a.d * b.d}; }
inline Rational operator*(Rational a, Rational b) { return {a.n * b.n, a.d * b.d}; }
inline bool operator==(Rational a, Rational b) { return a.n == b.n && a.d == b.d; }

// A polynomial in the area coordinates of a triangle (or, with one variable,
// in c on [0, 1]): exponents -> coefficient.
using Exponents = std::array<int, 3>;
struct Poly {
  std::map<Exponents, double> terms;
  static Poly Var(int i) {
    Poly p;
    Exponents e{};
    e[i] = 1;
    p.terms[e] = 1.0;
    return p;
  }
  static Poly Constant(double c) {
    Poly p;
    p.terms[{0, 0, 0}] = c;
    return p;
  }
};
inline Poly operator+(const Poly& a, const Poly& b) {
  Poly r = a;
  for (const auto& [e, c] : b.terms) r.terms[e] += c;
  return r;
}
inline Poly operator*(const Poly& a, const Poly& b) {
  Poly r;
  for (const auto& [ea, ca] : a.terms)
    for (const auto& [eb, cb] : b.terms) r.terms[{ea[0] + eb[0], ea[1] + eb[1], ea[2] + eb[2]}] += ca * cb;
  return r;
}
inline Poly operator*(double s, const Poly& a) { return Poly::Constant(s) * a; }
inline Poly operator-(const Poly& a, const Poly& b) { return a + (-1.0) * b; }

inline double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }
// Integral over a flat triangle of area A: 2A a! b! c! / (a + b + c + 2)!.
inline double IntegrateOverTriangle(const Poly& p, double area) {
  double sum = 0.0;
  for (const auto& [e, c] : p.terms)
    sum += c * 2.0 * area * Factorial(e[0]) * Factorial(e[1]) * Factorial(e[2]) / Factorial(e[0] + e[1] + e[2] + 2);
  return sum;
}

// Fresh run-state blocks, the constant tables of start-up, a problem stem in
// the temp folder (a stop writes its run log beside it).
class PLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tava::gModel = tava::ModelArrays{};
    tava::gStart = tava::StartupState{};
    tava::gElement = tava::CurrentElementBlock{};
    tava::gLoad = tava::LoadDescriptionBlock{};
    tava::gNumbering = tava::NumberingArrays{};
    tava::gWork.LoadVector.Free();
    tava::gWork.RestrainedLoads.Free();
    for (int32_t& c : tava::PressureSurfaceCounts) c = 0;
    tava::InitIntegrationConstants();
    tava::InitFaceNodeTables();
    // One stem per test, the same in a death test's child.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    stem_ = (testsupport::TestTempRoot() /
             (std::string("tava_ploads_") + test->test_suite_name() + "_" + test->name()))
                .string();
    std::snprintf(tava::gUnits.ProblemPath, sizeof tava::gUnits.ProblemPath, "%s", stem_.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
    tava::gStart.RestrainedIdBase = 6000;
  }
  void TearDown() override {
    tava::gWork.LoadVector.Free();
    tava::gWork.RestrainedLoads.Free();
  }

  // Nodes 1 .. n at the points; the current element of `kind` with local
  // node k = global node labels[k - 1] (1 .. n when not given).
  void SetElement(int32_t kind, const std::vector<Vec3>& points, std::vector<int32_t> labels = {}) {
    const int32_t n = static_cast<int32_t>(points.size());
    if (labels.empty())
      for (int32_t k = 1; k <= n; ++k) labels.push_back(k);
    int32_t highest = 0;
    for (const int32_t l : labels) highest = std::max(highest, l);
    tava::ModelArrays& m = tava::gModel;
    m.HighestNode = m.NodeCount = highest;
    m.NodeExists.Allocate(highest);
    m.NodeX.Allocate(highest);
    m.NodeY.Allocate(highest);
    m.NodeZ.Allocate(highest);
    tava::CurrentElementBlock& c = tava::gElement;
    c = tava::CurrentElementBlock{};
    c.CurrentKind = kind;
    c.CurrentNodeCount = n;
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t g = labels[k - 1];
      c.CurrentNodes[k] = g;
      if (g == 0) continue;
      m.NodeExists(g) = 1;
      m.NodeX(g) = points[k - 1][0], m.NodeY(g) = points[k - 1][1], m.NodeZ(g) = points[k - 1][2];
      for (int i = 1; i <= 3; ++i) c.CurrentCoordinates[i][k] = points[k - 1][i - 1];
    }
    const int32_t corners = n >= 8 ? 4 : 3;
    for (int32_t k = 1; k <= corners; ++k) c.CurrentMeanX += points[k - 1][0] / corners, c.CurrentMeanY += points[k - 1][1] / corners;
  }
  void SetGroupWord(int32_t w, int32_t value) { tava::gElement.CurrentGroupWords[w == 9 ? 7 : w - 1] = value; }

  // Entries 1 .. modes.size() numbered level by level: entry i has `dof`
  // equations and modes[i - 1] - 1 further modes over them. The load vector
  // has the equations of every entry.
  void Number(const std::vector<int32_t>& modes, int32_t dof) {
    const int32_t entries = static_cast<int32_t>(modes.size());
    tava::gNumbering.EquationNumbers.Allocate(6, entries);
    tava::gNumbering.EntryPCodes.Allocate(entries);
    int32_t next = 0;
    for (int32_t i = 1; i <= entries; ++i) {
      if (modes[i - 1] == 0) continue;
      for (int32_t j = 1; j <= dof; ++j) tava::gNumbering.EquationNumbers(j, i) = ++next;
      next += dof * (modes[i - 1] - 1);
    }
    SetEquationTotal(next);
  }
  void SetEquationTotal(int32_t total) {
    tava::gWork.LoadVector.Allocate(total);
    tava::gLoad.CaseEquationTotal = total;
  }
  void SetRestrainedCount(int32_t count) { tava::gWork.RestrainedLoads.Allocate(count); }
  int32_t& Eq(int32_t j, int32_t entry) { return tava::gNumbering.EquationNumbers(j, entry); }
  double At(int64_t e) const { return tava::gWork.LoadVector(e); }
  // Mode m of DOF j of an entry whose numbers run over nA free DOFs.
  double Mode(int32_t entry, int32_t j, int32_t m, int32_t nA) {
    return At(tava::gNumbering.EquationNumbers(j, entry) + static_cast<int64_t>(m - 1) * nA);
  }
  double Total() const {
    double s = 0.0;
    for (int64_t e = 1; e <= tava::gWork.LoadVector.size(); ++e) s += tava::gWork.LoadVector(e);
    return s;
  }

  // A host whose boxes print "box: <text>" to stderr (for the stops).
  void InstallHost() {
    host_ = std::make_unique<testsupport::PrintingHost>("p loads");
    testsupport::SetPathStem(host_->Context(), stem_);
    host_->Install();
  }

  std::string stem_;
  std::unique_ptr<testsupport::PrintingHost> host_;
};

}  // namespace ploadstest

#endif  // TAVA_TESTS_PLOADS_PLOADS_FIXTURE_H
