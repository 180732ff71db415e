// The settings dialogs of the two series: "Repetitive Runs" and "Multiplexer".
#pragma once
#include <cstdint>
#include <string>

#include "instrument/serialport.h"
#include "platform/dialog.h"

// The base filename of a chosen data file: the path without its extension (only a dot in
// the file name counts, so folders with dots stay whole) and the folder it lies in.
void SplitSeriesPath(const std::string& chosen, std::string& baseName, std::string& folder);

class CMrun : public platform::Dialog {
 public:
  // withTrigger false: the earlier-series twin without the "External Trigger" button.
  explicit CMrun(bool withTrigger = true);
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnBrowse();
  void OnRepetitiveRun();

  static constexpr int kIdAveraging = 302, kIdBase = 298, kIdRuns = 297, kIdPromptNone = 201,
                       kIdReport = 289, kIdDataType = 1162, kIdPeakShape = 1161, kIdInterval = 299,
                       kIdRepetitiveRun = 1309, kIdBrowse = 1230;

  std::int32_t m_averaging = 0;
  std::string m_baseName;
  std::int32_t m_runs = 0;
  std::int32_t m_promptMode = -1;
  std::int32_t m_reportEnable = 0;
  std::int32_t m_dataType = -1;
  std::int32_t m_peakShape = -1;
  std::int32_t m_interval = 0;
  std::int32_t m_seriesRequested = 0;
  std::string m_folder;
};

class CMrun41 : public CMrun {
 public:
  CMrun41() : CMrun(false) {}
};

class CMplexer : public platform::Dialog {
 public:
  CMplexer();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnOK() override;
  void OnBrowse();
  void OnSetCounterReference();
  void OnSetChannel();
  void OnRunMultiplexer();
  // Link check, then command 108 (counter/reference) or 109 (channel) with one word; the reply
  // byte is kept in m_reply. "Link Failed." when the instrument does not answer.
  void SendMultiplexerCommand(std::int32_t code);
  void ShowMultiplexerError(std::int32_t code);
  // Check box id of channel c (1-64).
  static int ChannelControl(int channel);

  static constexpr int kIdPromptNone = 201, kIdBase = 298, kIdBrowse = 1230, kIdIndividual = 204,
                       kIdSetCounterRef = 1380, kIdChannel = 1311, kIdSetChannel = 1195, kIdRunMultiplexer = 1310;

  std::int32_t m_promptMode = -1;
  std::string m_baseName;
  std::int32_t m_channel = 0;
  std::int32_t m_counterReference = -1;
  CSerialPort m_port;
  std::int32_t m_linkAnswered = 0;
  std::int32_t m_seriesRequested = 0;
  std::int32_t m_selection[64] = {};
  std::int32_t m_model = 0;
  std::int32_t m_reply = 0;
  std::int32_t m_channelWord = 0;
  std::string m_folder;
};
