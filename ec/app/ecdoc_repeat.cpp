// Control > Repetitive Runs and Control > Multiplexer: a series of runs through
// the run entry with prompts between them, numbered data files, the average
// and the result report.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/docservices.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "controls/runprompts.h"
#include "platform/ui.h"


namespace {

bool FileReadable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

int Prompt(CEcDoc& doc, int kind, const std::string& base, int next, int total, float interval) {
  return DocServices::Current().RunPrompt(doc, kind, base, next, total, interval);
}

}  // namespace

void CEcDoc::OnControlRepetitiveRuns() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  if (!DocServices::Current().RepeatDialog(*this)) return;
  RunRepetitiveSeries();
}

void CEcDoc::OnControlMultiplexer() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  if (!DocServices::Current().MultiplexDialog(*this)) return;
  RunMultiplexerSeries();
}

// One run through Control > Run Experiment; the queued repaint performs it. A request no paint
// has taken yet (a window the three-dimensional plot covered until the request has not painted
// again) runs here, in the document's window as a paint runs it, or with no window at all.
bool CEcDoc::PerformOneRun() {
  m_runFailed = 0;
  m_run.userStop = 0;
  OnControlRunExperiment();
  if (!m_runRequested) return false;  // refused before the run (a message was shown)
  platform::PumpMessages();
  if (m_runRequested && !m_run.runStarted) {
    if (!Views().empty() && Views().front() && m_runExperimentHook) {
      // A paint meanwhile only asks the run to redraw; the document's other windows show its data.
      m_runStarted = 1;
      m_workView = Views().front();
      m_runExperimentHook(*Views().front());
    } else {
      RunExperiment(nullptr);
    }
  }
  return !m_runFailed && !m_run.userStop;
}

// The present data as a single run leaves them: the run's data and parameters drawn (a series
// leaves the run entry's taking-over of the data to itself, and a plot derived from the data
// before the series is gone with them).
void CEcDoc::ShowSeriesRun() {
  CopyParamsToData();
  m_plotMode = kPlotSingle;
  PreparePlotData();
  m_dataDrawn = 1;
  UpdateAllViews();
}

// Empty base name: the series runs unsaved if the user agrees. Existing files:
// one question for all of them. False: the user declined.
bool CEcDoc::CheckSeriesFiles(const std::vector<std::string>& files, bool& saving) {
  saving = true;
  if (m_repeat.baseName.empty()) {
    platform::Beep();
    if (platform::MessageBox("No file base name is given. Data will not be saved. Do you still want to continue?",
                             "Warning", platform::Buttons::YesNo, platform::Icon::Warning) != platform::kIdYes)
      return false;
    saving = false;
    return true;
  }
  const auto count = std::count_if(files.begin(), files.end(), FileReadable);
  if (count == 0) return true;
  platform::Beep();
  return platform::MessageBox(std::to_string(count) + " files will be overridden. Do you still want to continue?",
                              "Warning", platform::Buttons::YesNo, platform::Icon::Warning) == platform::kIdYes;
}

bool CEcDoc::SaveSeriesFile(const std::string& base, int k) {
  const std::string bin = NumberedFile(base, k, ".bin");
  m_savePath = bin;
  m_currentFile = bin;
  const bool written = DocServices::Current().SaveDataTo(*this, bin);
  if (!written)
    platform::MessageBox("Can not open file for write.", "Error", platform::Buttons::Ok, platform::Icon::Stop);
  if (g_saveTextToo) {
    CopyParamsToData();
    const std::string txt = NumberedFile(base, k, ".txt");
    m_currentFile = txt;
    m_textPath = txt;
    dochooks::ListDataTo(*this, txt);
  }
  return written;
}

void CEcDoc::WriteRepeatReport(const std::string& base, int saved) {
  std::ofstream out(base + "Rep.txt", std::ios::binary | std::ios::trunc);
  if (!out) {
    platform::MessageBox("Can not open file for write.", "Error", platform::Buttons::Ok, platform::Icon::Stop);
    return;
  }
  for (int k = 1; k <= saved; ++k) {
    ReportData data;
    if (!DocServices::Current().ReadReportData(NumberedFile(base, k, ".bin"), data)) break;
    out << ReportLine(base, k, data, m_repeat.reportDataType, m_repeat.reportPeakShape);
  }
}

// As a single run ends: the data of the last run drawn, the window named after the last file
// saved when they are its data (unsaved runs as a single run names them).
void CEcDoc::ShowSeriesEnd(bool lastSaved) {
  m_fileName = lastSaved ? m_currentFile : "Run Unsaved";
  SetTitle(m_fileName);
  m_dataSaved = lastSaved ? 1 : 0;
  ShowSeriesRun();
}

