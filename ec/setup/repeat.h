// Repetitive and multiplexer runs: their settings, the numbered file names,
// the channel switching word and the lines of the result report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "setup/params.h"

struct RepeatSettings {
  std::int32_t runs = 1;            // 1-999999
  float interval = 0;               // s between runs (prompt mode 0)
  std::int32_t promptMode = 0;      // 0 none, 1 manual, 2 external trigger (shared with the multiplexer)
  std::int32_t averaging = 0;
  std::string baseName;             // full path, without extension (shared with the multiplexer)
  std::int32_t reportEnable = 0;
  std::int32_t reportDataType = 0;  // 0 original, 1 semi-derivative, 2 derivative
  std::int32_t reportPeakShape = 0; // 0 default, 1 Gaussian, 2 diffusive, 3 sigmoidal
};

// The base name cut at its last "." (a name ending in ".bin" loses it).
std::string RepeatBaseName(const std::string& name);
// B<k>.bin, B<k>.txt; the run number in decimal without leading zeros.
std::string NumberedFile(const std::string& base, int k, const char* ext);
// The multiplexer word of channel c (0-based): (c + 1) x 256 + (7 - c mod 8) x 16 + c div 8.
std::int32_t MultiplexerWord(int channel);

// One data file as the report reads it.
struct ReportData {
  ExperimentParams params;     // the file's parameters (technique, segment count, ...)
  std::int32_t dateTime[6] = {};  // year, month, day, hour, minute, second
  float residualCurrent = 0;   // bulk electrolysis: the residual current of the file
  std::vector<float> x, y;     // n points (y may hold two or three curves one after the other)
  std::int32_t n = 0;
};

// "B<k>.bin\t", the date ("Jan. 5, 2024"; no month name for a month outside 1-12),
// "\thh:mm:ss\t", then the technique's results and a line feed.
std::string ReportLine(const std::string& base, int k, const ReportData& d, int dataType, int peakShape);
// The results of one file (the text after the time).
std::string ReportResults(const ReportData& d, int dataType, int peakShape);
