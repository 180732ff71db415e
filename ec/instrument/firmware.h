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
  // Re-configures the shared port for a baud rate; 1 or 0 (error 2 shown).
  std::int32_t OpenPort(int baud);
  // The dialog's own sender: one link check, the code, for 110 a count of 0.
  void SendCommand(std::uint32_t code);
  void ShowError(std::int32_t code);

  // Checks a firmware image: the error code (4-7) or 0 when it may be sent.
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

// Texts of the upload errors 0-10.
std::string DownloadErrorText(std::int32_t code);
