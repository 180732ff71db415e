// "Auto Scan?": asks whether to take a typed model number or to search the ports for an
// instrument. Its buttons only answer the opener: "Set Model" (the OK result) with the
// model in m_model, "&Auto Scan" (the Cancel result) for the document's port scan. Nothing
// in the program opens it.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

class CAutoScan : public platform::Dialog {
 public:
  enum : int { kIdcModel = 1000 };
  CAutoScan();
  void DoDataExchange(platform::DataExchange& dx) override;

  std::int32_t m_model = 2360;  // 1700 to 30299
};
