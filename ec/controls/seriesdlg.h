// The settings dialogs of the two series: "Repetitive Runs" and "Multiplexer".
#pragma once
#include <cstdint>
#include <string>

#include "instrument/serialport.h"
#include "platform/dialog.h"
#include "platform/tabledialog.h"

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
  enum Message : std::int32_t { kMsgLinkFailed = 0, kMsgNoMultiplexer = 1 };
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

// "Experimental Parameters for Multiplexer" (template 575): the eight electrodes of one group.
class CMp35Par : public platform::TableDialog {
 public:
  CMp35Par();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  void OnOK() override;
  // Working copies shown by the dialog.
  std::int32_t m_on[8] = {}, m_scan[8] = {}, m_sens[8] = {};
  float m_potential[8] = {};
  // The record the caller fills and reads (scan of electrode 1 is never shown).
  std::int32_t m_recOn[8] = {}, m_recScan[8] = {}, m_recSens[8] = {};
  float m_recPotential[8] = {};
};

// The earlier-series "Multiplexer" (template 574): channels in groups of eight with their
// electrode parameters, kept in multiplexer files (.mpl). No command opens it.
class CMplxr35 : public platform::Dialog {
 public:
  CMplxr35();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnOK() override;
  void OnGroup(int group);  // 1-8
  void OnGroupParam(int group);
  void OnSetGroup();
  void OnRunMultiplexer();
  void OnBrowse();
  void OnSaveFile();
  void OnReadFile();
  enum Message : std::int32_t {
    kMsgLinkFailed = 0,
    kMsgNoMultiplexer = 1,
    kMsgNotMultiplexerFile = 7,
    kMsgExtension = 8,
    kMsgFileExists = 9
  };
  void ShowMultiplexerError(std::int32_t code);
  // The multiplexer file: 64 records of selection, on, scan, sensitivity index and potential, then
  // the "Group Param" word, little-endian, 1284 bytes. Writing truncates; a short file is read as
  // far as it goes, the rest keeps what the dialog held.
  bool WriteFile(const std::string& path);
  bool ReadFile(const std::string& path);

  static constexpr int kIdGroupFirst = 1348, kIdGroupParam = 1363, kIdGroup = 1311, kIdSetGroup = 1195,
                       kIdRead = 380, kIdSave = 381, kIdRunMultiplexer = 1310, kIdBase = 298, kIdBrowse = 1230,
                       kIdPromptNone = 201;
  static const int kParamButtons[8];

  std::int32_t m_selection[64] = {}, m_on[64] = {}, m_scan[64] = {}, m_sens[64] = {};
  float m_potential[64] = {};
  std::int32_t m_groupParam = 0, m_promptMode = -1, m_group = 1, m_model = 0, m_linkAnswered = 0, m_reply = 0,
               m_seriesRequested = 0;
  std::string m_baseName, m_folder;
  CSerialPort m_port;

 private:
  void ChannelsToBoxes();
  void BoxesToChannels();
  void MarkGroups(bool clearFirst);
};
