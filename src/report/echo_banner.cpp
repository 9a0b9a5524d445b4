// The opening of a pass's report: the framed banner with the product family
// name KORVAN in block letters and the product line, the problem heading
// (problem name, date, time, title and subtitle or the units note) and, in a
// pass that appends to the report of an earlier pass, the word ITERATION with
// the pass number in block letters. Report layer: reads .MAS, the catalogue
// (message 932), the problem path and the host's clock.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/host.h"
#include "report/echo_support.h"
#include "report/report.h"
#include "run/run_options.h"
#include "store/store.h"

namespace tava {

namespace {

constexpr int32_t kVersionTextMessage = 932;
constexpr int32_t kVersionTextLength = 16;
constexpr int32_t kBannerInner = 60;  // columns between the frame's two asterisks

// The five rows of KORVAN, each letter drawn with its own capital.
constexpr std::array<const char*, 5> kFamilyNameRows = {
    "    K   K     OOOO    RRRRR    V    V     AA     N    N     ",
    "    K  K     O    O   R    R   V    V    A  A    NN   N     ",
    "    KKK      O    O   RRRRR     V  V    AAAAAA   N N  N     ",
    "    K  K     O    O   R   R     V  V    A    A   N  N N     ",
    "    K   K     OOOO    R    R     VV     A    A   N   NN     ",
};

// The framed block: (left margin, text of its width, right margin).
struct FramedText {
  int32_t Left;
  const char* Text;
  int32_t Right;
};
constexpr std::array<FramedText, 5> kFramedBlock = {{
    {11, "Distributor: the project's own builds ", 11},
    {15, "Postal address: none on record    ", 11},
    {15, "(this build has no address)   ", 15},
    {15, "Telephone: none on record     ", 15},
    {9, "Free of any rights notice in this build   ", 9},
}};

// One line of the banner: the frame's asterisks around 60 inner columns.
std::string Framed(std::string_view inner) {
  std::string text(inner.substr(0, kBannerInner));
  text.resize(kBannerInner, ' ');
  std::string literal;
  for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return "( '**" + literal + "**' )";
}

void WriteLiteralLine(const std::string& editList) { WriteReportLines(EchoUnit(), CachedReportLineFormat(editList)); }

// The first 16 characters of message 932, blanks after its end and in place
// of control characters.
std::array<char, kVersionTextLength> ReadVersionText() {
  char buffer[kMessageBufferSize] = {};
  int32_t length = 0;
  FormatCatalogueMessage(kVersionTextMessage, nullptr, 0, length, buffer);
  length = std::clamp(length, 0, kMessageBufferSize - 1);
  std::array<char, kVersionTextLength> text;
  text.fill(' ');
  for (int32_t i = 0; i < kVersionTextLength && i < length && buffer[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer[i]);
    text[static_cast<size_t>(i)] = c < 32 || c == 127 ? ' ' : buffer[i];
  }
  return text;
}

// The product line's edit list for a banner code ("" for none).
const char* ProductLine(int32_t bannerCode) {
  switch (bannerCode) {
    case 1: return "( '**' 22X A16 22X '**' )";
    case 2: return "( '**' 17X 'EDITIONC  ' A16 17X '**' )";
    case 3: return "( '**' 17X 'EDITIONB  ' A16 17X '**' )";
    case 4: return "( '**' 17X 'EDITIONA  ' A16 17X '**' )";
    case 5: return "( '**' 13X 'KORVAN/PlanVIEWER ' A16 13X '**' )";
    case 6: return "( '**' 16X 'KORVANStudy ' A16 16X '**' )";
    default: return "";
  }
}

// A title or subtitle line: 80 character codes of .MAS, blanks for codes
// below 32 and above 255; 79 of them when the last is "|". present tells
// whether some character is more than a blank.
struct TitleLine {
  std::array<char, 80> Text{};
  int32_t Length = 80;
  bool Present = false;
};
TitleLine ReadTitleLine(MasIntRange range) {
  std::array<int32_t, 80> codes{};
  ReadMasInts(range, 80, codes.data());
  TitleLine line;
  for (size_t i = 0; i < codes.size(); ++i) {
    const int32_t c = codes[i];
    const bool printable = c >= 32 && c <= 255;
    line.Text[i] = printable ? static_cast<char>(static_cast<unsigned char>(c)) : ' ';
    line.Present = line.Present || (printable && c > 32);
  }
  if (codes[79] == '|') line.Length = 79;
  return line;
}

constexpr int32_t kProblemNameLimit = 40;

constexpr int32_t kAdaptivePassState = 4;
constexpr int32_t kIterationDigitsShown = 10;

// The five rows of each pass number 1 .. 10: (column, pattern).
struct DigitRow {
  int32_t Column;
  const char* Pattern;
};
constexpr DigitRow kIterationDigits[kIterationDigitsShown + 1][5] = {
    {},
    {{34, "I"}, {34, "I"}, {34, "I"}, {34, "I"}, {34, "I"}},
    {{32, "IIIII"}, {36, "I"}, {32, "IIIII"}, {32, "I    "}, {32, "IIIII"}},
    {{32, "IIIII"}, {36, "I"}, {32, "IIIII"}, {36, "I"}, {32, "IIIII"}},
    {{32, "I   I"}, {32, "I   I"}, {32, "IIIII"}, {36, "I"}, {36, "I"}},
    {{32, "IIIII"}, {32, "I    "}, {32, "IIIII"}, {36, "I"}, {32, "IIIII"}},
    {{32, "IIIII"}, {32, "I    "}, {32, "IIIII"}, {32, "I   I "}, {32, "IIIII"}},
    {{32, "IIIII"}, {36, "I "}, {35, "I  "}, {34, "I   "}, {33, "I    "}},
    {{32, "IIIII"}, {32, "I   I"}, {32, "IIIII"}, {32, "I   I"}, {32, "IIIII"}},
    {{32, "IIIII"}, {32, "I   I"}, {32, "IIIII"}, {36, "I"}, {32, "IIIII"}},
    {{29, "I     IIIII"}, {29, "I     I   I"}, {29, "I     I   I"}, {29, "I     I   I "}, {29, "I     IIIII"}},
};

constexpr const char* kIterationWord =
    "( / / / ' III  IIIIIII  IIIII   IIIII   IIIII   IIIIIII   III    IIIII   I   I'"
    " / '  I      I     I       I   I   I   I      I       I     I   I   II  I'"
    " / '  I      I     IIIII   IIIII   IIIII      I       I     I   I   I I I'"
    " / '  I      I     I       I I     I   I      I       I     I   I   I  II'"
    " / ' III     I     IIIII   I   I   I   I      I      III    IIIII   I   I'"
    " / / / )";

}  // namespace

void PrintBanner() {
  const int32_t bannerCode = ReadMasInt(kBannerOption);
  const std::array<char, kVersionTextLength> version = ReadVersionText();
  const std::string rule = "( '" + std::string(kBannerInner + 4, '*') + "' )";
  const std::string blank = Framed("");

  WriteReportLines(EchoUnit(), "( )");  // one empty line
  WriteLiteralLine(rule);
  WriteLiteralLine(rule);
  WriteLiteralLine(blank);
  WriteLiteralLine(blank);
  for (const char* row : kFamilyNameRows) WriteLiteralLine(Framed(row));
  WriteLiteralLine(blank);
  WriteLiteralLine(blank);
  const char* product = ProductLine(bannerCode);
  if (*product != '\0')
    WriteReportLines(EchoUnit(), product, {std::string_view(version.data(), version.size())});
  for (const FramedText& line : kFramedBlock)
    WriteLiteralLine(Framed(std::string(static_cast<size_t>(line.Left), ' ') + line.Text +
                            std::string(static_cast<size_t>(line.Right), ' ')));
  WriteLiteralLine(blank);
  WriteLiteralLine(rule);
  WriteLiteralLine(rule);
}

void PrintProblemHeading() {
  const int32_t unit = EchoUnit();
  const int32_t bannerCode = ReadMasInt(kBannerOption);
  const TitleLine title = ReadTitleLine(kTitleText);
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
  GetLocalDate(year, month, day);
  GetLocalTimeOfDay(hour, minute, second, hundredths);

  SetExtension(".JJJ");
  const char* path = gUnits.ProblemPath;
  const size_t within = strnlen(path, static_cast<size_t>(kProblemNameLimit));
  const size_t nameLength = std::find(path, path + within, '.') - path;
  WriteReportLines(unit, "( / 'Problem name:' 1X 40A1 )",
                   {ReportValue::Texts(path, 1, static_cast<int64_t>(nameLength))});
  WriteReportLines(unit,
                   "( 'Date        :' 1X I2.2 '/' I2.2 '/' I4 2X '   Time: ' 2X I2.2 ':' I2.2 ':' I2.2 )",
                   {int32_t{month}, int32_t{day}, int32_t{year}, int32_t{hour}, int32_t{minute}, int32_t{second}});

  if (bannerCode == 5 || bannerCode == 6) {
    WriteReportLines(unit,
                     "( / / 'SYSTEM OF UNITS:' / 1X 'International System of Units, SI, is used for all input/output'"
                     " ' data.' / 1X 'Common Quantities:'"
                     " / 1X 'Length:meter, Mass:kilogram, Time:second, Temperature:kelvin'"
                     " / 1X 'Force:newton, Pressure also stress:pascal, Energy:joule, Power:' 'watt' )");
  } else {
    if (title.Present)
      WriteReportLines(unit, "( 'Title       : ' 80A1 )", {ReportValue::Texts(title.Text.data(), 1, title.Length)});
    const TitleLine subtitle = ReadTitleLine(kSubtitleText);
    if (subtitle.Present)
      WriteReportLines(unit, "( 'Subtitle    : ' 80A1 )",
                       {ReportValue::Texts(subtitle.Text.data(), 1, subtitle.Length)});
  }
  PrintIterationHeading();
}

void PrintIterationHeading() {
  if (gPass.AppendReport == 0) return;
  int32_t n = gPass.AdaptivePass;
  if (gPass.AdaptiveState == kAdaptivePassState) ++n;
  if (n < 1) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, kIterationWord);
  const DigitRow(&rows)[5] = kIterationDigits[n > kIterationDigitsShown ? 1 : n];
  std::string list = "(";
  for (const DigitRow& row : rows) {
    list += ' ';
    list += std::to_string(row.Column - 1) + "X '" + row.Pattern + "' /";
  }
  list += " / / )";
  WriteReportLines(unit, CachedReportLineFormat(list));
}

}  // namespace tava
