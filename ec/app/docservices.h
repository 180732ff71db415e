// What the document asks of the instrument, of the series of runs and of the macro language:
// one interface, so that the program and the tests each put theirs in place. The program
// installs its own at start-up (ec/app/wiring.cpp). This base is the document with nothing
// attached: runs and readings fail, no accessory answers, the series' dialogs are not shown and
// their numbered files neither written nor read, the prompts between runs are plain question
// boxes, no macro runs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/draw.h"

class CEcDoc;
struct RunControl;
struct ReportData;
struct RunnerSettings;
struct RunnerResults;

class DocServices {
 public:
  virtual ~DocServices() = default;

  // Runs a filled runner (setup/runentry.h) under the caller's run control; 1 completed, 0 refused
  // or failed (the runner said why).
  virtual int RunRunner(RunControl& control, RunnerSettings& s, RunnerResults& out, platform::DrawContext* dc);
  // The open-circuit potential (V) before a run; NaN when it could not be read.
  virtual float ReadOcp(RunControl& control, const RunnerSettings& s);
  // The accessory query: 0 link failed, 1 no reply, else the reply byte + 2.
  virtual std::int32_t QueryAccessory(std::int32_t model);
  // Writes the stop byte to the instrument.
  virtual void SendStopByte(CEcDoc& doc);
  // Switches the multiplexer to word; returns the link result (1 answered) and the reply word.
  virtual int SwitchMultiplexer(CEcDoc& doc, std::int32_t word, std::int32_t& reply);
  // The settings dialogs of Repetitive Runs and Multiplexer; true when the series is to start.
  virtual bool RepeatDialog(CEcDoc& doc);
  virtual bool MultiplexDialog(CEcDoc& doc);
  // The prompt between runs (kind: CRunPromptBase::Kind); IDOK or IDCANCEL.
  virtual int RunPrompt(CEcDoc& doc, int kind, const std::string& base, int next, int total, float interval);
  // Saves the present data as a binary data file at path (a numbered save of a series); false
  // when it could not be written.
  virtual bool SaveDataTo(CEcDoc& doc, const std::string& path);
  // Reads a binary data file for the series' report; false when it cannot be opened or read.
  virtual bool ReadReportData(const std::string& path, ReportData& out);
  // Checks and runs g_macroText.
  virtual void RunMacro(CEcDoc& doc);

  // The services in use.
  static DocServices& Current();
  // Puts s in use (nullptr: this base); returns the one that was.
  static DocServices* Install(DocServices* s);
};
