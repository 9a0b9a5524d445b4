// Mass properties of the model: every element's mass from the mass kernels
// (or length x section for line elements), summed with its first moments
// (ComputeMassProperties, AccumulateMassProperties), and the total mass and
// centre of gravity stored in .MAS with a note in the report
// (FinishMassProperties). Loads-and-mass layer; reads the current element,
// writes the run options and the report.
#include <algorithm>
#include <bit>
#include <cmath>

#include "loads/inertia_batch.h"
#include "loads/loads.h"
#include "loads/mass_kernel_support.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_options.h"

namespace tava {
namespace {

using mass::GroupWord;
using mass::NodeCoordinate;

constexpr float kPi = 3.1415927f;

// The line elements count at the mean of their two end nodes.
bool IsLineElement(int32_t kind) {
  return kind == kTRUSS2D || kind == kTRUSS3D || kind == kBEAM2D || kind == kBEAM3D || kind == kPIPE ||
         kind == kELBOW;
}

// Distance of local nodes 1 and 2, in single precision.
float EndNodeDistance() {
  float squares = 0.0f;
  for (int32_t b = 1; b <= 3; ++b) {
    const float d = NodeCoordinate(b, 2) - NodeCoordinate(b, 1);
    squares += d * d;
  }
  return std::sqrt(squares);
}

// Wall area of a pipe section: outer diameter RC(1), wall thickness RC(2).
float PipeSectionArea() {
  const float D = gElement.CurrentRealConstants[1], w = gElement.CurrentRealConstants[2];
  const float inner = D - 2.0f * w;
  return kPi * 0.25f * (D * D - inner * inner);
}

// The mass of a line or point element, or false for the other kinds.
bool LineOrPointMass(float rho, double& mass) {
  const CurrentElementBlock& c = gElement;
  const float* rc = c.CurrentRealConstants;
  switch (c.CurrentKind) {
    case kTRUSS2D:
    case kBEAM2D:
    case kBEAM3D:
    case kTRUSS3D: {
      const int32_t sectionOption = GroupWord(c.CurrentGroupWords, 6);
      const bool massless = c.CurrentKind == kBEAM3D && (sectionOption == -1 || sectionOption == -2);
      mass = massless ? 0.0f : EndNodeDistance() * rc[1] * rho;
      return true;
    }
    case kPIPE:
      mass = EndNodeDistance() * PipeSectionArea() * rho;
      return true;
    case kELBOW: {
      // The arc of radius RC(4) through the two end nodes.
      const float half = EndNodeDistance() / 2.0f, R = rc[4];
      const float angle = R != 0.0f && R >= half ? 2.0f * std::asin(half / R) : 0.0f;
      mass = std::fabs(angle) * PipeSectionArea() * R * rho;
      return true;
    }
    case kMASS:
      mass = std::max({rc[1], rc[2], rc[3]});
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

void SetElementMassPoint() {
  double point[3];
  FormElementMassPoint(point);
  for (int32_t b = 0; b < 3; ++b) gTotals.ElementMassPoint[b + 1] = point[b];
}

void AddElementToMassSums() {
  const double m = gTotals.ElementMass;
  gTotals.MassSum += m;
  for (int32_t b = 1; b <= 3; ++b) gTotals.FirstMomentSums[b] += m * gTotals.ElementMassPoint[b];
}

}  // namespace

// The mean of the element's distinct nodes; a line element's two ends.
void FormElementMassPoint(double* point) {
  const CurrentElementBlock& c = gElement;
  const int32_t last = IsLineElement(c.CurrentKind) ? std::min(c.CurrentNodeCount, 2) : c.CurrentNodeCount;
  double sum[3] = {};
  int32_t count = 0;
  for (int32_t k = 1; k <= last; ++k) {
    const int32_t node = c.CurrentNodes[k];
    if (node == 0 || std::find(c.CurrentNodes + 1, c.CurrentNodes + k, node) != c.CurrentNodes + k) continue;
    for (int32_t b = 0; b < 3; ++b) sum[b] += c.CurrentCoordinates[b + 1][k];
    ++count;
  }
  for (int32_t b = 0; b < 3; ++b) point[b] = count > 0 ? sum[b] / count : 0.0;
}

bool FormElementMassProperties(int32_t e) {
  CurrentElementBlock& c = gElement;
  if (FetchElement(e, kFetchWithCoordinates) == 1) return false;
  // SHELL6L elements are loaded by inertia but not counted here.
  if (c.CurrentKind == kSHELL6L) return false;
  double mass = 0.0;
  if (LineOrPointMass(GetMaterialDensity(c.CurrentMaterial), mass)) {
    gTotals.ElementMass = mass;
    SetElementMassPoint();
    return true;
  }
  const mass::ElementMassForm form = mass::FormElementMassMatrix(/*M=*/nullptr, /*inReferenceFrame=*/false);
  const bool counted = form.Nodes > 0;
  if (counted) SetElementMassPoint();
  if (form.Reordered) c.LastFetchedElement = 0;
  return counted;
}

// The masses and points are formed ahead on worker threads; the sums take
// them in element order.
void ComputeMassProperties(int32_t& order, int32_t& firstCase) {
  struct ReleaseOnReturn {
    ~ReleaseOnReturn() { ReleaseElementMasses(); }
  } release;
  if (order > 0) return;  // passes with p-elements have no mass properties
  gElement.LastFetchedElement = 0;
  MassPropertiesBatch batch;
  const int32_t chunk = InertiaBatchElements();
  for (int64_t from = 1; from <= gModel.HighestElement; from += chunk) {
    const int32_t first = static_cast<int32_t>(from);
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(from + chunk - 1, gModel.HighestElement));
    batch.Form(first, last);
    if (const ElementMassRecord* kept = batch.AllKept()) {
      for (int32_t e = first; e <= last; ++e, ++kept) {
        if (kept->State <= 0) continue;
        gTotals.ElementMass = kept->Mass;
        for (int32_t b = 1; b <= 3; ++b) gTotals.ElementMassPoint[b] = kept->Point[b - 1];
        AddElementToMassSums();
      }
      continue;
    }
    for (int32_t e = first; e <= last; ++e) {
      double mass = 0.0, point[3] = {};
      const int32_t state = batch.Take(e, mass, point);
      if (state < 0) {
        if (FormElementMassProperties(e)) AddElementToMassSums();
      } else if (state > 0) {
        gTotals.ElementMass = mass;
        for (int32_t b = 1; b <= 3; ++b) gTotals.ElementMassPoint[b] = point[b - 1];
        AddElementToMassSums();
      }
    }
  }
  FinishMassProperties(firstCase);
}

void AccumulateMassProperties() {
  SetElementMassPoint();
  AddElementToMassSums();
}

void FinishMassProperties(int32_t& firstCase) {
  LoadTotals& t = gTotals;
  if (t.MassSum == 0.0) return;
  for (int32_t b = 1; b <= 3; ++b) t.FirstMomentSums[b] /= t.MassSum;
  WriteMasReal(kTotalMass, static_cast<float>(t.MassSum));
  int32_t centre[3];
  for (int32_t b = 0; b < 3; ++b) centre[b] = std::bit_cast<int32_t>(static_cast<float>(t.FirstMomentSums[b + 1]));
  WriteStoreFields(kStoreMAS, kCentreOfGravity.Record, kCentreOfGravity.First, kCentreOfGravity.Count, centre);
  WriteReportLines(gUnits.ReportUnit,
                   "( / 4X 'Note: In the above table, WEIGHT is computed based on the user' / 10X 'defined "
                   "acceleration for the first Load Case' / / / )");
}

}  // namespace tava
