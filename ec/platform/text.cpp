/*
 * Turns numbers into text and text into numbers, and converts strings between UTF-8, Windows-1252
 * and UTF-16LE. The printf-style functions all lead to FormatInto, which walks the format string
 * itself so that it can widen exponents. Reading takes two steps: ScanNumberText finds where a
 * decimal number begins and ends, then std::from_chars reads that stretch, and the Parse functions
 * also check what follows it. The encoding functions share Convert, which opens and closes its own
 * converter, so no state passes from one call to the next.
 */
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Pads the exponent of one formatted floating number to three digits.
void WidenExponent(std::string& s) {
  // For "1.5e-06" the digits start after the sign and n is 2, so one zero goes in: "1.5e-006".
  // Text without an exponent is left alone.
  size_t e = s.find_first_of("eE");
  if (e == std::string::npos || e + 2 > s.size()) return;
  size_t d = e + 1;
  if (s[d] == '+' || s[d] == '-') ++d;
  size_t end = d;
  while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
  size_t n = end - d;
  if (n > 0 && n < 3) s.insert(d, 3 - n, '0');
}

// Copies plain text through and handles one conversion at a time, appending to out. Arguments must
// be taken from ap in exactly the order and type the format names, since one wrong read shifts all
// later ones. ap is used up on return.
void FormatInto(std::string& out, const char* fmt, va_list ap) {
  char spec[64];
  char buf[512];
  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    if (p[1] == '%') {
      out.push_back('%');
      p += 2;
      continue;
    }
    // Collect one conversion: flags, width, precision, length, conversion.
    const char* start = p++;
    bool flags = false, width = false;
    int precision = -1;
    while (*p && std::strchr("-+ #0", *p)) {
      flags = true;
      ++p;
    }
    // Width and precision given as '*' come before the value in the argument list, so they are
    // taken now and kept for the snprintf calls in emit.
    int starArgs[2];
    int stars = 0;
    if (*p == '*') {
      starArgs[stars++] = va_arg(ap, int);
      width = true;
      ++p;
    } else {
      while (std::isdigit(static_cast<unsigned char>(*p))) {
        width = true;
        ++p;
      }
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        starArgs[stars++] = va_arg(ap, int);
        precision = starArgs[stars - 1];
        ++p;
      } else {
        // A point without digits means precision 0, not the default of 6.
        precision = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) precision = precision * 10 + (*p++ - '0');
      }
    }
    // A single 'h' needs no count: short values are promoted to int when passed, and the copied
    // specification still carries the 'h' for snprintf.
    int longs = 0;
    bool sizeT = false;
    while (*p && std::strchr("hlLqjzt", *p)) {
      if (*p == 'l') ++longs;
      if (*p == 'z' || *p == 't' || *p == 'j') sizeT = true;
      ++p;
    }
    char conv = *p ? *p++ : '\0';
    size_t len = static_cast<size_t>(p - start);
    // A specification of 64 characters or more leaves no room in spec for its terminator, and one
    // cut off by the end of the format has no conversion. Both are written out as they stand.
    if (len >= sizeof(spec) || conv == '\0') {
      out.append(start, len);
      continue;
    }
    // The common plain floating conversions go straight to the number writer (same digits
    // as printf in the C locale), without the C library's formatter.
    if (!flags && !width && std::strchr("eEfFgG", conv)) {
      double v = va_arg(ap, double);
      // Covers a missing precision and also a negative one passed through '*', which printf treats
      // as missing.
      if (precision < 0) precision = 6;
      std::chars_format fmt = (conv == 'e' || conv == 'E')   ? std::chars_format::scientific
                              : (conv == 'f' || conv == 'F') ? std::chars_format::fixed
                                                             : std::chars_format::general;
      auto r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision);
      if (r.ec == std::errc()) {
        // Marks where this number starts in out, so that the changes to case and exponent below
        // touch nothing written before it.
        size_t at = out.size();
        out.append(buf, static_cast<size_t>(r.ptr - buf));
        // std::to_chars writes lower case only.
        if (conv == 'E' || conv == 'G')
          for (size_t i = at; i < out.size(); ++i) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
        if (conv != 'f' && conv != 'F') {
          std::string_view tail(out.data() + at, out.size() - at);
          size_t e = tail.find_first_of("eE");
          if (e != std::string_view::npos) {
            // The same widening as WidenExponent, done in place at the end of out: "1e-06" has two
            // exponent digits and becomes "1e-006".
            size_t d = at + e + 1;
            if (d < out.size() && (out[d] == '+' || out[d] == '-')) ++d;
            size_t n = out.size() - d;
            if (n > 0 && n < 3) out.insert(d, 3 - n, '0');
          }
        }
        continue;
      }
      // Reached when the text does not fit in buf, as with "%.600f". The value has already been
      // taken from ap, so it must be formatted here: going on to emit would read a second
      // argument.
      const char fmt2[] = {'%', '.', '*', conv, '\0'};
      // snprintf returns the length it wanted to write, which may exceed buf, hence the limit on
      // the append.
      int n = std::snprintf(buf, sizeof buf, fmt2, precision, v);
      if (n > 0) out.append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
      continue;
    }
    std::memcpy(spec, start, len);
    spec[len] = '\0';
    std::string piece;
    // Formats one value of whatever type the conversion calls for, passing on any '*' arguments.
    // The first snprintf also measures: a string of 600 characters returns 600, so piece grows to
    // 601 bytes and the value is formatted again. On a negative return piece stays empty.
    auto emit = [&](auto value) {
      int n;
      if (stars == 0) n = std::snprintf(buf, sizeof buf, spec, value);
      else if (stars == 1) n = std::snprintf(buf, sizeof buf, spec, starArgs[0], value);
      else n = std::snprintf(buf, sizeof buf, spec, starArgs[0], starArgs[1], value);
      if (n < 0) return;
      if (static_cast<size_t>(n) < sizeof buf) {
        piece.assign(buf, static_cast<size_t>(n));
      } else {
        piece.resize(static_cast<size_t>(n) + 1);
        if (stars == 0) std::snprintf(piece.data(), piece.size(), spec, value);
        else if (stars == 1) std::snprintf(piece.data(), piece.size(), spec, starArgs[0], value);
        else std::snprintf(piece.data(), piece.size(), spec, starArgs[0], starArgs[1], value);
        // Drops the terminator, for which snprintf needed a byte.
        piece.pop_back();
      }
    };
    switch (conv) {
      case 'd': case 'i':
        // Relies on long being as wide as size_t, ptrdiff_t and intmax_t, as on 64-bit Linux.
        if (sizeT) emit(va_arg(ap, long));
        else if (longs >= 2) emit(va_arg(ap, long long));
        else if (longs == 1) emit(va_arg(ap, long));
        else emit(va_arg(ap, int));
        break;
      case 'u': case 'x': case 'X': case 'o':
        if (sizeT) emit(va_arg(ap, unsigned long));
        else if (longs >= 2) emit(va_arg(ap, unsigned long long));
        else if (longs == 1) emit(va_arg(ap, unsigned long));
        else emit(va_arg(ap, unsigned));
        break;
      case 'c': emit(va_arg(ap, int)); break;
      case 's': {
        const char* s = va_arg(ap, const char*);
        // Passing a null pointer to snprintf for %s is undefined, so the replacement text is
        // chosen here.
        emit(s ? s : "(null)");
        break;
      }
      case 'p': emit(va_arg(ap, void*)); break;
      // Floating conversions with flags or a width come here, because the short path above does no
      // padding.
      case 'e': case 'E': case 'g': case 'G': case 'f': case 'F': case 'a': case 'A':
        emit(va_arg(ap, double));
        if (conv != 'f' && conv != 'F') WidenExponent(piece);
        break;
      // An unknown conversion is copied as written and takes no argument.
      default:
        piece.assign(start, len);
        break;
    }
    out += piece;
  }
}

