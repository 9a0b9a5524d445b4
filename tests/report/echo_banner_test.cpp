// The banner and problem heading against a golden report of four passes'
// openings: banner codes 0, 1, 4 and 5 (5 with a title set), message 932 of
// 0, 5 and 40 characters (one a tab), a title ending in "|", a blank title
// with a subtitle holding codes 266 and 7, problem names without a "." in 40
// characters, cut at a dotted folder and empty after a leading "."; the
// ITERATION heading of pass 0 in state 4 and of passes 10 and 12.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "run/run_options.h"
#include "run/run_state.h"

namespace {

struct Opening {
  int32_t bannerCode;
  std::string version;  // message 932
  std::vector<int32_t> title, subtitle;  // codes 1 .. 80
  std::string path;
  int32_t append, pass, state;
};

std::vector<int32_t> Codes(const std::string& text, int32_t last = 32) {
  std::vector<int32_t> codes(80, 32);
  for (size_t i = 0; i < text.size() && i < 80; ++i) codes[i] = static_cast<unsigned char>(text[i]);
  codes[79] = text.size() >= 80 ? codes[79] : last;
  return codes;
}

void SetProblemPath(const std::string& path) {
  std::memcpy(tava::gUnits.ProblemPath, path.c_str(), path.size() + 1);
  tava::gUnits.ProblemPathLength = static_cast<int32_t>(path.size());
}

TEST(BannerAndHeading, FourOpenings) {
  testkit::ModelBuilder b;
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 1, 0, 0);
  b.AddGroup(1, 1);
  b.AddElement(1, 1, {1, 2});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  echotest::EchoProblem problem(b);
  echotest::FixClock();
  const std::string problemStem = tava::gUnits.ProblemPath;

  std::vector<int32_t> subtitle3 = Codes("Sub x end");
  subtitle3[3] = 266;
  subtitle3[5] = 7;
  const Opening openings[] = {
      {0, "", Codes("PLATE TEST"), Codes(""), "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH.X", 0, 3, 4},
      {1, "V 1.5", Codes(std::string(78, 'A') + "B|"), Codes("Second line"), "runs/v1.2/PLATE", 1, 0, 4},
      {4, "Release\t2026.12 build 77 for the solvers", Codes(""), subtitle3, ".hidden/PLATE", 1, 10, 0},
      {5, "KV", Codes("ignored title"), Codes("ignored subtitle"), "out/plate/PLATE", 1, 12, 0},
  };
  for (const Opening& o : openings) {
    problem.SetMessages({{932, o.version}});
    tava::WriteMasInt(tava::kBannerOption, o.bannerCode);
    tava::WriteMasInts(tava::kTitleText, 80, o.title.data());
    tava::WriteMasInts(tava::kSubtitleText, 80, o.subtitle.data());
    tava::gPass.AppendReport = o.append;
    tava::gPass.AdaptivePass = o.pass;
    tava::gPass.AdaptiveState = o.state;
    SetProblemPath(o.path);
    tava::PrintBanner();
    tava::PrintProblemHeading();
  }
  SetProblemPath(problemStem);
  const std::string report = problem.Report();
  EXPECT_GOLDEN("banner_heading.golden", report);

  // Every line of a banner is 64 characters wide.
  size_t at = 0, bannerLines = 0;
  for (int opening = 0; opening < 4; ++opening) {
    at = report.find("\r\n*****", at) + 2;
    for (;;) {
      const size_t end = report.find("\r\n", at);
      const std::string line = report.substr(at, end - at);
      if (line.empty() || line[0] != '*') break;
      EXPECT_EQ(line.size(), 64u) << line;
      ++bannerLines;
      at = end + 2;
    }
  }
  EXPECT_EQ(bannerLines, 4u * 19 + 3);  // 19 lines, and a product line in three of them
}

}  // namespace
