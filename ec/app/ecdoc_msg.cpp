// The document's numbered messages.
#include "app/ecdoc.h"
#include "platform/ui.h"

std::string CEcDoc::ErrorText(std::int32_t code, const std::string& currentFile) {
  switch (code) {
    case 0: return "Can not divide by zero.";
    case 1: return "Can not open com port.";
    case 2: return "Can not open com1. It may be in use.";
    case 3: return "Can not open the specified com port. It may be in use.";
    case 4: return "Can not copy to the clipboard.";
    case 5: return "Too many data points for interpolation.";
    case 6: return "Not a binary file.";
    case 7: return "Not the same type of experiment.";
    case 8: return "Different data length.";
    case 9: return "Different X data array.";
    case 10: return currentFile + ": different type of experiment.";
    case 11: return currentFile + ": different data length.";
    case 12: return "Link failed.";
    case 13: return "No more than 1/2 data points can be removed at a time.";
    case 14: return "Plot will not work if all the X points are equal.";
    case 15: return "Plot will not work if all the Y points are equal.";
    case 16: return "Plot will not work if the potential window is zero.";
    case 17: return "At least three CV or LSV data files are needed to make a plot.";
    case 18: return "At least three CV or LSV peaks are needed to make a plot.";
    case 19: return "Sygmoidal wave is not found in the given potential window.";
    case 20:
      return "Zero correction file does not exist.\nPlease run impendance with three cell leads shorted.\nSave the "
             "data as impzero.bin in the QEV directory.\nQuit and restart the program again.";
    case 21: return "SetupComm function failed. The system may still work.";
    case 22: return "SetCommState function failed. The system may still work.";
    case 23: return "Invalid potential window.";
    case 24: return "At least three points are needed in the given potential window.";
    case 25: return "Potential at zero current not found.";
    case 28: return "Only one layer of For...Next loop is allowed.\nMacro command is terminated.";
    case 29: return "No experimental data retrieved.";
    case 30: return "Invalid technique for this model.";
    case 31: return "No multiplexer found.";
    case 32: return "Can not open file for write.";
    case 34: return "No data available for this channel.";
    case 35: return "Channel number is not assigned. Please assign channel number.";
    case 36: return "This channel is running. Please change to an unused channel number.";
    case 37: return "No data available.";
    case 38: return "Can not fit fitted data.";
    case 39: return "Can not fit non-Z direction data.";
    case 40: return "Can not run CP with internal dummy cell. Please use external dummy cell.";
    default: return {};
  }
}

std::string CEcDoc::PiezoWarningText(std::int32_t code) {
  if (code == 10) return "Current can not exceed 0.25A without Amp Booster.";
  if (code < 1 || code > 9) return {};
  static const char* kAxes[3] = {"X", "Y", "Z"};
  static const char* kLimits[3] = {"115V for 10 minutes", "75V for 20 minutes", "45V for 40 minutes"};
  const char* axis = kAxes[(code - 1) / 3];
  return std::string(axis) + " piezo voltage is greater than " + kLimits[(code - 1) % 3] + ". Please move " + axis +
         " piezo to lower position.";
}

void CEcDoc::ShowError(std::int32_t code) {
  if (m_showErrors != 1) return;
  platform::Beep();
  platform::MessageBox(ErrorText(code, m_currentFile), "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

void CEcDoc::CheckPiezoVoltage(std::int32_t code) {
  platform::Beep();
  platform::MessageBox(PiezoWarningText(code), "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}
