// Quadrature rules of the load integration: Gauss-Legendre rules on [-1, 1]
// and the symmetric triangle rules of Dunavant (1985). Every value is the
// published one rounded to single precision and widened to double. Loads
// layer; pure functions of their request, calling nothing.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "loads/loads.h"

namespace tava {
namespace {

// ------------------------------------------------------------ Gauss-Legendre
// The positive abscissae of each rule from the outside in, their weights,
// and the weight of the centre point of an odd rule (0 for an even one).
struct GaussLegendreRow {
  // Total points of the rule, counting both members of each pair and the centre: 5 means two pairs
  // and a centre.
  int32_t Count;
  // Only the first Count / 2 entries are used, five at most for 10 and 11 points; the rest are
  // zero from the aggregate initialisation.
  float Abscissae[5];
  // Each weight belongs to one point, not to the pair, so it counts twice in the sum. For 3
  // points, 2 x 0.5556 + 0.8889 gives 2, the length of [-1, 1].
  float Weights[5];
  float CentreWeight;
};

// Rows are found by position, not by searching for Count: the n-point rule must stay at index n -
// 2, with no gap from 2 to 11.
constexpr GaussLegendreRow kGaussLegendreRows[] = {
    {2, {0.577350269189625765f}, {1.0f}, 0.0f},
    {3, {0.774596669241483377f}, {0.555555555555555556f}, 0.888888888888888889f},
    {4, {0.861136311594052575f, 0.339981043584856265f}, {0.347854845137453857f, 0.652145154862546143f}, 0.0f},
    {5, {0.906179845938663993f, 0.538469310105683091f}, {0.236926885056189088f, 0.478628670499366468f},
     0.568888888888888889f},
    {6,
     {0.932469514203152028f, 0.661209386466264514f, 0.238619186083196909f},
     {0.171324492379170345f, 0.360761573048138608f, 0.467913934572691047f},
     0.0f},
    {7,
     {0.949107912342758525f, 0.741531185599394440f, 0.405845151377397167f},
     {0.129484966168869693f, 0.279705391489276668f, 0.381830050505118945f},
     0.417959183673469388f},
    {8,
     {0.960289856497536232f, 0.796666477413626740f, 0.525532409916328986f, 0.183434642495649805f},
     {0.101228536290376259f, 0.222381034453374471f, 0.313706645877887287f, 0.362683783378361983f},
     0.0f},
    {9,
     {0.968160239507626090f, 0.836031107326635794f, 0.613371432700590397f, 0.324253423403808929f},
     {0.081274388361574412f, 0.180648160694857404f, 0.260610696402935462f, 0.312347077040002840f},
     0.330239355001259763f},
    {10,
     {0.973906528517171720f, 0.865063366688984511f, 0.679409568299024406f, 0.433395394129247191f,
      0.148874338981631211f},
     {0.0666713443086881376f, 0.149451349150580593f, 0.219086362515982044f, 0.269266719309996355f,
      0.295524224714752870f},
     0.0f},
    {11,
     {0.978228658146056993f, 0.887062599768095299f, 0.730152005574049324f, 0.519096129206811816f,
      0.269543155952344972f},
     {0.0556685671161736665f, 0.125580369464904625f, 0.186290210927734251f, 0.233193764591990480f,
      0.262804544510246662f},
     0.272925086777900631f},
};

// Counts up to this one list the points in symmetric pairs from the outside
// in (negative member first, the centre last); larger counts ascend.
constexpr int32_t kLastPairedCount = 7;

// ------------------------------------------------------------ triangle rules
// One orbit of a symmetric rule: its weight and area coordinates as
// published; points 1 (centroid), 3 (a, b, b) or 6 (three distinct values).
struct TriangleOrbit {
  // Selects how GetTriangleRule expands the orbit; a value other than 1 or 3 is handled as six
  // points.
  int32_t Points;
  // Weight of each single point of the orbit. Over a whole rule the weights add up to 1, not to
  // the reference triangle's area of one half, so the area factor must come from the user of the
  // rule.
  float Weight;
  // The three coordinates add up to 1 within rounding. In a 3-point orbit the single value must be
  // L1, because the expansion reads only L1 and L2 and takes L3 as equal to L2.
  float L1, L2, L3;
};

struct TriangleRule {
  // Matched exactly by the selection, and also decides the point order of the 6-point orbits.
  int32_t Degree;
  int32_t OrbitCount;
  // Points to one of the static tables below, which the rule does not own.
  const TriangleOrbit* Orbits;
};

constexpr float kThird = 0.333333333333333f;

constexpr TriangleOrbit kDegree1[] = {{1, 1.0f, kThird, kThird, kThird}};
constexpr TriangleOrbit kDegree2[] = {{3, 0.333333333333333f, 0.666666666666667f, 0.166666666666667f, 0.166666666666667f}};
// The centroid weight is negative, yet the total is still 1: -0.5625 + 3 x 0.520833. Partial sums
// can therefore have the opposite sign to the final integral.
constexpr TriangleOrbit kDegree3[] = {
    {1, -0.562500000000000f, kThird, kThird, kThird},
    {3, 0.520833333333333f, 0.600000000000000f, 0.200000000000000f, 0.200000000000000f},
};
constexpr TriangleOrbit kDegree4[] = {
    {3, 0.223381589678011f, 0.108103018168070f, 0.445948490915965f, 0.445948490915965f},
    {3, 0.109951743655322f, 0.816847572980459f, 0.091576213509771f, 0.091576213509771f},
};
// Twelve points: two orbits of 3 and one of 6. There is no degree 5 table, so a request for 5 does
// not land here but on the last rule.
constexpr TriangleOrbit kDegree6[] = {
    {3, 0.116786275726379f, 0.501426509658179f, 0.249286745170910f, 0.249286745170910f},
    {3, 0.050844906370207f, 0.873821971016996f, 0.063089014491502f, 0.063089014491502f},
    {6, 0.082851075618374f, 0.053145049844817f, 0.310352451033784f, 0.636502499121399f},
};
constexpr TriangleOrbit kDegree8[] = {
    {1, 0.144315607677787f, kThird, kThird, kThird},
    {3, 0.095091634267285f, 0.081414823414554f, 0.459292588292723f, 0.459292588292723f},
    {3, 0.103217370534718f, 0.658861384496480f, 0.170569307751760f, 0.170569307751760f},
    {3, 0.032458497623198f, 0.898905543365938f, 0.050547228317031f, 0.050547228317031f},
    {6, 0.027230314174435f, 0.008394777409958f, 0.263112829634638f, 0.728492392955404f},
};
constexpr TriangleOrbit kDegree10[] = {
    {1, 0.090817990382754f, kThird, kThird, kThird},
    {3, 0.036725957756467f, 0.028844733232685f, 0.485577633383657f, 0.485577633383657f},
    {3, 0.045321059435528f, 0.781036849029926f, 0.109481575485037f, 0.109481575485037f},
    {6, 0.072757916845420f, 0.141707219414880f, 0.307939838764121f, 0.550352941820999f},
    {6, 0.028327242531057f, 0.025003534762686f, 0.246672560639903f, 0.728323904597411f},
    {6, 0.009421666963733f, 0.009540815400299f, 0.066803251012200f, 0.923655933587500f},
};
constexpr TriangleOrbit kDegree12[] = {
    {3, 0.025731066440455f, 0.023565220452390f, 0.488217389773805f, 0.488217389773805f},
    {3, 0.043692544538038f, 0.120551215411079f, 0.439724392294460f, 0.439724392294460f},
    {3, 0.062858224217885f, 0.457579229975768f, 0.271210385012116f, 0.271210385012116f},
    {3, 0.034796112930709f, 0.744847708916828f, 0.127576145541586f, 0.127576145541586f},
    {3, 0.006166261051559f, 0.957365299093579f, 0.021317350453210f, 0.021317350453210f},
    {6, 0.040371557766381f, 0.115343494534698f, 0.275713269685514f, 0.608943235779788f},
    {6, 0.022356773202303f, 0.022838332222257f, 0.281325580989940f, 0.695836086787803f},
    {6, 0.017316231108659f, 0.025734050548330f, 0.116251915907597f, 0.858014033544073f},
};
constexpr TriangleOrbit kDegree14[] = {
    {3, 0.021883581369429f, 0.022072179275643f, 0.488963910362179f, 0.488963910362179f},
    {3, 0.032788353544125f, 0.164710561319092f, 0.417644719340454f, 0.417644719340454f},
    {3, 0.051774104507292f, 0.453044943382323f, 0.273477528308839f, 0.273477528308839f},
    {3, 0.042162588736993f, 0.645588935174913f, 0.177205532412543f, 0.177205532412543f},
    {3, 0.014433699669777f, 0.876400233818255f, 0.061799883090873f, 0.061799883090873f},
    {3, 0.004923403602400f, 0.961218077502598f, 0.019390961248701f, 0.019390961248701f},
    {6, 0.024665753212564f, 0.057124757403648f, 0.172266687821356f, 0.770608554774996f},
    {6, 0.038571510787061f, 0.092916249356972f, 0.336861459796345f, 0.570222290846683f},
    {6, 0.014436308113534f, 0.014646950055654f, 0.298372882136258f, 0.686980167808088f},
    {6, 0.005010228838501f, 0.001268330932872f, 0.118974497696957f, 0.879757171370171f},
};
// Gives 52 points. One orbit has a first coordinate of -0.0043, so its points lie slightly outside
// the triangle; functions evaluated there must accept small negative area coordinates.
constexpr TriangleOrbit kDegree16[] = {
    {1, 0.046875697427642f, kThird, kThird, kThird},
    {3, 0.006405878578585f, 0.005238916103123f, 0.497380541948438f, 0.497380541948438f},
    {3, 0.041710296739387f, 0.173061122901295f, 0.413469438549352f, 0.413469438549352f},
    {3, 0.026891484250064f, 0.059082801866017f, 0.470458599066991f, 0.470458599066991f},
    {3, 0.042132522761650f, 0.518892500060958f, 0.240553749969521f, 0.240553749969521f},
    {3, 0.030000266842773f, 0.704068411554854f, 0.147965794222573f, 0.147965794222573f},
    {3, 0.014200098925024f, 0.849069624685052f, 0.075465187657474f, 0.075465187657474f},
    {3, 0.003582462351273f, 0.966807194753950f, 0.016596402623025f, 0.016596402623025f},
    {6, 0.032773147460627f, 0.103575692245252f, 0.296555596579887f, 0.599868711174861f},
    {6, 0.015298306248441f, 0.020083411655416f, 0.337723063403079f, 0.642193524941505f},
    {6, 0.002386244192839f, -0.004341002614139f, 0.204748281642812f, 0.799592720971327f},
    {6, 0.019084792755899f, 0.041941786468010f, 0.189358492130623f, 0.768699721401368f},
    {6, 0.006850054546542f, 0.014317320230681f, 0.085283615682657f, 0.900399064086661f},
};
// The largest rule, 1 + 9 x 3 + 7 x 6 = 70 points. It has one orbit of negative weight, and its
// last orbit lies outside the triangle, with coordinates of about -0.035 and 1.014.
constexpr TriangleOrbit kDegree18[] = {
    {1, 0.030809939937647f, kThird, kThird, kThird},
    {3, 0.009072436679404f, 0.013310382738157f, 0.493344808630921f, 0.493344808630921f},
    {3, 0.018761316939594f, 0.061578811516086f, 0.469210594241957f, 0.469210594241957f},
    {3, 0.019441097985477f, 0.127437208225989f, 0.436281395887006f, 0.436281395887006f},
    {3, 0.027753948610810f, 0.210307658653168f, 0.394846170673416f, 0.394846170673416f},
    {3, 0.032256225351457f, 0.500410862393686f, 0.249794568803157f, 0.249794568803157f},
    {3, 0.025074032616922f, 0.677135612512315f, 0.161432193743843f, 0.161432193743843f},
    {3, 0.015271927971832f, 0.846803545029257f, 0.076598227485371f, 0.076598227485371f},
    {3, 0.006793922022963f, 0.951495121293100f, 0.024252439353450f, 0.024252439353450f},
    {3, -0.002223098729920f, 0.913707265566071f, 0.043146367216965f, 0.043146367216965f},
    {6, 0.006331914076406f, 0.008430536202420f, 0.358911494940944f, 0.632657968856636f},
    {6, 0.027257538049138f, 0.131186551737188f, 0.294402476751957f, 0.574410971510855f},
    {6, 0.017676785649465f, 0.050203151565675f, 0.325017801641814f, 0.624779046792512f},
    {6, 0.018379484638070f, 0.066329263810916f, 0.184737559666046f, 0.748933176523037f},
    {6, 0.008104732808192f, 0.011996194566236f, 0.218796800013321f, 0.769207005420443f},
    {6, 0.007634129070725f, 0.014858100590125f, 0.101179597136408f, 0.883962302273467f},
    {6, 0.000046187660794f, -0.035222015287949f, 0.020874755282586f, 1.014347260005363f},
};

// The orbit count is deduced from the array itself, so adding or removing an orbit in a table
// cannot leave a stale count behind.
template <size_t N>
constexpr TriangleRule Rule(int32_t degree, const TriangleOrbit (&orbits)[N]) {
  return {degree, static_cast<int32_t>(N), orbits};
}

// Position matters at both ends: the first entry must be the one-point rule and the last the
// fallback for degrees without a table. Between them the order is free, since the search compares
// degrees.
constexpr TriangleRule kTriangleRules[] = {
    Rule(1, kDegree1),   Rule(2, kDegree2),   Rule(3, kDegree3),   Rule(4, kDegree4),
    Rule(6, kDegree6),   Rule(8, kDegree8),   Rule(10, kDegree10), Rule(12, kDegree12),
    Rule(14, kDegree14), Rule(16, kDegree16), Rule(18, kDegree18),
};

// The rule of the asked degree: 1 or less the one-point rule, 2, 3, 4 and the
// even degrees 6 to 16 their own rule, every other degree the rule of 18.
const TriangleRule& SelectTriangleRule(int32_t degree) {
  if (degree <= 1) return kTriangleRules[0];
  for (const TriangleRule& rule : kTriangleRules)
    if (rule.Degree == degree) return rule;
  // Degrees 5, 7 and 20 all end here and yield 70 points, so a request for a low odd degree needs
  // as much room as one for degree 18.
  return kTriangleRules[std::size(kTriangleRules) - 1];
}

// Appends one point of weight w at (xi, eta) as entry count + 1.
void AddPoint(int32_t& count, double w, double xi, double eta, double* weights, double* xis, double* etas) {
  weights[count] = w;
  xis[count] = xi;
  etas[count] = eta;
  // Advancing after the three writes packs the orbits without gaps and leaves count equal to the
  // number of points stored.
  ++count;
}

}  // namespace

// Fills both arrays from index 0, expanding the stored positive half of the rule by symmetry. The
// two arrays share one order, so weight k always belongs to abscissa k, but that order changes
// above 7 points.
void GetGaussLegendreRule(const int32_t& count, double* weights, double* abscissae) {
  // Requests above 11 get the 11-point rule. The count is not written back, so a request for 15
  // sets only the first 11 entries of each array.
  const int32_t n = std::min(count, 11);
  // One point at the middle carries the whole interval length of 2. Zero and negative counts also
  // take this branch, which keeps n - 2 below from becoming a negative index.
  if (n <= 1) {
    weights[0] = 2.0;
    abscissae[0] = 0.0;
    return;
  }
  // For example, n = 5 reads index 3, the fourth row.
  const GaussLegendreRow& row = kGaussLegendreRows[n - 2];
  const int32_t pairs = n / 2;
  const bool odd = n % 2 == 1;
  if (n <= kLastPairedCount) {
    for (int32_t k = 0; k < pairs; ++k) {
      // Pair k fills slots 2k and 2k + 1. Five points come out as -0.906, 0.906, -0.538, 0.538, 0.
      abscissae[2 * k] = -static_cast<double>(row.Abscissae[k]);
      abscissae[2 * k + 1] = static_cast<double>(row.Abscissae[k]);
      weights[2 * k] = weights[2 * k + 1] = static_cast<double>(row.Weights[k]);
    }
    if (odd) {
      // The pairs fill slots 0 to n - 2 of an odd rule, so the centre takes the last one.
      abscissae[n - 1] = 0.0;
      weights[n - 1] = static_cast<double>(row.CentreWeight);
    }
    return;
  }
  // Ascending: the negative points from the most negative, the centre, then
  // the positive points mirrored.
  for (int32_t k = 0; k < pairs; ++k) {
    // Each pass fills one slot from either end. With n = 8, k = 0 sets slots 0 and 7 to -0.960 and
    // 0.960, and k = 3 sets slots 3 and 4 to -0.183 and 0.183.
    abscissae[k] = -static_cast<double>(row.Abscissae[k]);
    weights[k] = static_cast<double>(row.Weights[k]);
    abscissae[n - 1 - k] = static_cast<double>(row.Abscissae[k]);
    weights[n - 1 - k] = static_cast<double>(row.Weights[k]);
  }
  if (odd) {
    // The slot the two ends leave open: index 4 for 9 points, index 5 for 11.
    abscissae[pairs] = 0.0;
    weights[pairs] = static_cast<double>(row.CentreWeight);
  }
}

// Chooses a rule by degree and expands its orbits in table order into single points. xi and eta
// are the first two area coordinates; the third is 1 - xi - eta. The arrays must have room for the
// selected rule, up to 70 entries, and pointCount tells how many were set.
void GetTriangleRule(const int32_t& degree, int32_t& pointCount, double* weights, double* xi, double* eta) {
  const TriangleRule& rule = SelectTriangleRule(degree);
  int32_t count = 0;
  for (int32_t o = 0; o < rule.OrbitCount; ++o) {
    const TriangleOrbit& orbit = rule.Orbits[o];
    const double w = orbit.Weight;
    if (orbit.Points == 1) {
      AddPoint(count, w, orbit.L1, orbit.L2, weights, xi, eta);
    } else if (orbit.Points == 3) {
      // (a, b, b): a is the coordinate that occurs once.
      const double a = orbit.L1, b = orbit.L2;
      // The third area coordinate is implied. For the first orbit of degree 4 the points are
      // (0.108, 0.446), (0.446, 0.108) and (0.446, 0.446), and in the last one the single value
      // 0.108 is the third coordinate.
      AddPoint(count, w, a, b, weights, xi, eta);
      AddPoint(count, w, b, a, weights, xi, eta);
      AddPoint(count, w, b, b, weights, xi, eta);
    } else {
      float v[3] = {orbit.L1, orbit.L2, orbit.L3};
      // Sorting makes a the smallest and c the largest, so the point order below does not depend
      // on how a table row lists its coordinates.
      std::sort(std::begin(v), std::end(v));
      const double a = v[0], b = v[1], c = v[2];
      // Both lists hold the same six ordered pairs of a, b and c, so the integral is the same
      // apart from rounding. Only the numbering of the points differs: degrees 6 and 8 use the
      // first order, degrees 10 and up the ascending one.
      if (rule.Degree <= 8) {
        const double pts[6][2] = {{a, b}, {c, a}, {c, b}, {b, a}, {a, c}, {b, c}};
        for (const auto& p : pts) AddPoint(count, w, p[0], p[1], weights, xi, eta);
      } else {
        const double pts[6][2] = {{a, b}, {a, c}, {b, a}, {b, c}, {c, a}, {c, b}};
        for (const auto& p : pts) AddPoint(count, w, p[0], p[1], weights, xi, eta);
      }
    }
  }
  // Set once all orbits are expanded; degree 4, with two orbits of 3, reports 6.
  pointCount = count;
}

}  // namespace tava