// Finds the number that starts text after any blanks, without computing its value. For "
// -12.5e3x" begin is 2, at the sign, and end is 9, just before the x. On failure end is not set,
// so callers must test the result first.
bool ScanNumberText(std::string_view text, size_t& begin, size_t& end, bool allowFraction) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (allowFraction && i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Digits on either side of the point count, so "5." and ".5" pass while "-" and "." alone do
  // not.
  if (digits == 0) return false;
  // An exponent belongs to the number only if it has digits. "12e+" ends after the 12 and leaves
  // "e+" as following text.
  if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  end = i;
  return true;
}

// Converts in to another encoding. lossless may be null; it is set false when a character had to
// be replaced or the converter could not be opened, and in the latter case the result is empty.
std::string Convert(const char* to, const char* from, std::string_view in, bool* lossless) {
  if (lossless) *lossless = true;
  // ASCII text reads the same in UTF-8 and Windows-1252: no converter is opened for it (the
  // first opening in a process loads the conversion module).
  auto asciiBased = [](const char* e) { return std::strcmp(e, "UTF-8") == 0 || std::strcmp(e, "WINDOWS-1252") == 0; };
  // UTF-16LE is excluded because even its ASCII characters take two bytes. A single byte of 0x80
  // or more sends the whole text to iconv.
  if (asciiBased(to) && asciiBased(from)) {
    size_t k = 0;
    while (k < in.size() && static_cast<unsigned char>(in[k]) < 0x80) ++k;
    if (k == in.size()) return std::string(in);
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (lossless) *lossless = false;
    return {};
  }
  std::string out;
  // Only a first guess at the size; the loop doubles the buffer when it runs out.
  out.resize(in.size() * 4 + 16);
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r != static_cast<size_t>(-1)) break;
    // The output is full, but iconv has already moved its pointers past what it converted, so the
    // loop resumes there. Resizing may move the buffer, which is why outp is rebuilt from the used
    // length.
    if (errno == E2BIG) {
      size_t used = out.size() - outLeft;
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // A character that cannot be converted, or a broken sequence: replace with '?'.
    if (lossless) *lossless = false;
    // The failure may come just when the output is exactly full, so room is made before the
    // replacement is written.
    if (outLeft == 0) {
      size_t used = out.size() - outLeft;
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outLeft = out.size() - used;
    }
    *outp++ = '?';
    --outLeft;
    // Skip one input unit (one byte, or one UTF-8 sequence).
    size_t skip = 1;
    if (std::strcmp(from, "UTF-8") == 0) {
      unsigned char c = static_cast<unsigned char>(*inp);
      // The lead byte tells the length, so the three bytes E4 B8 AD, absent from Windows-1252,
      // yield one replacement and not three.
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    } else if (std::strcmp(from, "UTF-16LE") == 0) {
      skip = 2;
    }
    // A sequence cut off at the end may claim more bytes than remain. Without the limit inLeft
    // would wrap round to a huge count.
    skip = std::min(skip, inLeft);
    inp += skip;
    inLeft -= skip;
  }
  out.resize(out.size() - outLeft);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string FormatV(const char* fmt, va_list ap) {
  std::string out;
  FormatInto(out, fmt, ap);
  return out;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = FormatV(fmt, ap);
  va_end(ap);
  return s;
}

