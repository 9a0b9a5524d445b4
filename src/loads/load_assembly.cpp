// Element load assembly: adds a kernel's ElementLoad columns, an element mass
// matrix times the nodal body accelerations, or lumped masses times them,
// into the LoadVector of the current load case. Loads layer; reads the
// current element, the numbering and the load description of the run state,
// and calls the reference-system rotation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "loads/loads.h"
#include "run/run_state.h"

namespace tava {
namespace {

constexpr int32_t kMaxElementNodes = 21;

// Global node of local node k of the current element (0 when absent).
int32_t CurrentGlobalNode(int32_t k) {
  if (k < 1 || k > kMaxElementNodes) return 0;
  return gElement.CurrentNodes[k];
}

// Adds value to degree of freedom j of global node N: in node-by-DOF order
// when the builder's vector is node-ordered, else at N's equation for j when
// that equation is free. A node outside the model adds nothing.
void AddNodalComponent(int32_t node, int32_t j, double value) {
  Array1<double>& loads = gWork.LoadVector;
  if (node < 1 || node > gModel.HighestNode) return;
  if (gLoad.AssemblyPOrder <= 0) {
    const int64_t at = static_cast<int64_t>(gModel.DofPerNode) * (node - 1) + j;
    if (at <= loads.size()) loads(at) += value;
    return;
  }
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  if (node > numbers.columns()) return;
  const int32_t q = numbers(j, node);
  if (q > 0 && q <= gStart.RestrainedIdBase && q <= loads.size()) loads(q) += value;
}

// Adds values[j - 1] to degree of freedom j = 1 .. dof of global node N, as
// AddNodalComponent does one at a time.
void AddNodalComponents(int32_t node, const double* values, int32_t dof) {
  Array1<double>& loads = gWork.LoadVector;
  if (node < 1 || node > gModel.HighestNode) return;
  if (gLoad.AssemblyPOrder <= 0) {
    const int64_t base = static_cast<int64_t>(gModel.DofPerNode) * (node - 1);
    const int64_t last = std::min<int64_t>(dof, loads.size() - base);
    double* at = loads.data() + base;
    for (int32_t j = 0; j < last; ++j) at[j] += values[j];
    return;
  }
  for (int32_t j = 1; j <= dof; ++j) AddNodalComponent(node, j, values[j - 1]);
}

// The pressure part of an asymmetric pass, where its arrays were created.
void AddAsymmetricPressure(int32_t node, int32_t j, double value) {
  Array1<double>& loads = gLoad.AsymmetricPressureLoads;
  Array1<int32_t>& sets = gLoad.AsymmetricPressureSets;
  if (gLoad.AsymmetricAssembly == 0 || loads.empty() || sets.empty()) return;
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  if (node > numbers.columns()) return;
  const int32_t q = std::abs(numbers(j, node));
  if (q <= 0 || q > gStart.RestrainedIdBase || q > loads.size() || q > sets.size()) return;
  sets(q) = gLoad.AsymmetricSet;
  loads(q) += value;
}

double Acceleration(int32_t i, int32_t node) {
  const Array2<double>& a = gLoad.NodalBodyAccelerations;
  if (node < 1 || node > a.columns() || i > a.rows()) return 0.0;
  return a(i, node);
}

int32_t DofRows() { return std::clamp(gModel.DofPerNode, 0, 6); }

// Adds M a of the current element's nodes 1 .. count to the load vector:
// the first C acceleration components, M packed (upper triangle by rows).
// The row sweep of the packed triangle adds to w(t) the terms M(t, l) a(l)
// of l = 1 .. count in this order (a node absent adds nothing), so w is
// formed as these sums over the full symmetric matrix, all t at once; the
// degrees of freedom beyond C take zero. N: the node count when known
// beforehand (eight-node bricks), else 0.
typedef double Double2 __attribute__((vector_size(16)));

template <int32_t C, int32_t N>
int32_t FormMassTimesAccelerations(int32_t n, const double* massMatrix, InertiaAddition* out) {
  constexpr int32_t kSize = N > 0 ? N : kMaxElementNodes + 1;  // an even size
  const int32_t count = N > 0 ? N : n;
  const int32_t pairs = (count + 1) / 2;
  int32_t nodes[kSize];
  double a[kSize][C + 1];
  for (int32_t k = 0; k < count; ++k) {
    nodes[k] = gElement.CurrentNodes[k + 1];
    for (int32_t i = 0; i < C; ++i) a[k][i] = nodes[k] > 0 ? Acceleration(i + 1, nodes[k]) : 0.0;
  }
  // Row l of the full matrix as pairs of entries, a zero after the last.
  Double2 full[kSize][kSize / 2];
  const double* m = massMatrix;
  for (int32_t k = 0; k < count; ++k)
    for (int32_t l = k; l < count; ++l) {
      const double mkl = *m++;
      full[k][l / 2][l % 2] = mkl;
      full[l][k / 2][k % 2] = mkl;
    }
  if (count % 2 != 0)
    for (int32_t l = 0; l < count; ++l) full[l][count / 2][1] = 0.0;
  Double2 w[C + 1][kSize / 2];
  for (int32_t i = 0; i < C; ++i)
    for (int32_t p = 0; p < pairs; ++p) w[i][p] = Double2{0.0, 0.0};
  for (int32_t l = 0; l < count; ++l) {
    if (nodes[l] <= 0) continue;
    for (int32_t i = 0; i < C; ++i) {
      const Double2 ai = {a[l][i], a[l][i]};
      for (int32_t p = 0; p < pairs; ++p) w[i][p] += full[l][p] * ai;
    }
  }
  const int32_t dof = DofRows();
  int32_t made = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (nodes[k] <= 0) continue;
    InertiaAddition& to = out[made++];
    to.Node = nodes[k];
    to.Count = dof;
    for (int32_t i = 0; i < 3; ++i) to.Values[i] = i < C ? w[i][k / 2][k % 2] : 0.0;
  }
  return made;
}

}  // namespace

