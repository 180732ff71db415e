/*
 * Builds a four-control dialog in code and binds its edit box to m_model through the base class's
 * data exchange.
 */
#include "instrument/autoscan.h"

namespace {

platform::DialogTemplate AutoScanTemplate() {
  using platform::Ctl;
  using K = platform::ControlKind;
  platform::DialogTemplate t;
  t.caption = "Auto Scan?";
  t.controls = {Ctl(0, K::Static, "Model"), Ctl(CAutoScan::kIdcModel, K::Edit),
                Ctl(platform::kIdcOk, K::Button, "Set Model"), Ctl(platform::kIdcCancel, K::Button, "&Auto Scan")};
  t.controls[2].defaultButton = true;
  return t;
}

}  // namespace

CAutoScan::CAutoScan() : platform::Dialog(AutoScanTemplate()) {}

void CAutoScan::DoDataExchange(platform::DataExchange& dx) {
  // The transfer comes first, so that the range check sees the typed number.
  platform::DDX_Text(dx, kIdcModel, m_model);
  platform::DDV_MinMaxInt(dx, kIdcModel, m_model, 1700, 30299);
}
