// The instrument's self test (Setup > Hardware Test): offsets, the six channel-1
// sensitivities, the three gain stages, the galvanostat and the channel-2 offsets,
// measured with the cell off; and the "Hardware Test Results" report that judges them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dialog.h"

// What the self test measured, as the report takes it.
struct SelfTestValues {
  std::int32_t secondChannel = 0, galvanostat = 0, detailed = 0;
  std::int32_t year = 1980, month = 1, day = 1;
  std::int32_t check2 = 0, check1 = 0;  // the identification's two check bytes, second first
  std::int32_t romVersion = 0;          // printed divided by 100
  float eOffset = 0;
  float sens[6] = {};        // channel-1 factors at 1e-1 ... 1e-6 A/V (10 ohm first)
  float gains[3] = {};       // first, second, third gain stage
  float galvReading = 0;     // V
  float offsets[14] = {};    // 1-6: channel 1 at 1e-1 ... 1e-6 A/V; 7-12: channel 2
};

struct SelfTestReport {
  std::string text;  // lines ended by "\r\n"
  bool passed = true;
};

// The report's text and verdict. A value fails when it lies above its limit, in both forms.
SelfTestReport WriteSelfTestReport(const SelfTestValues& v);

// "Hardware Test Results": the report in a read-only box; a passed test beeps once, a failed one twice.
class CSelftest : public platform::Dialog {
 public:
  CSelftest();
  bool OnInitDialog() override;
  SelfTestValues m_values;
  std::int32_t m_pass = 1;
};

enum SelfTestId { kIdSelfTestText = 349 };
