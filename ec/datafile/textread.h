// Readers of text data files: the program's own listing (".txt", ".csv") and
// the older text layout, and the reader of the retrieve file of a run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
struct RetrieveData {
  ExperimentParams params;  // the header's values (fields the header does not hold keep their values)
  std::int32_t dateTime[6] = {};
  std::int32_t technique = 0;
  std::int32_t pointCount = 0;
  std::int32_t curves = 0;
  bool secondChannel = false;
};
// Result of the header check.
enum class RetrieveStatus { Ok, NoTag, Short };
// Reads the header (tag, date, technique) of bytes; Short when fewer than 32 bytes.
RetrieveStatus ReadRetrieveStart(const std::uint8_t* data, std::size_t size, RetrieveData& out);
// Reads header words 8-168 into out.params and the data section into x and y
// (capacity points each); out.pointCount gets the points read. ecnMode: the noise
// mode in force (chooses one or two curves of noise measurement).
void ReadRetrieveBody(const std::uint8_t* data, std::size_t size, RetrieveData& out, float* x, float* y,
                      std::size_t capacity, std::int32_t ecnMode);
