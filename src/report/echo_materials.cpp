// The material echo: "Material propery data" (every material set's properties
// with their temperature curves, its creep law and constants, Mooney-Rivlin
// coefficients, elastic, piezoelectric and dielectric matrices and water
// motion table), and the material property curves of nonlinear passes.
// Report layer: reads the run state, .MAT, .WMT and .ITC through the store.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "report/echo_support.h"
#include "report/report.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

// Values at or below this are not set.
constexpr float kSetThreshold = 1.0e-20f;

// The comparison is signed, so zero, every negative value and NaN count as not set, just like tiny
// positive ones.
bool IsSet(float value) { return value > kSetThreshold; }
// One set value is enough to print a whole block, and the zero or negative entries beside it are
// then printed too; an empty or wholly unset block gives false.
bool AnySet(std::span<const float> values) { return std::any_of(values.begin(), values.end(), IsSet); }

// The labels of properties 1 .. 34; 27 to 34 are one character shorter, so
// that their value stands one column further left.
constexpr const char* kPropertyLabels[MaterialStore::kPropertyCount + 1] = {
    "",
    "  EX    : X Elastic Modulus          ",
    "  EY    : Y Elastic Modulus          ",
    "  EZ    : Z Elastic Modulus          ",
    "  NUXY  : Poisson Ratio              ",
    "  NUYZ  : Poisson Ratio              ",
    "  NUXZ  : Poisson Ratio              ",
    "  GXY   : XY Shear Modulus           ",
    "  GYZ   : YZ Shear Modulus           ",
    "  GXZ   : XZ Shear Modulus           ",
    "  ALPX  : X thermal expansion        ",
    "  ALPY  : Y thermal expansion        ",
    "  ALPZ  : Z thermal expansion        ",
    "  DENS  : Mass Density               ",
    "  C     : Specific Heat              ",
    "  KX    : X thermal conductivity     ",
    "  KY    : Y thermal conductivity     ",
    "  KZ    : Z thermal conductivity     ",
    "  HC    : Conv. heat tran. coeff.    ",
    nullptr,  // 19: no label, the line shows the curve number alone
    "  FRCANG: Angle of friction          ",
    "  COHESN: Cohesion                   ",
    "  EMIS  : Emissivity                 ",
    "  VISC  : Viscosity                  ",
    "  RSVX  : X Electrical resistivity   ",
    "  RSVY  : Y Electrical resistivity   ",
    "  RSVZ  : Z Electrical resistivity   ",
    "  SIGYLD: Yield stress              ",
    "  EXTAN : Tangent modulus           ",
    "  SIGXT : X Tensile yield stress    ",
    "  SIGXC : X Compres yield stress    ",
    "  SIGYT : Y Tensile yield stress    ",
    "  SIGYC : Y compres yield stress    ",
    "  SIGXYT: X-Y Tensile yield stress  ",
    "  SIGXYC: X-Y Compres yield stress  ",
};

// The edit list ( 'label' G15.5 ) of property k, parsed once.
const ReportLineFormat& PropertyFormat(int32_t k) {
  // Built on the first call and kept for the rest of the run, so each label and its edit list are
  // parsed once however many materials are printed.
  static const auto formats = [] {
    // The extra element lets property numbers serve directly as indices. The array starts out as
    // null pointers, and entry 0 and the unlabelled property 19 stay null.
    auto all = std::make_unique<std::unique_ptr<ReportLineFormat>[]>(MaterialStore::kPropertyCount + 1);
    for (int32_t j = 1; j <= MaterialStore::kPropertyCount; ++j)
      if (kPropertyLabels[j] != nullptr)
        all[j] = std::make_unique<ReportLineFormat>(std::string("( '") + kPropertyLabels[j] + "' G15.5 )");
    return all;
  }();
  // There is no null check here: a caller must first make sure that kPropertyLabels[k] is not
  // null, as PrintProperties does.
  return *formats[k];
}

constexpr int32_t kTextBuffer = 80;

// One record's words from field first to last, read as integers; reals are
// taken from the same words.
class MaterialWords {
 public:
  // Fetches the whole run in one store read. The range must not be longer than words_, which is
  // sized for the first run of a material record.
  MaterialWords(int32_t m, int32_t first, int32_t last) : first_(first) {
    ReadStoreInts(kStoreMAT, m, first, last - first + 1, words_.data());
  }
  // Takes the field number within the record, not an offset into the run. It must lie between the
  // first and last field given to the constructor, as nothing checks it.
  int32_t Int(int32_t field) const { return words_[static_cast<size_t>(field - first_)]; }
  // Reinterprets the 32 bits of the word and does not convert the number: the integer word
  // 1065353216 (hex 3F800000) comes back as 1.0.
  float Real(int32_t field) const { return std::bit_cast<float>(Int(field)); }