void CEcDoc::RunRepetitiveSeries() {
  RepeatSettings& rs = m_repeat;
  const std::string base = RepeatBaseName(rs.baseName);
  rs.baseName = base;
  const int total = std::max<std::int32_t>(rs.runs, 1);
  std::vector<std::string> files;
  // Every file the series may write counts, the text listings and the report included.
  for (int k = 0; k <= total; ++k) {
    files.push_back(NumberedFile(base, k, ".bin"));
    if (g_saveTextToo) files.push_back(NumberedFile(base, k, ".txt"));
  }
  if (rs.reportEnable) files.push_back(base + "Rep.txt");
  bool saving = true;
  if (!CheckSeriesFiles(files, saving)) return;

  m_run.batchRun = 1;
  const std::int32_t length = std::min<std::int32_t>(m_arrayLength, g_maxPoints);
  std::fill(m_workY2.data(), m_workY2.data() + length, 0.0f);
  int saved = 0;
  bool lastSaved = false;  // the data held are those of the last file saved
  bool runEnded = false;   // a failed or stopped run skips the end block
  for (int r = 1; r <= total; ++r) {
    if (rs.promptMode == 2 && Prompt(*this, CRunPromptBase::kTrigger, base, r, total, 0) == platform::kIdCancel) {
      // The trigger was armed: leave the instrument idle.
      DocServices::Current().SendStopByte(*this);
      break;
    }
    if (!PerformOneRun()) {
      runEnded = true;
      break;
    }
    ShowSeriesRun();
    if (saving) {
      const float* y = m_workY.data();
      float* sum = m_workY2.data();
      for (std::int32_t i = 0; i < length; ++i) sum[i] += y[i];
      lastSaved = SaveSeriesFile(base, r);
      ++saved;
    }
    if (r < total) {
      int answer = platform::kIdOk;
      if (rs.promptMode == 0 && rs.interval > 0)
        answer = Prompt(*this, CRunPromptBase::kCountdown, base, r + 1, total, rs.interval);
      else if (rs.promptMode == 1) answer = Prompt(*this, CRunPromptBase::kManual, base, r + 1, total, 0);
      if (answer == platform::kIdCancel) break;
    } else if (rs.averaging && saving) {
      float* y = m_workY.data();
      const float* sum = m_workY2.data();
      for (std::int32_t i = 0; i < length; ++i) y[i] = sum[i] / static_cast<float>(total);
      lastSaved = SaveSeriesFile(base, 0);
    }
  }
  if (!runEnded) ShowSeriesEnd(lastSaved);
  if (saving && rs.reportEnable) WriteRepeatReport(base, saved);
  m_plotMode = kPlotSingle;
  m_run.batchRun = 0;
  platform::Beep();
}

void CEcDoc::RunMultiplexerSeries() {
  RepeatSettings& rs = m_repeat;
  const std::string base = RepeatBaseName(rs.baseName);
  rs.baseName = base;
  std::vector<std::string> files;
  int highest = 0;
  for (int c = 0; c < 64; ++c)
    if (g_multiplexSettings[c]) {
      files.push_back(NumberedFile(base, c + 1, ".bin"));
      if (g_saveTextToo) files.push_back(NumberedFile(base, c + 1, ".txt"));
      highest = c + 1;
    }
  bool saving = true;
  if (!CheckSeriesFiles(files, saving)) return;

  m_run.batchRun = 1;
  const std::int32_t length = std::min<std::int32_t>(m_arrayLength, g_maxPoints);
  std::fill(m_workY2.data(), m_workY2.data() + length, 0.0f);
  // The multiplexer keeps its own count (the highest channel): the repetitive runs' number of
  // runs stays as the user set it.
  if (highest > 0) m_multiplexSetting = highest;
  const std::int32_t total = m_multiplexSetting;
  bool first = true;
  bool ran = false, lastSaved = false;  // a run took place; the data held are its saved file's
  for (int c = 0; c < 64; ++c) {
    if (!g_multiplexSettings[c]) continue;
    platform::Sleep(500);
    if (rs.promptMode == 1 && !first &&
        Prompt(*this, CRunPromptBase::kManual, base, c + 1, total, 0) == platform::kIdCancel)
      break;
    if (rs.promptMode == 2 && Prompt(*this, CRunPromptBase::kTrigger, base, c + 1, total, 0) == platform::kIdCancel) {
      // The trigger prompt armed the instrument: stop it so that it is not left waiting.
      DocServices::Current().SendStopByte(*this);
      break;
    }
    first = false;
    m_multiplexWord = MultiplexerWord(c);
    std::int32_t reply = 0;
    const int link = DocServices::Current().SwitchMultiplexer(*this, m_multiplexWord, reply);
    m_multiplexReply = reply;
    if (link == 0 || reply == 0) {
      ShowError(link == 0 ? kMsgLinkFailed : kMsgNoMultiplexer);
      if (ran) ShowSeriesEnd(lastSaved);  // the channels measured before are shown as after a series
      m_run.batchRun = 0;
      return;
    }
    const bool done = PerformOneRun();
    ran = ran || done || m_runFailed || m_run.userStop;  // else refused before it started
    lastSaved = false;
    if (!done) break;
    ShowSeriesRun();
    if (saving) lastSaved = SaveSeriesFile(base, c + 1);
  }
  // The series ends as repetitive runs end: the last channel's data under the last file saved.
  if (ran)
    ShowSeriesEnd(lastSaved);
  else
    ShowSeriesRun();
  m_run.batchRun = 0;
}
