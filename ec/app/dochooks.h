// Functions of the document's work that the document and the view call, and the program's
// document services (ec/app/wiring.cpp) stand on (each is defined beside the work it belongs to).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CEcDoc;
struct ReportData;

namespace dochooks {
// Control > Repetitive Runs and Control > Multiplexer: the settings dialogs, the prompts
// between runs, the text listing of a numbered save and the report's file reader
// (ecdoc_controls.cpp).
bool RepeatDialog(CEcDoc& doc);
bool MultiplexDialog(CEcDoc& doc);
int RunPrompt(CEcDoc& doc, int kind, const std::string& base, int next, int total, float interval);
bool ListDataTo(CEcDoc& doc, const std::string& path);
bool ReadReportData(const std::string& path, ReportData& out);
// The impedance zero file's technique, point count and x values (ecdoc_files.cpp).
bool ReadZeroFile(const std::string& path, std::int32_t& technique, std::int32_t& pointCount, std::vector<float>& x);
// The CV fit that runs, and its stop request (ecdoc_cvfit.cpp).
bool CvFitRunning();
void StopCvFit();
// Runs g_macroText once it is checked (ecdoc_macro.cpp).
void RunCheckedMacro(CEcDoc& doc);
// The names of a technique for the text file reader (ecdoc_listing.cpp).
void TextTechniqueNames(std::int32_t technique, std::int32_t polarographic, std::int32_t stripping,
                        std::string& abbrev, std::string& name);
}  // namespace dochooks