 private:
  int32_t first_;
  // Zeroed before the constructor body runs, so words past a shorter run read as 0.
  std::array<int32_t, MaterialStore::kFirstRunLast - MaterialStore::kFirstRunFirst + 1> words_{};
};

// Works only on the words already fetched. A property whose value is not set is left out together
// with its curve number, even if that number is not zero.
void PrintProperties(const MaterialWords& words) {
  const int32_t unit = EchoUnit();
  for (int32_t k = 1; k <= MaterialStore::kPropertyCount; ++k) {
    const float value = words.Real(MaterialStore::PropertyValueField(k));
    if (!IsSet(value)) continue;
    const int32_t curve = words.Int(MaterialStore::PropertyCurveField(k));
    char label[kTextBuffer], number[kTextBuffer];
    // Property 19 has no format to fill this buffer, so it must be blank beforehand for the line
    // to show the curve number alone.
    std::fill(std::begin(label), std::end(label), ' ');
    if (kPropertyLabels[k] != nullptr) FormatText(label, PropertyFormat(k), {value});
    FormatText(number, "( I5 )", {curve});
    // The widths match the pieces: a label of 37 characters and its G15.5 value make 52, and the
    // I5 curve number makes 5. The rest of each 80-character buffer is not printed. Changing a
    // label's length means checking A52 as well.
    WriteReportLines(unit, "( A52 2X A5 )",
                     {std::string_view(label, kTextBuffer), std::string_view(number, kTextBuffer)});
  }
}

void PrintCreep(int32_t m) {
  const int32_t law = ReadStoreInt(kStoreMAT, m, MaterialStore::kCreepLawKind);
  // Holds the second run of the record from its first field on, so a field number becomes an index
  // by subtracting kSecondRunFirst.
  float second[MaterialStore::kSecondRunLast - MaterialStore::kSecondRunFirst + 1] = {};
  ReadStoreReals(kStoreMAT, m, MaterialStore::kSecondRunFirst, static_cast<int32_t>(std::size(second)), second);
  if (law == kNoCreepLaw) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( '  Flag defining type of creep law   ' I5 / '  EQ. 0 ;  No creep law is considered'"
                   " / '  EQ. 1 ;  Classical power law ' / '  EQ. 2 ;  Exponential law' / )",
                   {law});
  for (int32_t j = 1; j <= MaterialStore::kCreepConstantCount; ++j) {
    const float constant = second[MaterialStore::CreepConstantField(j) - MaterialStore::kSecondRunFirst];
    // The constant keeps its own number j in the text, so gaps in the printed numbering show which
    // constants are not set.
    if (IsSet(constant)) WriteReportLines(unit, "( '  Creep constant(' I2 ') = ' G15.5 )", {j, constant});
  }
}

// count values of record m at fields first, first + 3, ...
template <size_t N>
std::array<float, N> ReadEveryThird(int32_t m, int32_t (*field)(int32_t)) {
  // The wanted fields are not adjacent, so each value takes its own store read; field maps the
  // 1-based number k to the record field, and the result is 0-based.
  std::array<float, N> values{};
  for (size_t k = 1; k <= N; ++k) values[k - 1] = ReadStoreReal(kStoreMAT, m, field(static_cast<int32_t>(k)));
  return values;
}

