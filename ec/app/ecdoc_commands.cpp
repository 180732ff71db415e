// Setup > System, File > Text File Format, and the View and Channel commands.
#include "app/doccmds.h"
#include "app/docdialogs.h"
#include "app/docport.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/equationhelp.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "instrument/runflags.h"
#include "platform/ui.h"

// Moves choices between the program-wide g_ settings and modal dialogs, and flips a few view flags
// of the document. The two settings commands follow one path: refuse while busy, copy the globals
// into the dialog's members, run it, and copy the members back only once it is accepted. A further
// setting therefore needs a line in both copy blocks. The System command also compares old and new
// values to decide whether to reopen the port or repaint.
void CEcDoc::OnSetupSystem() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  CSystem2 dlg;
  // The dialog counts ports from 0, the setting from 1: g_comPort 3 goes in as index 2 and comes
  // back as 3.
  dlg.m_comIndex = g_comPort - 1;
  dlg.m_fastSpeed = g_fastComSpeed;
  dlg.m_lineFrequency = g_lineFrequency;
  dlg.m_dataLengthIndex = g_dataLengthIndex;
  dlg.m_oriental = g_orientalWindows;
  dlg.m_cathodicPositive = g_cathodicPositive;
  dlg.m_potentialAxisLeft = g_potentialAxisLeft;
  dlg.m_currentAxisUp = g_currentAxisUp;
  dlg.m_warnOverwrite = g_warnOverwrite;
  dlg.m_saveRetrieve = g_saveRetrieveDuringRun;
  dlg.m_saveTextToo = g_saveTextToo;
  dlg.m_checkComIdle = g_checkComIdle;
  dlg.m_model = m_model;
  // Taken before the copy back overwrites the globals; read later, the comparisons below would
  // find no change.
  const std::int32_t oldPort = g_comPort, oldSpeed = g_fastComSpeed, oldLength = g_dataLengthIndex;
  const std::int32_t oldPolarity = g_cathodicPositive, oldPotAxis = g_potentialAxisLeft, oldCurAxis = g_currentAxisUp;
  // Any result but OK also drops a Set Com Port press, since the port is reopened only further
  // down.
  if (dlg.DoModal() != platform::kIdOk) return;

  g_comPort = dlg.m_comIndex + 1;
  g_fastComSpeed = dlg.m_fastSpeed;
  g_lineFrequency = dlg.m_lineFrequency;
  g_dataLengthIndex = dlg.m_dataLengthIndex;
  g_orientalWindows = dlg.m_oriental;
  g_cathodicPositive = dlg.m_cathodicPositive;
  g_potentialAxisLeft = dlg.m_potentialAxisLeft;
  g_currentAxisUp = dlg.m_currentAxisUp;
  g_warnOverwrite = dlg.m_warnOverwrite;
  g_saveRetrieveDuringRun = dlg.m_saveRetrieve;
  g_saveTextToo = dlg.m_saveTextToo;
  g_checkComIdle = dlg.m_checkComIdle;

  if (g_dataLengthIndex != oldLength)
    platform::MessageBox("System data length has been changed, Please quit and restart the program.", "Inform");
  // Set Com Port reopens the port even when its settings stayed.
  if (g_comPort != oldPort || g_fastComSpeed != oldSpeed || g_linkOk == 0 || dlg.m_setComPortPressed) {
    // Only a result of 1 is announced; any other brings no message from here.
    if (ReopenComPort() == 1) platform::MessageBox("Serial port change successful.", "Inform");
  }
  if (g_cathodicPositive != oldPolarity || g_potentialAxisLeft != oldPotAxis || g_currentAxisUp != oldCurAxis) {
    m_resultFlags[0] = 0;
    m_dataDrawn = 1;
    UpdateAllViews();
  }
  // Runs after every OK, even when no value changed.
  SaveSettings(0);
}

// Changes the globals only: unlike the System command, it does not call SaveSettings itself.
void CEcDoc::OnFileTextFileFormat() {
  if (IsBusy()) return;
  CTextForm dlg;
  dlg.m_memo = g_textMemo;
  dlg.m_numericData = g_textNumericData;
  dlg.m_parameters = g_textParameters;
  dlg.m_results = g_textResults;
  dlg.m_sigFigures = g_textSigFigures;
  dlg.m_nanoscopeHeader = g_textNanoscopeHeader;
  dlg.m_excel3DFormat = g_textExcel3DFormat;
  dlg.m_pointInterval = g_textPointInterval;
  dlg.m_separator = g_textSeparator;
  dlg.m_digiSimFormat = g_textDigiSimFormat;
  dlg.m_threeColumnImpedance = g_textThreeColumnImpedance;
  dlg.m_charge = g_textCharge;
  dlg.m_segmentSeparator = g_textSegmentSeparator;
  dlg.m_time = g_textTime;
  dlg.m_batteryTestCp = g_textBatteryTestCp;
  dlg.m_chargeReset = g_textChargeReset;
  // Goes in only; nothing is copied back to the document's technique.
  dlg.m_technique = m_technique;
  if (dlg.DoModal() == platform::kIdCancel) return;
  g_textMemo = dlg.m_memo;
  g_textNumericData = dlg.m_numericData;
  g_textParameters = dlg.m_parameters;
  g_textResults = dlg.m_results;
  g_textSigFigures = dlg.m_sigFigures;
  g_textNanoscopeHeader = dlg.m_nanoscopeHeader;
  g_textExcel3DFormat = dlg.m_excel3DFormat;
  g_textPointInterval = dlg.m_pointInterval;
  g_textSeparator = dlg.m_separator;
  g_textDigiSimFormat = dlg.m_digiSimFormat;
  g_textThreeColumnImpedance = dlg.m_threeColumnImpedance;
  g_textCharge = dlg.m_charge;
  g_textSegmentSeparator = dlg.m_segmentSeparator;
  g_textTime = dlg.m_time;
  g_textBatteryTestCp = dlg.m_batteryTestCp;
  g_textChargeReset = dlg.m_chargeReset;
}

// View > Equations: the help topic of the next run's technique.
void CEcDoc::OnViewEquations() {
  if (IsBusy()) return;
  CEquationHelp help;
  help.m_technique = m_params.m_technique;
  help.ShowForTechnique();
}

// Has no IsBusy() check, so unlike the two toggles below it also works while the document is busy.
void CEcDoc::OnViewSECMProbeStatus() { m_secmProbeStatusOn = m_secmProbeStatusOn ? 0 : 1; }
void CEcDoc::OnViewToolbar() {
  if (!IsBusy()) m_toolbarShown = m_toolbarShown ? 0 : 1;
}
void CEcDoc::OnViewStatusBar() {
  if (!IsBusy()) m_statusBarShown = m_statusBarShown ? 0 : 1;
}
// Ignores the channel number and changes no state; the message is its whole effect.
void CEcDoc::OnChannel(std::int32_t channel) {
  (void)channel;
  platform::MessageBox("CEcDoc::OnChannel() somehow called when not model 5300 battery tester");
}
