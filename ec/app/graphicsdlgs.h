// Dialogs of the Graphics menu's derived plots and of the peak definition:
// "X-Y Plot", "Peak Parameters Plot", "Current-Potential Semilog Plot",
// "Polarization Resistance Plot" and the two "Peak Definition" dialogs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/tabledialog.h"

// Typed or read X-Y pairs, their titles, and the request to plot them.
class CXYPlot : public platform::Dialog {
 public:
  static constexpr int kMaxPoints = 1024;
  enum Ids {
    IDC_EDITOR = 349, IDC_FIT = 450, IDC_XTITLE = 260, IDC_XUNIT = 498, IDC_YTITLE = 262, IDC_YUNIT = 499,
    IDC_HEADER = 269, IDC_NOTE = 281, IDC_READ = 380, IDC_SAVE = 381, IDC_OVERLAY = 529, IDC_PLOT = 530,
    IDC_PARALLEL = 531,
  };
  CXYPlot();
  void DoDataExchange(platform::DataExchange& dx) override;
  // The dialog's messages ("XY Plot Error"), by number.
  enum Message : int {
    kMsgBadLine = 1,
    kMsgNoData = 2,
    kMsgNoPresentData = 3,
    kMsgNotXyFile = 7,
    kMsgNeedsXyExtension = 8,
    kMsgFileExists = 9,
  };
  // The text of a message; kMsgBadLine names the line number and the line.
  static std::string ErrorText(Message code, int lineNo = 0, const std::string& line = {});
  // Parses the editor control's text into the points; 1 when every line parsed.
  int ParseEditorText();
  void ShowError(Message code, const std::string& line = {});

  // Exchanged with the controls.
  std::int32_t m_linearFit = 0;
  std::string m_editor, m_xTitle, m_xUnit, m_yTitle, m_yUnit, m_header, m_note;
  // Set by the caller.
  std::string m_initialDir;
  std::int32_t m_typeWord = 0;
  // Version of the file last read (100 until then) and the reserved values, carried from Read
  // to Save.
  std::uint16_t m_version = 100, m_reserved16 = 0;
  std::uint32_t m_reserved32 = 0;
  float m_reservedFloat = 0.0f;
  // Results.
  std::int32_t m_plot = 0, m_overlay = 0, m_parallel = 0, m_pointCount = 0;
  std::vector<float> m_x, m_y;  // kMaxPoints each

 private:
  bool ParseLine(const std::string& line);
  void OnPlotButton(int which);  // 0 plot, 1 overlay, 2 parallel
  void OnReadFile();
  void OnSaveFile();
  int m_lineNo = 0;
};

// "Peak Parameters Plot" (template 160): window, plot type and its own file selection.
class CIpV : public platform::TableDialog {
 public:
  enum Ids { IDC_FIT = 450, IDC_FROM = 349, IDC_TO = 350, IDC_TYPE = 201, IDC_TWO_E = 452, IDC_FILES = 501 };
  CIpV();
  static const platform::TableDialogDef& Def();
  std::int32_t m_linearFit = 0, m_plotType = 0, m_twoPotentials = 0, m_fileCount = 0;
  float m_from = 0, m_to = 0;
  std::string m_initialDir, m_fileList;

 private:
  void OnSelectFiles();
};

// "Current-Potential Semilog Plot" (template 236): the potential window and the line fit.
class CSemilog : public platform::TableDialog {
 public:
  CSemilog();
  static const platform::TableDialogDef& Def();
  std::int32_t m_linearFit = 0;
  float m_from = 0, m_to = 0;
};

// "Polarization Resistance Plot" (template 360): zero-current potential and window.
class CPolarR : public platform::TableDialog {
 public:
  CPolarR();
  static const platform::TableDialogDef& Def();
  float m_zeroE = 0, m_window = 0;
};

// The peak definition record, edited by one of the two "Peak Definition" dialogs.
struct PeakDefinition {
  std::int32_t manualResults = 0;
  std::int32_t reportArea = 1, reportPotential = 1, reportHalfPeak = 0, reportCurrent = 1;
  std::int32_t technique = 0, peakShape = 0, displaySetting = 0, thresholdIndex = 18, polarity = 1;
  float searchRange = 0.5f, maxHalfWidth = 100.0f, thresholdCurrent = 1e-9f, displayParam = 0, incrementE = 0;

  // Threshold current of an index 0-27 (1e-3 A downwards in a 1-5-2 sequence).
  static float ThresholdOf(int index);
  // True when the time-based dialog edits the record.
  bool TimeBased() const;
  // 1 after OK (record edited), 0 after Cancel (record unchanged).
  int EditPeakDefinition();
};

// Control ids shared by the two "Peak Definition" dialogs.
struct PeakDefIds {
  enum Ids {
    IDC_SHAPE = 201, IDC_POTENTIAL = 290, IDC_CURRENT = 291, IDC_AREA = 292, IDC_HALF = 293, IDC_RANGE = 288,
    IDC_MAXWIDTH = 289, IDC_THRESHOLD = 377, IDC_POLARITY = 441,
  };
};

// "Peak Definition" of potential-scan data (template 221): peak shape, report options and the
// peak or wave search range.
class CPeakGE : public platform::TableDialog, public PeakDefIds {
 public:
  CPeakGE();
  static const platform::TableDialogDef& Def();
  std::int32_t m_peakShape = 0, m_reportPotential = 0, m_reportHalf = 0, m_reportCurrent = 0, m_reportArea = 0;
  float m_searchRange = 0.5f;
};

// "Peak Definition" of time-based data (template 222): report options, the accepted half-peak
// widths, the current threshold and the polarity.
class CPeakIt : public platform::TableDialog, public PeakDefIds {
 public:
  CPeakIt();
  static const platform::TableDialogDef& Def();
  std::int32_t m_reportPotential = 0, m_reportCurrent = 0, m_reportArea = 0, m_reportHalf = 0;
  std::int32_t m_thresholdIndex = 18, m_polarity = 1;
  float m_minWidth = 0.5f, m_maxWidth = 100.0f;
};