void AssembleElementLoad(int32_t& n) {
  const int32_t columns = std::clamp(n, 0, 9);
  if (gModel.ReferenceSystemNumber != 0) {
    for (int32_t p = 1; p <= columns; ++p) RotateToReferenceSystem(gLoad.ElementLoad.Column(p));
  }
  const int32_t dof = DofRows();
  // A node-ordered vector without the asymmetric part: each column straight
  // into its node's run of degrees of freedom, in the same order.
  Array1<double>& loads = gWork.LoadVector;
  if (gLoad.AssemblyPOrder <= 0 && gLoad.AsymmetricAssembly == 0) {
    for (int32_t p = 1; p <= columns; ++p) {
      const int32_t node = CurrentGlobalNode(gLoad.FaceNodeList[p]);
      if (node < 1 || node > gModel.HighestNode) continue;
      const int64_t at = static_cast<int64_t>(gModel.DofPerNode) * (node - 1);
      const double* column = gLoad.ElementLoad.Column(p);
      if (at + dof <= loads.size()) {
        double* to = loads.data() + at;
        for (int32_t j = 0; j < dof; ++j) to[j] += column[j];
      } else {
        for (int32_t j = 1; j <= dof; ++j) AddNodalComponent(node, j, column[j - 1]);
      }
    }
    return;
  }
  for (int32_t p = 1; p <= columns; ++p) {
    const int32_t node = CurrentGlobalNode(gLoad.FaceNodeList[p]);
    if (node == 0) continue;
    for (int32_t j = 1; j <= dof; ++j) {
      const double value = gLoad.ElementLoad(j, p);
      AddNodalComponent(node, j, value);
      AddAsymmetricPressure(node, j, value);
    }
  }
}

int32_t FormInertiaAdditions(int32_t components, int32_t n, const double* massMatrix, InertiaAddition* out) {
  const int32_t count = std::clamp(n, 0, kMaxElementNodes);
  const int32_t used = std::clamp(components, 0, 3);
  if (count == 8 && used == 3) return FormMassTimesAccelerations<3, 8>(count, massMatrix, out);
  switch (used) {
    case 1:
      return FormMassTimesAccelerations<1, 0>(count, massMatrix, out);
    case 2:
      return FormMassTimesAccelerations<2, 0>(count, massMatrix, out);
    case 3:
      return FormMassTimesAccelerations<3, 0>(count, massMatrix, out);
    default:
      return FormMassTimesAccelerations<0, 0>(count, massMatrix, out);
  }
}

