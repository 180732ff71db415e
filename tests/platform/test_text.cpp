#include <gtest/gtest.h>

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
