// The series' dialogs and prompts: Control > Repetitive Runs and Control > Multiplexer
// open their settings dialogs here, the runs are spaced by the run prompts, numbered
// saves get their text listing and the report reads the saved files back.
#include <algorithm>
#include <filesystem>

#include "app/dochooks.h"
#include "app/ecdoc.h"
#include "base/settings.h"
#include "controls/runprompts.h"
#include "controls/seriesdlg.h"
#include "datafile/datafile.h"
#include "instrument/wire.h"
#include "platform/ui.h"

namespace dochooks {

bool RepeatDialog(CEcDoc& doc) {
  RepeatSettings& rs = doc.m_repeat;
  CMrun dlg;
  dlg.m_averaging = rs.averaging;
  dlg.m_baseName = rs.baseName;
  dlg.m_runs = rs.runs;
  dlg.m_promptMode = rs.promptMode;
  dlg.m_reportEnable = rs.reportEnable;
  dlg.m_dataType = rs.reportDataType;
  dlg.m_peakShape = rs.reportPeakShape;
  dlg.m_interval = static_cast<std::int32_t>(rs.interval);
  dlg.m_folder = g_lastDataDir;
  if (dlg.DoModal() != platform::kIdOk) return false;
  rs.averaging = dlg.m_averaging;
  rs.baseName = dlg.m_baseName;
  rs.runs = dlg.m_runs;
  rs.promptMode = dlg.m_promptMode;
  rs.reportEnable = dlg.m_reportEnable;
  rs.reportDataType = dlg.m_dataType;
  rs.reportPeakShape = dlg.m_peakShape;
  // A negative interval would count down at once; keep it at 0 (no wait).
  rs.interval = static_cast<float>(std::max<std::int32_t>(dlg.m_interval, 0));
  g_lastDataDir = dlg.m_folder;
  return dlg.m_seriesRequested != 0;
}

bool MultiplexDialog(CEcDoc& doc) {
  CMplexer dlg;
  std::copy(g_multiplexSettings, g_multiplexSettings + 64, dlg.m_selection);
  dlg.m_baseName = doc.m_repeat.baseName;
  dlg.m_promptMode = doc.m_repeat.promptMode;
  dlg.m_folder = g_lastDataDir;
  dlg.m_model = doc.m_model;
  dlg.m_channel = doc.m_multiplexChannel;
  dlg.m_counterReference = doc.m_counterReference;
  if (dlg.DoModal() != platform::kIdOk) return false;
  std::copy(dlg.m_selection, dlg.m_selection + 64, g_multiplexSettings);
  doc.m_repeat.baseName = dlg.m_baseName;
  doc.m_repeat.promptMode = dlg.m_promptMode;
  g_lastDataDir = dlg.m_folder;
  doc.m_multiplexChannel = dlg.m_channel;
  doc.m_counterReference = dlg.m_counterReference;
  return dlg.m_seriesRequested != 0;
}

int RunPrompt(CEcDoc& doc, int kind, const std::string& base, int next, int total, float interval) {
  switch (kind) {
    case CRunPromptBase::kCountdown: {
      CMrunPrm1 p;
      p.m_stopWatch = &doc.m_runControl;
      p.m_baseName = base, p.m_nextRun = next, p.m_total = total;
      p.m_interval = p.m_remaining = static_cast<std::int32_t>(interval);
      return p.DoModal();
    }
    case CRunPromptBase::kManual: {
      CMrunPrm2 p;
      p.m_stopWatch = &doc.m_runControl;
      p.m_baseName = base, p.m_nextRun = next, p.m_total = total;
      return p.DoModal();
    }
    default: {
      CMrunPrm3 p;
      p.m_stopWatch = &doc.m_runControl;
      p.m_model = doc.m_model;
      p.m_baseName = base, p.m_nextRun = next, p.m_total = total;
      p.SendLinkCommand(wire::kArmTrigger);  // arm the external trigger
      return p.DoModal();
    }
  }
}

bool ListDataTo(CEcDoc& doc, const std::string& path) {
  doc.m_textPath = path;
  doc.ListData(1);
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool ReadReportData(const std::string& path, ReportData& out) {
  CDataFile rec(static_cast<std::size_t>(g_maxPoints > 0 ? g_maxPoints : 262144), CDataFile::Arrays::ForRead);
  rec.m_loading = 1;
  rec.m_showErrors = 0;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = path;
  if (!rec.HasArrays() || !rec.ReadBinaryFile(false)) return false;
  out.params = rec.m_p;
  std::copy(rec.m_p.m_dateTime, rec.m_p.m_dateTime + 6, out.dateTime);
  out.residualCurrent = rec.m_p.paramValue3;
  const std::int64_t cap = static_cast<std::int64_t>(rec.Capacity());
  out.n = static_cast<std::int32_t>(std::clamp<std::int64_t>(rec.m_pointCount, 0, cap));
  // Up to three curves are stored one after the other, each with its x (bulk electrolysis:
  // its current's times are those of the charge's second curve).
  const std::int64_t ny = std::min<std::int64_t>(3 * static_cast<std::int64_t>(out.n), cap);
  out.x.assign(rec.m_x, rec.m_x + ny);
  out.y.assign(rec.m_y, rec.m_y + ny);
  return true;
}

}  // namespace dochooks