void AppendFormatV(std::string& out, const char* fmt, va_list ap) { FormatInto(out, fmt, ap); }

void AppendFormat(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  FormatInto(out, fmt, ap);
  va_end(ap);
}

// FormatG(1e-6) gives "1e-006", since this goes through FormatInto like the rest.
std::string FormatG(double value, int precision) { return Format("%.*g", precision, value); }

// Picks scientific or fixed notation by size, then strips zeros that say nothing.
std::string FormatShortValue(float v) {
  const double a = std::fabs(static_cast<double>(v));
  // Also turns negative zero into a plain "0".
  if (a == 0.0) return "0";
  std::string s;
  if (a < 0.000999 || a > 1000.0001) {
    // 0.00025 gives "2.500e-004"; two zeros go from the mantissa and two from the exponent,
    // leaving "2.5e-4". For 100000 all three decimals go and the point with them: "1e+5".
    s = Format("%.3e", static_cast<double>(v));
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e), exp = s.substr(e);
    int removed = 0;
    while (removed < 3 && !mant.empty() && mant.back() == '0') mant.pop_back(), ++removed;
    if (removed == 3 && !mant.empty() && mant.back() == '.') mant.pop_back();
    // The exponent without its leading zeros: 1.234e-005 -> 1.234e-5.
    size_t d = 1;
    if (d < exp.size() && (exp[d] == '+' || exp[d] == '-')) ++d;
    // Stops before the last digit, so an exponent keeps at least one.
    size_t z = d;
    while (z + 1 < exp.size() && exp[z] == '0') ++z;
    exp.erase(d, z - d);
    s = mant + exp;
  } else {
    const double t = std::trunc(static_cast<double>(v));
    // Values within 0.0001 above a whole number in size print as that number: 12.00005 gives "12".
    // Small values cannot fall to "0" here, because this branch starts at 0.000999.
    if (std::fabs(static_cast<double>(v) - t) < 0.0001) {
      s = Format("%.0f", static_cast<double>(v));
    } else {
      const char* fmt = a < 0.009999  ? "%.6f"
                        : a < 0.09999 ? "%.5f"
                        : a < 0.9999  ? "%.4f"
                        : a < 9.9999  ? "%.3f"
                        : a < 99.9999 ? "%.1f"
                                      : "%.0f";
      s = Format(fmt, static_cast<double>(v));
      // 0.1 is written "0.1000" and trimmed to "0.1". Text from "%.0f" must be left out, or 120.4,
      // written "120", would lose a zero that counts.
      if (std::string(fmt) != "%.0f")
        while (s.size() > 2 && s.back() == '0') s.pop_back();
    }
  }
  double back = 0;
  if (ScanDouble(s, back) && back == 0.0) s = "0";
  return s;
}

