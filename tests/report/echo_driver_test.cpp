// The input-echo driver around the sections of this echo: with the echo off
// the report holds the banner and the heading alone; a nonlinear pass gets
// the material curves but neither the inertia, thermal nor temperature-curve
// sections, which a pass with load cases gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "run/run_options.h"
#include "run/run_state.h"

namespace {

// Runs the whole input echo over a small model and checks which sections appear, by searching the
// report for their headings instead of comparing golden files. DriverModel supplies gravity, a
// nodal temperature option and two curves, so that a section left out is left out by the driver's
// choice and not for want of data. The print option has to be in the model from the start, because
// the EchoProblem constructor copies it into gPass.
testkit::ModelBuilder DriverModel(int32_t printOption) {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", printOption);
  b.SetOption("NodalTemperatureOption", 1);
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 1, 0, 0);
  b.SetWordFloat(".NOD", 2, 8, 30.0f);
  b.AddGroup(1, 8);
  b.AddElement(1, 1, {1, 2});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.AddRealConstants(1, {0.01f, 0.4f}, 1);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 3, 1);
  ilc.SetFloats(1, 15, {0, 0, -9.81f});
  testkit::StoreFileWriter& itc = b.Store(".ITC", 810, 20);
  // The two curves differ only in place and number: column 202 stores 101 in record 1 and column
  // 402 stores 201.
  for (int32_t column : {202, 402}) {
    itc.SetInt(1, column, column / 2);
    itc.SetInt(2, column, 2);
    itc.SetFloats(11, column, {0.0f, 1.0f});
    itc.SetFloats(12, column, {1.0f, 2.0f});
  }
  return b;
}

// An exact search, so spacing and spelling in the headings below must match the report letter for
// letter.
bool Has(const std::string& report, const char* text) { return report.find(text) != std::string::npos; }

TEST(InputEchoDriver, EchoOffGivesBannerAndHeadingAlone) {
  echotest::EchoProblem problem(DriverModel(0));
  int32_t prescribed = 0, gate = 1;
  tava::PrintInputEcho(prescribed, gate);
  const std::string report = problem.Report();
  const std::string dateLine = "Date        : ";
  ASSERT_TRUE(Has(report, "Problem name: "));
  const size_t date = report.find(dateLine);
  ASSERT_NE(date, std::string::npos);
  // The line end after the date must be the last two bytes of the report. If there were none, npos
  // + 2 would wrap to 1 and the comparison would still fail.
  EXPECT_EQ(report.find("\r\n", date) + 2, report.size()) << report.substr(date);
}

TEST(InputEchoDriver, SectionsByAnalysisKind) {
  // Each kind gets a new EchoProblem, so no heading from the first report can satisfy a check on
  // the second.
  for (int32_t kind : {0, 4}) {
    SCOPED_TRACE(kind);
    echotest::EchoProblem problem(DriverModel(1));
    // Set after the constructor, which runs InitRunState, and before the driver reads it.
    tava::gStart.AnalysisType = kind;
    int32_t prescribed = 0, gate = 1;
    tava::PrintInputEcho(prescribed, gate);
    const std::string report = problem.Report();
    EXPECT_TRUE(Has(report, "Element group data"));
    EXPECT_TRUE(Has(report, "Real constant data"));
    EXPECT_TRUE(Has(report, "Material propery data"));
    EXPECT_TRUE(Has(report, "Nodal input data"));
    EXPECT_TRUE(Has(report, "Element input data"));
    // Comparing with the kind tests both directions: the heading must be there for kind 4 and
    // missing for kind 0.
    EXPECT_EQ(Has(report, "M A T E R I A L  P R O P E R T Y   C U R V E S:"), kind == 4);
    EXPECT_EQ(Has(report, "Centrifugal and gravity loading information"), kind == 0);
    EXPECT_EQ(Has(report, "Thermal Loading Information"), kind == 0);
    EXPECT_EQ(Has(report, "T E M P E R A T U R E    C U R V E S :"), kind == 0);
    EXPECT_FALSE(Has(report, "Reaction Force information"));
  }
}

}  // namespace
