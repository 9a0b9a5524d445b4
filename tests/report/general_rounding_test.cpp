// The fast rounding of the G fields (d up to 9, magnitudes within 10^+-20)
// against the exact conversion: every value whose exact rounding to d
// significant digits takes the fixed form gives the fixed text built from
// the exact digits, in doubles and floats of every decade, near the
// switch points 10^k - 0.5 * 10^(k-d) and on decimal grids; the others take
// the exponent form.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "report/report_format.h"

namespace {

// Gw.d with w = d + 8 by the exact digits of to_chars: the fixed form, or ""
// when the exact rounding asks for the exponent form.
std::string ExactFixedForm(double x, int32_t d) {
  char text[64];
  const char* end = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, d - 1).ptr;
  std::string digits;
  const char* c = text;
  for (; c < end && *c != 'e'; ++c)
    if (*c != '.') digits += *c;
  const int32_t exponent = std::stoi(std::string(c + 1, end));
  const int32_t before = exponent + 1;
  if (before < 0 || before > d) return "";
  std::string fixed = std::signbit(x) ? "-" : "";
  if (before == 0) fixed += '0';
  for (int32_t i = 0; i < d; ++i) {
    if (i == before) fixed += '.';
    fixed += digits[static_cast<size_t>(i)];
  }
  if (before == d) fixed += '.';
  return std::string(static_cast<size_t>(d + 4) - fixed.size(), ' ') + fixed + "    ";
}

TEST(GeneralRounding, FastDigitsAreTheExactOnes) {
  std::mt19937_64 random(20261219);
  int64_t fixedForms = 0;
  for (int32_t k = 0; k < 60000; ++k) {
    const uint64_t u = random();
    double x = 0.0;
    switch (u % 4) {
      case 0:  // any bit pattern of the decades 1e-21 .. 1e21
        x = std::bit_cast<double>((random() & 0x000fffffffffffffULL) | (static_cast<uint64_t>(1023 - 70 + random() % 140) << 52));
        break;
      case 1: {  // near a switch point 10^p - 0.5 * 10^q, a few ulps either way
        x = std::pow(10.0, static_cast<int32_t>(random() % 30) - 15) -
            0.5 * std::pow(10.0, static_cast<int32_t>(random() % 30) - 15);
        for (int32_t steps = static_cast<int32_t>(random() % 7) - 3; steps != 0; steps += steps > 0 ? -1 : 1)
          x = std::nextafter(x, steps > 0 ? INFINITY : 0.0);
        break;
      }
      case 2:  // decimal grids, halves among them
        x = static_cast<double>(random() % 2000000) / std::pow(10.0, static_cast<int32_t>(random() % 8));
        break;
      default:
        x = std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, static_cast<int32_t>(random() % 41) - 20);
        break;
    }
    if ((u >> 8) & 1) x = -x;
    if (!std::isfinite(x) || x == 0.0) continue;
    for (const double value : {x, static_cast<double>(static_cast<float>(x))}) {
      const int32_t d = 1 + static_cast<int32_t>((u >> 16) % 9);
      std::string field(static_cast<size_t>(d + 8), '?');
      tava::FormatGeneralText(field, d + 8, d, value);
      const std::string exact = ExactFixedForm(value, d);
      if (exact.empty()) {
        EXPECT_NE(field.find('E'), std::string::npos) << value << " d=" << d << " [" << field << "]";
      } else {
        ++fixedForms;
        ASSERT_EQ(field, exact) << std::hexfloat << value << " d=" << d;
      }
    }
  }
  EXPECT_GT(fixedForms, 20000);
}

}  // namespace