namespace {
// The power of ten of the first significant digit of a decimal number without its sign
// (digits, an optional point, an optional exponent): 2 for "123.4", -3 for "0.0012e0",
// 5 for "1E5". Saturates far beyond any double's range; 0 for a number without a
// significant digit.
long long DecimalPower(std::string_view num) {
  // Holds each count to a limit, so that the sums and the multiplication by ten stay far inside
  // long long.
  constexpr long long kFar = 1000000000LL;
  long long intDigits = 0, leadingZeros = 0;
  bool pointSeen = false, significant = false;
  size_t i = 0;
  for (; i < num.size(); ++i) {
    char c = num[i];
    if (c == '.') {
      pointSeen = true;
    } else if (c >= '0' && c <= '9') {
      // Zeros before the first significant digit shift the power only after the point; "007" has
      // one integer digit and power 0.
      if (!significant && c == '0') {
        if (pointSeen) ++leadingZeros;
        continue;
      }
      significant = true;
      if (!pointSeen && intDigits < kFar) ++intDigits;
    } else {
      break;
    }
  }
  if (!significant) return 0;
  // "0.0012" has two zeros after the point, so -2 - 1 gives -3; "123.4" has three integer digits
  // and gives 2.
  long long power = intDigits > 0 ? intDigits - 1 : -std::min(leadingZeros, kFar) - 1;
  if (i < num.size() && (num[i] == 'e' || num[i] == 'E')) {
    ++i;
    bool negExp = i < num.size() && num[i] == '-';
    if (i < num.size() && (num[i] == '-' || num[i] == '+')) ++i;
    long long exp = 0;
    for (; i < num.size() && num[i] >= '0' && num[i] <= '9'; ++i) exp = std::min(exp * 10 + (num[i] - '0'), kFar);
    power += negExp ? -exp : exp;
  }
  return power;
}
}  // namespace

// Reads the number at the start of text; used receives the offset just past it, counted from the
// start of text with its blanks. On failure value and used keep what they held.
bool ScanDouble(std::string_view text, double& value, size_t* used) {
  size_t b, e;
  if (!ScanNumberText(text, b, e, true)) return false;
  std::string_view num = text.substr(b, e - b);
  bool neg = false;
  // std::from_chars does not accept a leading '+', so the sign is taken off here and applied at
  // the end.
  if (!num.empty() && (num[0] == '+' || num[0] == '-')) {
    neg = num[0] == '-';
    num.remove_prefix(1);
  }
  double v = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large: the nearest representable; too small: zero. Which one is told by the power
    // of ten of the first significant digit, whatever the spelling ("1E-999", "0.000...1").
    v = DecimalPower(num) < 0 ? 0.0 : 1.7976931348623157e308;
  } else if (r.ec != std::errc()) {
    return false;
  }
  value = neg ? -v : v;
  if (used) *used = e;
  return true;
}

