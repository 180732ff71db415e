// The one number and text formatting module. Every number-to-text conversion
// goes through here, in the C locale, with exponents of at least three digits
// ("1e-006") as the program's files and dialogs show them. Number reading
// accepts decimal numbers only (no "nan", "inf" or hexadecimal).
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// printf-style formatting in the C locale; floating conversions get three exponent digits.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list ap);
// Appends to out without a temporary string (for long listings).
void AppendFormat(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatV(std::string& out, const char* fmt, va_list ap);

// printf's "%.*f" and "%.*e" (two exponent digits at least, as in C) of v with 0-9 decimals,
// into [out, end): the end of the text, not terminated; nullptr when it does not fit. Exact
// and fast for single-precision values, the stored data's. exponentDigits 1 drops the
// exponent's leading zeros ("1.5e-7" for "1.5e-07"), as the listings show it.
char* FixedText(char* out, char* end, double v, int decimals);
char* ExponentText(char* out, char* end, double v, int decimals, int exponentDigits = 2);

// "%.*g" with the given precision.
std::string FormatG(double value, int precision = 6);
// A parameter's value as the plot's parameter list shows it: "0" for zero, "1e+5" and "2.5e-4"
// (at most four significant figures, exponent without leading zeros) outside 0.001 .. 1000,
// otherwise fixed with the decimals its size needs ("0.1", "12.5", "400").
std::string FormatShortValue(float v);

// Scans like "%lf": leading blanks skipped, text after the number ignored.
// Returns false when no number starts the text. Decimal forms only.
bool ScanDouble(std::string_view text, double& value, size_t* used = nullptr);
// Scans like "%d": leading blanks skipped, text after the number ignored.
bool ScanInt(std::string_view text, long& value, size_t* used = nullptr);
// Whole-text readers: the text must hold one number and nothing but blanks around it.
bool ParseDouble(std::string_view text, double& value);
bool ParseInt(std::string_view text, long& value);

// Text of the files: the "ANSI" code page is Windows-1252.
// Converts UTF-8 to Windows-1252; returns false when a character does not survive.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);
std::string AnsiToUtf8(std::string_view ansi);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes);
// UTF-16 little-endian bytes.
std::string Utf8ToUtf16le(std::string_view utf8);
std::string Utf16leToUtf8(std::string_view bytes);
// True when the text survives the ANSI code page unchanged.
bool SurvivesAnsi(std::string_view utf8);

std::string Trim(std::string_view s);
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
