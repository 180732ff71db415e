// The peak search of the analysis reports on stored data files: one data file loaded,
// transformed as the report asks and searched for peaks in the range its technique gives.
#pragma once
#include <cstdint>
#include <string>

class CDataFile;
class CDataProc;
struct ExperimentParams;

// Loads a binary data file: -1 it cannot be opened, 0 it did not load (the data file showed
// why), 1 loaded.
int LoadDataFile(const std::string& path, CDataFile& rec);

// The range of one sweep segment s (1-based) of a cyclic or staircase voltammogram of n points.
void CvSegmentRange(const ExperimentParams& p, std::int32_t s, std::int32_t n, std::int32_t& start,
                    std::int32_t& end);

struct FilePeakOptions {
  int peakShape = 0;  // 0 peak, 1 diffusive, 2 sigmoidal
  int dataType = 0;   // 0 as measured, 1 semi-derivative, 2 derivative
  // Voltammograms are searched on their last sweep segment, or on the first segment of
  // their plotted range.
  bool lastSegment = true;
};

// Searches the peaks of a loaded data file into e (sized for the file's points); false when
// the file's technique has no peaks to report (only voltammetric techniques do).
bool SearchFilePeaks(const CDataFile& rec, const FilePeakOptions& o, CDataProc& e);

// The height of the first peak of e whose potential lies between from and to (either order)
// and whose height is not 0; false when there is none.
bool FirstPeakIn(const CDataProc& e, float from, float to, float& height);

// Writes a report text (lines ended by line feeds) with CR LF line ends; false when the file
// cannot be written.
bool WriteReportText(const std::string& path, const std::string& text);
