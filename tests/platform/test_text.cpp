#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/text.h"

using namespace platform;

TEST(Text, FormatsInCLocaleWithThreeExponentDigits) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatG(0.1), "0.1"},
      {FormatG(0.000001), "1e-006"},
      {FormatG(1e10), "1e+010"},
      {FormatG(1.5e-100), "1.5e-100"},
      {Format("%.3e", 12346.0), "1.235e+004"},
      {Format("%d|%s|%5.2f", 7, "x", 3.14159), "7|x| 3.14"},
      {Format("%.*g", 3, 0.000123456), "0.000123"},
      {Format("100%%"), "100%"},
      {Format("%ld %u %x", 5L, 6u, 255u), "5 6 ff"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Text, ScansLikeTheCRuntime) {
  double d = 0;
  EXPECT_TRUE(ScanDouble("  0.5 V", d));
  EXPECT_DOUBLE_EQ(d, 0.5);
  EXPECT_TRUE(ScanDouble("-1.e-005", d));
  EXPECT_DOUBLE_EQ(d, -1e-5);
  EXPECT_TRUE(ScanDouble("3e", d));  // the dangling exponent is not part of the number
  EXPECT_DOUBLE_EQ(d, 3);
  for (const char* bad : {"", "abc", "nan", "inf", "0x10"}) {
    double v = 0;
    if (std::string(bad) == "0x10") {
      EXPECT_TRUE(ScanDouble(bad, v));  // reads the 0, like "%lf" stops at the x
      EXPECT_EQ(v, 0);
      EXPECT_FALSE(ParseDouble(bad, v));
    } else {
      EXPECT_FALSE(ScanDouble(bad, v)) << bad;
    }
  }
  long i = 0;
  EXPECT_TRUE(ScanInt("12abc", i));
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(ScanInt("abc", i));
  EXPECT_TRUE(ParseInt(" -42 ", i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(ParseInt("4 2", i));
}

// A number beyond the double's range reads as the largest double when it is large and as zero
// when it is tiny, however its exponent is spelled.
TEST(Text, ScansOutOfRangeByTheNumbersSize) {
  const std::string zeros400(400, '0');
  struct Case {
    std::string text;
    double want;
  } cases[] = {
      {"1e-999", 0.0},
      {"1E-999", 0.0},
      {"-1E-999", -0.0},
      {"0." + zeros400 + "1", 0.0},
      {"0." + zeros400 + "1e+5", 0.0},
      {"0." + zeros400 + "1E5", 0.0},
      {"1e999", 1.7976931348623157e308},
      {"1E+999", 1.7976931348623157e308},
      {"-1E999", -1.7976931348623157e308},
      {"1" + zeros400, 1.7976931348623157e308},
      {"1" + zeros400 + "e-5", 1.7976931348623157e308},
      {"1" + zeros400 + "E-800", 0.0},
      {"1" + zeros400 + "E-500", 1e-100},
      {"0." + zeros400 + "1e500", 1e99},
      {"1E-5", 1e-5},
      {"4.9E-324", 4.9e-324},
  };
  for (const auto& c : cases) {
    double v = 7;
    size_t used = 0;
    ASSERT_TRUE(ScanDouble(c.text, v, &used)) << c.text.substr(0, 40);
    EXPECT_EQ(used, c.text.size()) << c.text.substr(0, 40);
    EXPECT_DOUBLE_EQ(v, c.want) << c.text.substr(0, 40);
    EXPECT_EQ(std::signbit(v), std::signbit(c.want)) << c.text.substr(0, 40);
  }
}

TEST(Text, AnsiAndUtf16RoundTrips) {
  std::string ansi;
  EXPECT_TRUE(Utf8ToAnsi("Ag/AgCl \xC2\xB5" "A", ansi));  // micro sign is in the code page
  EXPECT_EQ(ansi, "Ag/AgCl \xB5" "A");
  EXPECT_EQ(AnsiToUtf8(ansi), "Ag/AgCl \xC2\xB5" "A");
  EXPECT_FALSE(SurvivesAnsi("\xE6\xB0\xB4"));  // a CJK character does not survive
  std::string u16 = Utf8ToUtf16le("\xE6\xB0\xB4x");
  EXPECT_EQ(u16.size(), 4u);
  EXPECT_EQ(Utf16leToUtf8(u16), "\xE6\xB0\xB4x");
}

// Well-formed UTF-8 against the forms a code-page text or a damaged file holds.
TEST(Text, TellsWellFormedUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ASCII", "save: run 1\r\n", true},
      {"two, three and four bytes", "\xC3\xBC \xE9\x9B\xBB\xE6\xB1\xA0 \xF0\x9F\x94\x8B", true},
      {"the last character", "\xF4\x8F\xBF\xBF", true},
      {"code-page letter", "caf\xE9 ", false},
      {"code-page letters in a row", "\xC4\xD6", false},  // a lead byte, then no continuation
      {"cut at the end", "\xE9\x9B", false},
      {"stray continuation", "a\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"no such lead byte", "\xF8\x88\x80\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.what;
}

// The listing's number writers print what printf prints, byte for byte: every precision, for
// random single-precision values of every magnitude, values a rounding away from a tie or a
// power of ten, exact ties (rounded half to even), zeros of both signs, the extremes and
// subnormals, and values that are not single precision (handed on to the library).
TEST(Text, FixedAndExponentTextsAreThoseOfPrintf) {
  std::vector<double> values = {0.0,      -0.0,      0.0625,  0.1875,   1.0625,    2.5,     0.5,        1.5,
                                9.9995,   9.99951,   0.0005,  999.5,    99999.5,   1e10,    123456789.0, 1e-45,
                                1.17549435e-38, 3.4028235e38, 0.1, 1.0 / 3, 1e300, -1e-300, 0.30000000000000004};
  for (int p = -45; p <= 38; ++p) {
    float f = static_cast<float>(std::pow(10.0, p));
    for (int k = 0; k < 3; ++k) values.push_back(f), f = std::nextafter(f, 1e30f);
    f = static_cast<float>(std::pow(10.0, p));
    for (int k = 0; k < 3; ++k) f = std::nextafter(f, 0.0f), values.push_back(f);
  }
  // Ties of every place: k / 2^n with a 5 as the last decimal of its exact value.
  for (int n = 1; n <= 12; ++n)
    for (int k = 1; k < 64; k += 2) values.push_back(std::ldexp(k, -n));
  for (int i = -1000; i <= 1000; ++i) values.push_back(-0.5f + 0.001f * static_cast<float>(i));
  std::mt19937 rng(20261214);
  for (int i = 0; i < 50000; ++i) {
    const std::uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, 4);
    if (std::isfinite(f)) values.push_back(f);
  }
  char ours[400], theirs[400];
  int mismatches = 0;
  for (double v : values) {
    for (int d = 0; d <= 9; ++d) {
      for (bool exponent : {false, true}) {
        char* end = exponent ? platform::ExponentText(ours, ours + sizeof ours - 1, v, d)
                             : platform::FixedText(ours, ours + sizeof ours - 1, v, d);
        ASSERT_NE(end, nullptr);
        *end = 0;
        std::snprintf(theirs, sizeof theirs, exponent ? "%.*e" : "%.*f", d, v);
        if (std::strcmp(ours, theirs) != 0 && ++mismatches <= 10)
          ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << " with " << d << (exponent ? " e: " : " f: ")
                        << ours << " against " << theirs;
        if (!exponent) continue;
        // The listing's form: the exponent's leading zeros dropped.
        end = platform::ExponentText(ours, ours + sizeof ours - 1, v, d, 1);
        *end = 0;
        char* digits = std::strchr(theirs, 'e') + 2;
        while (digits[0] == '0' && digits[1] != 0) std::memmove(digits, digits + 1, std::strlen(digits));
        if (std::strcmp(ours, theirs) != 0 && ++mismatches <= 10)
          ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << " with " << d << " short e: " << ours
                        << " against " << theirs;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Too little room is refused, not overrun.
  EXPECT_EQ(platform::FixedText(ours, ours + 3, 12345.0f, 3), nullptr);
}
