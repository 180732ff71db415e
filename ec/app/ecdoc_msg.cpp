// The document's numbered messages.
#include "app/ecdoc.h"
#include "platform/ui.h"

// Turns numeric message codes into the text of modal boxes for the document. Two lookups build the
// wording without touching the screen, and two display methods beep and then show what a lookup
// returned with an OK button and a warning icon. General errors pass through a display switch held
// in the document, while piezo warnings do not. A code that a lookup does not know gives an empty
// string.
std::string CEcDoc::ErrorText(std::int32_t code, const std::string& currentFile) {
  switch (code) {
    case kMsgDivideByZero: return "Can not divide by zero.";
    case kMsgComPort: return "Can not open com port.";
    case kMsgCom1InUse: return "Can not open com1. It may be in use.";
    case kMsgComPortInUse: return "Can not open the specified com port. It may be in use.";
    case kMsgClipboard: return "Can not copy to the clipboard.";
    case kMsgTooManyPoints: return "Too many data points for interpolation.";
    case kMsgNotBinary: return "Not a binary file.";
    case kMsgNotSameType: return "Not the same type of experiment.";
    case kMsgDataLength: return "Different data length.";
    case kMsgXArray: return "Different X data array.";
    // This case and kMsgFileLength are the ones that use currentFile; ShowError passes
    // m_currentFile, so that member must already name the file concerned when the error is raised.
    case kMsgFileType: return currentFile + ": different type of experiment.";
    case kMsgFileLength: return currentFile + ": different data length.";
    case kMsgLinkFailed: return "Link failed.";
    case kMsgRemoveHalf: return "No more than 1/2 data points can be removed at a time.";
    case kMsgXEqual: return "Plot will not work if all the X points are equal.";
    case kMsgYEqual: return "Plot will not work if all the Y points are equal.";
    case kMsgZeroWindow: return "Plot will not work if the potential window is zero.";
    case kMsgThreeFiles: return "At least three CV or LSV data files are needed to make a plot.";
    case kMsgThreePeaks: return "At least three CV or LSV peaks are needed to make a plot.";
    case kMsgNoSigmoid: return "Sygmoidal wave is not found in the given potential window.";
    case kMsgZeroCorrection:
      return "Zero correction file does not exist.\nPlease run impendance with three cell leads shorted.\nSave the "
             "data as impzero.bin in the QEV directory.\nQuit and restart the program again.";
    case kMsgSetupComm: return "SetupComm function failed. The system may still work.";
    case kMsgSetCommState: return "SetCommState function failed. The system may still work.";
    case kMsgWindow: return "Invalid potential window.";
    case kMsgThreePoints: return "At least three points are needed in the given potential window.";
    case kMsgNoZeroCurrent: return "Potential at zero current not found.";
    case kMsgForNext: return "Only one layer of For...Next loop is allowed.\nMacro command is terminated.";
    case kMsgNothingRetrieved: return "No experimental data retrieved.";
    case kMsgTechniqueModel: return "Invalid technique for this model.";
    case kMsgNoMultiplexer: return "No multiplexer found.";
    case kMsgWriteFailed: return "Can not open file for write.";
    case kMsgNoChannelData: return "No data available for this channel.";
    case kMsgNoChannel: return "Channel number is not assigned. Please assign channel number.";
    case kMsgChannelRunning: return "This channel is running. Please change to an unused channel number.";
    case kMsgNoData: return "No data available.";
    case kMsgFitFitted: return "Can not fit fitted data.";
    case kMsgFitNonZ: return "Can not fit non-Z direction data.";
    case kMsgCpDummyCell: return "Can not run CP with internal dummy cell. Please use external dummy cell.";
    default: return {};
  }
}

std::string CEcDoc::PiezoWarningText(std::int32_t code) {
  // Tested before the range check, so this code gets its own text whatever its numeric value.
  if (code == kPiezoNoBooster) return "Current can not exceed 0.25A without Amp Booster.";
  // The bounds protect the table lookups below: code 0 would give a remainder of -1, and code 10
  // would give axis index 3, past the end of kAxes.
  if (code < 1 || code > 9) return {};
  static const char* kAxes[3] = {"X", "Y", "Z"};
  static const char* kLimits[3] = {"115V for 10 minutes", "75V for 20 minutes", "45V for 40 minutes"};
  // Codes run in threes, one group per axis and one limit within each group. Code 5 gives 4 / 3 =
  // 1 and 4 % 3 = 1, hence Y and 75V for 20 minutes.
  const char* axis = kAxes[(code - 1) / 3];
  return std::string(axis) + " piezo voltage is greater than " + kLimits[(code - 1) % 3] + ". Please move " + axis +
         " piezo to lower position.";
}

void CEcDoc::ShowError(std::int32_t code, const std::string& why) {
  // Any value other than 1 suppresses the beep as well as the box, and the caller gets no sign of
  // it.
  if (m_showErrors != 1) return;
  platform::Beep();
  const std::string text = ErrorText(code, m_currentFile);
  // A non-empty reason goes on a line of its own below the standard text.
  platform::MessageBox(why.empty() ? text : text + "\n" + why, "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

// No voltage is compared here: the caller has already chosen the code. m_showErrors is not
// consulted, so the warning appears even when error boxes are switched off.
void CEcDoc::CheckPiezoVoltage(std::int32_t code) {
  platform::Beep();
  platform::MessageBox(PiezoWarningText(code), "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}