// Stops at a point or exponent: "12.7" gives 12 with used at 2.
bool ScanInt(std::string_view text, long& value, size_t* used) {
  size_t b, e;
  if (!ScanNumberText(text, b, e, false)) return false;
  std::string_view num = text.substr(b, e - b);
  bool neg = false;
  if (!num.empty() && (num[0] == '+' || num[0] == '-')) {
    neg = num[0] == '-';
    num.remove_prefix(1);
  }
  unsigned long long v = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  // Too large a magnitude is held at the greatest 64-bit signed value, which can also be negated
  // without overflow.
  if (r.ec != std::errc() || v > 0x7FFFFFFFFFFFFFFFull) v = 0x7FFFFFFFFFFFFFFFull;
  value = neg ? -static_cast<long>(v) : static_cast<long>(v);
  if (used) *used = e;
  return true;
}

namespace {
// True for empty text, so a number may end exactly where the text does.
bool OnlyBlanks(std::string_view s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

// "12 " is accepted and "12 mm" refused; value is written only once the whole text has passed.
bool ParseDouble(std::string_view text, double& value) {
  size_t used = 0;
  double v;
  if (!ScanDouble(text, v, &used) || !OnlyBlanks(text.substr(used))) return false;
  value = v;
  return true;
}

// "12.5" is refused, because ScanInt stops at the point and ".5" is not blank.
bool ParseInt(std::string_view text, long& value) {
  size_t used = 0;
  long v;
  if (!ScanInt(text, v, &used) || !OnlyBlanks(text.substr(used))) return false;
  value = v;
  return true;
}

// A false return still leaves the converted text in ansi, with the lost characters replaced,
// unless no converter could be opened.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
  bool ok = true;
  ansi = Convert("WINDOWS-1252", "UTF-8", utf8, &ok);
  return ok;
}

std::string AnsiToUtf8(std::string_view ansi) {
  // Windows-1252 leaves five bytes unassigned; they pass through as the C1 controls.
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  size_t runStart = 0;
  // Runs one step past the last byte so that the final stretch is converted too.
  for (size_t i = 0; i <= ansi.size(); ++i) {
    bool end = i == ansi.size();
    unsigned char c = end ? 0 : static_cast<unsigned char>(ansi[i]);
    bool hole = !end && (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D);
    if (end || hole) {
      // The test skips empty stretches, as between two unassigned bytes in a row.
      if (i > runStart) out += Convert("UTF-8", "WINDOWS-1252", ansi.substr(runStart, i - runStart), nullptr);
      if (hole) {
        // U+0080 to U+00BF are written in UTF-8 as C2 and the same byte, so 0x81 becomes C2 81.
        out.push_back(static_cast<char>(0xC2));
        out.push_back(static_cast<char>(c));
      }
      runStart = i + 1;
    }
  }
  return out;
}

// Checks one sequence at a time and stops at the first bad one. Empty input counts as well formed.
bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the length and the range the second byte may take (RFC 3629).
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms. The narrower
    // second-byte ranges below do the rest: E0 and F0 exclude overlong forms, ED surrogates, and
    // F4 values past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    // The length test must come first, or a sequence cut off at the end would be read past the
    // buffer.
    if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::string Utf8ToUtf16le(std::string_view utf8) { return Convert("UTF-16LE", "UTF-8", utf8, nullptr); }

std::string Utf16leToUtf8(std::string_view bytes) {
  // An odd last byte is half a UTF-16 unit and is dropped before conversion.
  if (bytes.size() % 2) bytes.remove_suffix(1);
  return Convert("UTF-8", "UTF-16LE", bytes, nullptr);
}

bool SurvivesAnsi(std::string_view utf8) {
  std::string a;
  return Utf8ToAnsi(utf8, a);
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Works byte by byte, so a UTF-8 letter of several bytes is not changed as one letter. The cast to
// unsigned char is needed because std::tolower is undefined for negative values other than EOF.
std::string ToLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string ToUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Equal lengths let one index serve both strings below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace platform
