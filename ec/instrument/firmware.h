// Firmware upload: an Intel HEX file goes to the instrument's boot loader over
// the shared port at 19200 baud. The file is checked whole before anything is
// sent; any failure leaves the port at the speed it had before.
//
// "Update Flash Memory in the Instrument": the file's path (the opener offers the
// last one again), Browse, Update with its progress bar, OK. Update may be pressed
// again after a failure; each press uploads the file the edit box names.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instrument/serialport.h"
#include "platform/dialog.h"

class CDownld : public platform::Dialog {
 public:
  enum : int { kIdcPath = 349, kIdcBrowse = 1230, kIdcUpdate = 1228, kIdcProgress = 1229 };
  CDownld();

  void DoDataExchange(platform::DataExchange& dx) override;
  // Closing is refused while an upload runs.
  void OnOK() override;
  void OnCancel() override;

  // The Browse button: a *.hex file into the edit box.
  void OnBrowse();
  // The Update button: the file the edit box names to the instrument; true when the
  // instrument took the whole file.
  bool OnUpload();
  // Re-configures the shared port for a baud rate; 1 or 0 (kMsgPortInUse shown).
  std::int32_t OpenPort(int baud);
  // The dialog's own sender: one link check, the code, for 110 a count of 0.
  void SendCommand(std::uint32_t code);
  // The upload's numbered messages (DownloadErrorText); the numbers are the system's own.
  enum Message : std::int32_t {
    kMsgNotHexFile = 0, kMsgLinkFailed = 1, kMsgPortInUse = 2, kMsgNoInstrument = 3, kMsgNoFile = 4,
    kMsgCannotOpen = 5, kMsgNotProperFile = 6, kMsgHexExtension = 7, kMsgUploadFailed = 8, kMsgReadFailed = 9,
    kMsgEraseFailed = 10,
  };
  void ShowError(std::int32_t code);

  // Checks a firmware image: 0 when it may be sent, else its message (kMsgNoFile ... kMsgHexExtension).
  static std::int32_t CheckFile(const std::string& path, std::vector<std::uint8_t>* data);

  std::string m_path;           // bound to the file edit box (g_lastFirmwareFile)
  std::int32_t m_linkResult = 0;
  std::int32_t m_model = 2360;
  CSerialPort m_port;
  std::int32_t m_progress = 0;  // 0-100, as the progress bar shows it
  std::function<void(int)> m_onProgress;  // called with every new position (tests)

 private:
  bool Upload();
  void SetProgress(int p);
  bool m_uploading = false;
};

// Texts of the upload's messages (CDownld::Message).
std::string DownloadErrorText(std::int32_t code);
