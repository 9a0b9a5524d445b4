// Speed of the report formatter: one element-table line of 20 nodes, a line
// of six G14.5 reals in double and in single precision, and the parse of an
// edit list. Lines go to a sink that drops them, so the file is not measured.
#include <benchmark/benchmark.h>

#include <array>
#include <span>

#include "report/report_format.h"

namespace {

void DropLine(int32_t, std::string_view line) { benchmark::DoNotOptimize(line.data()); }

void BM_ElementLine(benchmark::State& state) {
  tava::SetReportLineSinkForTests(DropLine);
  static const tava::ReportLineFormat format("( I8 1X I4 1X I3 1X I4 1X I4 6( 1X I8 ) / 3( 27X 6( 1X I8 ) / ) )");
  std::array<int32_t, 20> nodes{};
  for (int32_t k = 0; k < 20; ++k) nodes[k] = 100000 + 37 * k;
  int32_t e = 0;
  for (auto _ : state) {
    ++e;
    tava::WriteReportLines(42, format, {e, 1, 2, 3, 0, std::span<const int32_t>(nodes)});
  }
  state.SetItemsProcessed(state.iterations());
  tava::SetReportLineSinkForTests(nullptr);
}
BENCHMARK(BM_ElementLine);

template <class Real>
void BM_GeneralLine(benchmark::State& state) {
  tava::SetReportLineSinkForTests(DropLine);
  static const tava::ReportLineFormat format("( 1X I8 6( 1X G14.5 ) )");
  std::array<Real, 6> values = {Real(1.25), Real(-0.000123), Real(99999.7), Real(2.5e7), Real(0), Real(3.14159)};
  int32_t node = 0;
  for (auto _ : state) {
    ++node;
    values[0] += Real(0.001);
    tava::WriteReportLines(42, format, {node, std::span<const Real>(values)});
  }
  state.SetItemsProcessed(state.iterations());
  tava::SetReportLineSinkForTests(nullptr);
}
BENCHMARK(BM_GeneralLine<double>);
BENCHMARK(BM_GeneralLine<float>);

void BM_ParseEditList(benchmark::State& state) {
  for (auto _ : state) {
    tava::ReportLineFormat format(
        "( 1X I8 1X I3 1X I3 '/' I1 4( '/' G10.4 ) 5X 'ELEM' 1X ' CS' 2X 'FACE_1' 5X 'FACE_2' )");
    benchmark::DoNotOptimize(format.Items().data());
  }
}
BENCHMARK(BM_ParseEditList);

}  // namespace

BENCHMARK_MAIN();
