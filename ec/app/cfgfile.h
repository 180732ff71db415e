// The settings file (qev.cfg beside the program): header words, a fixed part of
// 1,204 bytes, then the graph font records, the two mechanism tables and five
// texts. Version 39 stored only the first bytes of the face names and of the
// mechanism tables; version 40 stores them whole. Both are read; 40 is written.
#pragma once
#include <cstdint>
#include <string>

#include "app/simsettings.h"

constexpr std::int32_t g_cfgVersionTruncated = 39;

// The document's part of the settings file.
struct CfgDocPart {
  SimSettings* sim = nullptr;
  std::string* mechanismText = nullptr;
  float* simValue = nullptr;       // of the live parameter record
  float* qcmReference = nullptr;   // of the live parameter record
};

enum class CfgReadResult {
  Ok,
  Missing,       // no file, or it cannot be opened
  OtherVersion,  // a settings file of another version: nothing changed
  Damaged,       // short or inconsistent: every value back at its default
};

// Reads the file into the settings globals and doc. A damaged file leaves the
// defaults in place (ResetAllSettings and a fresh doc part), never a partial read.
CfgReadResult ReadSettingsFile(const std::string& path, CfgDocPart doc);
// Serialises the settings and doc in the layout of version (39 or 40).
std::string SettingsFileBytes(const CfgDocPart& doc, std::int32_t version = 40);
// Writes the file in the current layout (through a temporary file and a rename); false on failure.
bool WriteSettingsFile(const std::string& path, const CfgDocPart& doc);
// Puts the doc part back at its defaults.
void ResetCfgDocPart(CfgDocPart doc);