// The four blocks are independent: each is read, tested and printed by itself, and one with no set
// value leaves no heading behind.
void PrintMatrices(int32_t m) {
  const int32_t unit = EchoUnit();
  std::array<float, 6> mooney{};
  for (size_t k = 0; k < mooney.size(); ++k)
    mooney[k] = ReadStoreReal(kStoreMAT, m, MaterialStore::kMooneyRivlinFields[k]);
  if (AnySet(mooney))
    WriteReportLines(unit, "( / '  Mooney_Rivlin coefficients' / 2X 6( 1X G11.4 ) )",
                     {std::span<const float>(mooney)});

  // The format takes 6 + 5 + 4 + 3 + 2 + 1 = 21 values, row by row, as the upper triangle of a
  // symmetric 6 x 6 matrix. Each value takes 12 columns (1X and G11.4), so every row starts 12
  // columns further right, at 2X, 14X, 26X and so on, which keeps the columns aligned.
  const auto elastic = ReadEveryThird<MaterialStore::kElasticConstantCount>(m, MaterialStore::ElasticConstantField);
  if (AnySet(elastic))
    WriteReportLines(unit,
                     "( / '  Matrix of elastic material constants' / 2X 6( 1X G11.4 ) / 14X 5( 1X G11.4 )"
                     " / 26X 4( 1X G11.4 ) / 38X 3( 1X G11.4 ) / 50X 2( 1X G11.4 ) / 62X 1( 1X G11.4 ) )",
                     {std::span<const float>(elastic)});

  // Printed as a full matrix of six rows with three values each, 18 in all.
  const auto piezo =
      ReadEveryThird<MaterialStore::kPiezoelectricConstantCount>(m, MaterialStore::PiezoelectricConstantField);
  if (AnySet(piezo))
    WriteReportLines(unit, "( / '  Matrix of Piezoelectric material constants' 6( / 2X 3( 1X G11.4 ) ) )",
                     {std::span<const float>(piezo)});

  // Again an upper triangle, here of a 3 x 3 matrix: 3 + 2 + 1 = 6 values, indented by 12 columns
  // per row.
  const auto dielectric =
      ReadEveryThird<MaterialStore::kDielectricConstantCount>(m, MaterialStore::DielectricConstantField);
  if (AnySet(dielectric))
    WriteReportLines(unit,
                     "( / '  Matrix of Dielectric constants ' / 2X 3( 1X G11.4 ) / 14X 2( 1X G11.4 )"
                     " / 26X 1( 1X G11.4 ) )",
                     {std::span<const float>(dielectric)});
}

// The water motion table t of a material: index record t names the data
// record d that holds W(1) .. W(151). Returns whether .WMT was read.
bool PrintWaterTable(int32_t m) {
  const int32_t t = ReadStoreInt(kStoreMAT, m, MaterialStore::kWaterMotionTable);
  // No table number means .WMT has not been touched, so the caller need not close it for this
  // material.
  if (t == 0) return false;
  const int32_t d = ReadStoreInt(kStoreWMT, t, WaterMotionStore::kDataRecordKey);
  // Nothing is printed without a data record, but the index record has been read, so the result is
  // still true and the caller closes the store.
  if (d == 0) return true;
  // One element longer than the table so that w[i] is W(i); w[0] is unused.
  std::array<float, WaterMotionStore::kValueCount + 1> w{};  // W(1) .. W(151)
  ReadStoreReals(kStoreWMT, d, WaterMotionStore::ValueField(1), WaterMotionStore::kValueCount, &w[1]);
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, "( 'Water motion table number' I4 / '-------------------------' )", {t});
  WriteReportLines(unit, "( / '     Depth          Rhow           Phi        ' )");
  WriteReportLines(unit, "( 1X 3G15.5 )", {std::span<const float>(&w[1], 3)});
  WriteReportLines(unit,
                   "( / '    Elevation-Current/Temperature table'"
                   " / '     Z(I)           W(I)           THETAA(I)       TEMP(I        ' )");
  // The first three columns are stored row by row in W(4) .. W(27), while the temperatures stand
  // apart in W(64) .. W(71). Row 1 prints W(4), W(5), W(6) and W(64); row 8 prints W(25), W(26),
  // W(27) and W(71).
  for (int32_t r = 1; r <= 8; ++r) WriteReportLines(unit, "( 1X 4G15.5 )", {w[3 * r + 1], w[3 * r + 2], w[3 * r + 3], w[63 + r]});
  WriteReportLines(unit,
                   "( / '  Reynolds No.-Coefficients of drag table'"
                   " / '     RE(I)          CD(I)          CT(I)      ' )");
  // The three drag columns are stored one after another, 12 values each: W(28) .. W(39), W(40) ..
  // W(51) and W(52) .. W(63). They are interleaved here into rows, the first being W(28), W(40),
  // W(52), and the three-value format is used again for each of the 12 rows.
  EchoValues drag;
  for (int32_t i = 1; i <= 12; ++i) {
    drag.emplace_back(w[27 + i]);
    drag.emplace_back(w[39 + i]);
    drag.emplace_back(w[51 + i]);
  }
  WriteReportLines(unit, "( 1X 3G15.5 )", drag);
  WriteReportLines(unit, "( / '  Wave table' / '     AMP(I)         TAU(I)         PSI(I)         WL(I)' )");
  // Wave rows are stored whole, four values each: row 1 starts at W(72), and row 20 takes W(148)
  // .. W(151), the end of the table.
  for (int32_t r = 1; r <= 20; ++r)
    WriteReportLines(unit, "( 1X 4G15.5 )", {std::span<const float>(&w[static_cast<size_t>(68 + 4 * r)], 4)});
  return true;
}

}  // namespace