int32_t FormLumpedInertiaAdditions(int32_t components, int32_t n, const double* masses, InertiaAddition* out) {
  const int32_t count = std::clamp(n, 0, kMaxElementNodes);
  const int32_t dof = DofRows();
  const int32_t used = std::min({std::max(components, 0), dof, 3});
  int32_t made = 0;
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t node = CurrentGlobalNode(k);
    if (node <= 0 || used == 0) continue;
    InertiaAddition& a = out[made++];
    a.Node = node;
    a.Count = used;
    for (int32_t i = 1; i <= 3; ++i)
      a.Values[i - 1] = i <= used ? masses[(k - 1) * components + i - 1] * Acceleration(i, node) : 0.0;
  }
  return made;
}

void AddInertiaAdditionsOfNodes(const InertiaAddition* additions, int32_t count, int32_t firstNode,
                                int32_t lastNode) {
  if (gLoad.AssemblyPOrder <= 0) {
    // A node-ordered vector: AddNodalComponents inline.
    Array1<double>& loads = gWork.LoadVector;
    const int64_t size = loads.size(), dofPerNode = gModel.DofPerNode;
    const int32_t low = std::max(firstNode, 1), high = std::min(lastNode, gModel.HighestNode);
    double* to = loads.data();
    for (int32_t k = 0; k < count; ++k) {
      const InertiaAddition& a = additions[k];
      if (a.Node < low || a.Node > high) continue;
      const int64_t base = dofPerNode * (a.Node - 1);
      const int64_t last = std::min<int64_t>(std::clamp(a.Count, 0, 6), size - base);
      for (int64_t j = 0; j < last; ++j) to[base + j] += j < 3 ? a.Values[j] : 0.0;
    }
    return;
  }
  for (int32_t k = 0; k < count; ++k) {
    const InertiaAddition& a = additions[k];
    if (a.Node < firstNode || a.Node > lastNode) continue;
    const double values[6] = {a.Values[0], a.Values[1], a.Values[2], 0.0, 0.0, 0.0};
    AddNodalComponents(a.Node, values, std::clamp(a.Count, 0, 6));
  }
}

void AddInertiaAdditions(const InertiaAddition* additions, int32_t count) {
  AddInertiaAdditionsOfNodes(additions, count, 1, gModel.HighestNode);
}

void AddTwoNodeColumnsOfNodes(const int32_t (&nodes)[2], const double* columns, int32_t firstNode, int32_t lastNode) {
  Array1<double>& loads = gWork.LoadVector;
  const int32_t dof = DofRows();
  for (int32_t p = 0; p < 2; ++p) {
    const int32_t node = nodes[p];
    if (node < 1 || node > gModel.HighestNode || node < firstNode || node > lastNode) continue;
    const int64_t at = static_cast<int64_t>(gModel.DofPerNode) * (node - 1);
    const double* column = columns + 6 * p;
    if (at + dof <= loads.size()) {
      double* to = loads.data() + at;
      for (int32_t j = 0; j < dof; ++j) to[j] += column[j];
    } else {
      for (int32_t j = 1; j <= dof; ++j) AddNodalComponent(node, j, column[j - 1]);
    }
  }
}

void AssembleInertiaLoad(int32_t& components, int32_t& n, const double* massMatrix) {
  InertiaAddition additions[kMaxElementNodes];
  AddInertiaAdditions(additions, FormInertiaAdditions(components, n, massMatrix, additions));
}

void AssembleLumpedInertiaLoad(int32_t& components, int32_t& n, const double* masses) {
  const int32_t count = std::clamp(n, 0, kMaxElementNodes);
  const int32_t dof = DofRows();
  int32_t t = 0;
  for (int32_t k = 1; k <= count; ++k) {
    for (int32_t i = 1; i <= components; ++i, ++t) {
      const int32_t node = CurrentGlobalNode(k);
      if (node > 0 && i <= dof && i <= 3) AddNodalComponent(node, i, masses[t] * Acceleration(i, node));
    }
  }
}

}  // namespace tava
