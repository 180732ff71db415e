// Readers of text data files: the program's own listing (".txt", ".csv") and
// the older text layout, and the reader of the retrieve file of a run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "instrument/retrieve.h"
#include "platform/hook.h"
#include "setup/params.h"

class CDataFile;

// Reads a text data file into rec; 1 when the data set was read, else 0 (the
// reason has been shown). rec is filled only as far as the read got; callers use
// it only on 1.
int ReadTextFile(CDataFile& rec, const std::string& path);
// The same on text held in memory (tests, the fuzz target).
int ReadTextMemory(CDataFile& rec, const void* data, std::size_t size);

// Names of a technique index and its flags (installed by the application: the
// technique descriptor). Unset: the names stay as the file gave them.
extern platform::Hook<void(std::int32_t technique, std::int32_t polarographic, std::int32_t stripping,
                           std::string& abbrev, std::string& name)>
    g_textTechniqueNames;

// ---- Retrieve file ----
// Read as a stream: the reader holds one record at a time, whatever the file's size.
class DataStream;
struct RetrieveData {
  ExperimentParams params;  // the header's values (fields the header does not hold keep their values)
  std::int32_t dateTime[6] = {};
  std::int32_t technique = 0;
  std::int32_t pointCount = 0;
  std::int32_t curves = 0;
  bool secondChannel = false;
  // The header's words as read (headerBytes of them are there; the rest are 0).
  std::uint8_t header[retrieve::kHeaderBytes] = {};
  std::size_t headerBytes = 0;
  // Sweep-step functions: the segments' point counts after the header (segmentWords of them).
  std::int32_t segmentPoints[retrieve::kSweepStepSegmentWords] = {};
  int segmentWords = 0;
  bool endsInsideAPoint = false;  // the file ends inside a record: the points before it are read
};
// Result of the header check.
enum class RetrieveStatus { Ok, NoTag, Short };
// Reads the header from the start of in (tag, date and technique into out; the whole header is
// kept for the body); Short when fewer than 32 bytes.
RetrieveStatus ReadRetrieveStart(DataStream& in, RetrieveData& out);
// Reads header words 8-168 into out.params and the data section that follows the header in in
// into x and y (capacity points each); out.pointCount gets the points read. ecnMode: the noise
// mode in force (chooses one or two curves of noise measurement).
void ReadRetrieveBody(DataStream& in, RetrieveData& out, float* x, float* y, std::size_t capacity,
                      std::int32_t ecnMode);
// What in the header no run writes (a value out of every range it can have, or not a number), as
// "Init E -1.7e+38 V is outside -10 to 10 V"; "" when every value is one a run may have.
std::string RetrieveHeaderOutOfRange(const RetrieveData& d);
// The largest retrieve file a run of the header's technique writes: the header, the sweep-step
// prefix and kMaxRetrieveRecords records of its layout. 0 where the layout sets no bound: an
// averaged layout takes one record per reading for as long as the run goes on, and the reader
// averages any number of them in place; a technique without records is read no further.
std::uint64_t RetrieveFileLimit(const RetrieveData& d, std::int32_t ecnMode);
// Completes the header of the retrieve file at path that a run wrote before it began: the
// date and parameters of the run's data as the run left them (params, as the document keeps
// them), so that File > Retrieve gives back what a save keeps. The words that decide the
// records' layout stay as the run wrote its records. False when the file is not a retrieve file
// of params' technique or cannot be written.
bool CompleteRetrieveHeader(const std::string& path, const ExperimentParams& params);
// A cyclic voltammogram's points per segment: those of its first leg from Init E (`first`) and of
// each later segment (`window`), at the interval si (the data's own where they tell it, else 0 for
// the parameters'); false for another technique, a reversed scan or parameters that tell none.
bool CvSegmentPoints(const ExperimentParams& p, double si, double* first, double* window);
// The points of all the segments the parameters name (0 when CvSegmentPoints tells none).
double SweepPointsPlanned(const ExperimentParams& p, double si);
// The header a run of these parameters writes (its date the parameters' date).
retrieve::Header RetrieveHeaderOf(const ExperimentParams& params);
// The most records a run keeps: the largest data length.
constexpr std::uint64_t kMaxRetrieveRecords = kLargestDataLength;
// The same on bytes held in memory (tests, the fuzz target): Start on the file's start, Body on
// the whole file again (its header is read anew).
RetrieveStatus ReadRetrieveStart(const std::uint8_t* data, std::size_t size, RetrieveData& out);
void ReadRetrieveBody(const std::uint8_t* data, std::size_t size, RetrieveData& out, float* x, float* y,
                      std::size_t capacity, std::int32_t ecnMode);