void PrintMaterialProperties() {
  if (gModel.HighestMaterial <= 0) return;
  const int32_t unit = EchoUnit();
  bool waterTablesRead = false;
  WriteReportLines(unit, "( / / 'Material propery data' / 21( '-' ) )");
  for (int32_t m = 1; m <= gModel.HighestMaterial; ++m) {
    // The size test must come first, since HighestMaterial may exceed the length of
    // MaterialNumbers; a zero entry marks a number with no material set.
    if (m > gModel.MaterialNumbers.size() || gModel.MaterialNumbers(m) == 0) continue;
    const MaterialWords words(m, MaterialStore::kFirstRunFirst, MaterialStore::kFirstRunLast);
    WriteReportLines(unit, "( 1X 'Material property set ' I4 )", {m});
    WriteReportLines(unit, "( 44X 'Value' 5X 'Temp curve no.' )");
    PrintProperties(words);
    PrintCreep(m);
    PrintMatrices(m);
    // The call stands on the left of || on purpose: the other way round, once one table had been
    // read, the short circuit would skip the tables of all later materials.
    waterTablesRead = PrintWaterTable(m) || waterTablesRead;
  }
  CloseStoreFile(kStoreMAT, kCloseRewritingHeader);
  // Closed once after the loop, and only if at least one material led to a read of .WMT.
  if (waterTablesRead) CloseStoreFile(kStoreWMT, kCloseRewritingHeader);
}

void PrintMaterialCurves() {
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, "( / / / 5X 'M A T E R I A L  P R O P E R T Y   C U R V E S:' / / )");
  for (int32_t j = 1; j <= CurveTableStore::kMaterialCurveLimit; ++j) {
    const int32_t f = MaterialCurveColumn(j);
    const int32_t c = ReadStoreInt(kStoreITC, CurveTableStore::kCurveNumberRow, f);
    // A zero curve number marks an unused column. The loop goes on, so used columns need not be
    // adjacent.
    if (c == 0) continue;
    const int32_t n = ReadCurvePointCount(f);
    const int32_t type = ReadStoreInt(kStoreITC, CurveTableStore::kMaterialCurveKindRow, f);
    const float reference = ReadStoreReal(kStoreITC, CurveTableStore::kReferenceTemperatureRow, f);
    WriteReportLines(unit,
                     "( / / 5X 'Curve number . . . . . . . . . . . . . . . . . =' I6"
                     " / 5X 'Number of points . . . . . . . . . . . . . . . =' I6"
                     " / 5X 'Reference temperature  . . . . . . . . . . . . =' G12.5 / )",
                     {c, n, reference});
    // The curve's number, point count and reference temperature are already printed at this stage,
    // so the message follows them; the points are skipped, and the next curve is still handled.
    if (n < 2) {
      WriteReportLines(unit,
                       "( / / 5X '***ERROR:  At least two points must be defined for'"
                       " '       a material curve; neglected curve no.' I5 )",
                       {c});
      continue;
    }
    // A curve of another type gets no type line or column titles, but its points are still listed.
    if (type == kNonlinearElasticCurve)
      WriteReportLines(unit, "( 5X 'Type of Curve = NONLINEAR ELASTIC  CURVE' / / 16X 'Strain       stress' / )");
    else if (type == kPlasticCurve)
      WriteReportLines(unit, "( 5X 'Type of Curve = PLASTIC CURVE     ' / / 14X 'Strain         stress' / )");
    for (int32_t i = 1; i <= n; ++i) {
      float point[2] = {};
      // Each point is a row of the table, and the curve occupies two adjacent columns: strain in f
      // and stress in f + 1, fetched together.
      ReadStoreReals(kStoreITC, CurveTableStore::PointRow(i), f, 2, point);
      WriteReportLines(unit, "( 13X G12.5 5X G12.5 )", {point[0], point[1]});
    }
  }
  CloseStoreFile(kStoreITC, kCloseRewritingHeader);
}

}  // namespace tava
