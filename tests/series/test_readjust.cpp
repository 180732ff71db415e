// The normalisation warnings of the parameter records: each warning name against its number
// and the text its record shows, typed from the records' tables.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_host.h"
#include "series/param29.h"
#include "series/param29c.h"
#include "series/param32.h"
#include "series/param32b.h"
#include "series/param35.h"
#include "series/param35a.h"
#include "series/param41a.h"
#include "series/param53.h"
#include "setup/param32d.h"
#include "setup/readjust.h"
#include "support/message_table.h"

namespace {

using namespace readjust;

// Checks the numbers and wording of the readjust warnings, one record class at a time. Each row
// handed to ExpectMessageTable holds a named code, the literal number it must equal and the full
// text, next to a callable that turns a code into the text a record really gives. CParam32D is
// asked directly through WarningText; the other records go through Shown, which makes the record
// put up its box on a headless host and reads the box back. The host therefore has to exist before
// a Shown callable runs.
const char* const kFewX = "Minimum 2 points needed for X direction.\nPlease readjust distance or increment.";
const char* const kFewY = "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment.";
const char* const kZero = "Distance can not be zero.\nPlease readjust distance.";

// The text of the box a record shows for a code.
template <class R>
auto Shown(platform::ScopedHeadlessHost& host) {
  // The lambda keeps a reference to the host, so the host must outlive the table check that uses
  // it. Each call builds a fresh record, so no state passes from one code to the next, and back()
  // reads the newest box. The "(no box)" text avoids calling back() on an empty list and matches
  // none of the expected texts, so a silent record shows up as a plain mismatch.
  return [&host](int code) {
    R r;
    r.ShowReadjustWarning(code);
    return host->boxes.empty() ? std::string("(no box)") : host->boxes.back().spec.text;
  };
}

TEST(ReadjustWarnings, TwoChannelNamesStandForTheirNumbersAndTexts) {
  // WarningText returns the text without showing a box, so this table needs no host. The
  // std::string is built before the temporary CParam32D is destroyed, so the result does not
  // depend on the record's lifetime.
  ExpectMessageTable(
      {{kTwoChannelScanRate, 1, "Maximum 100 V/s for two channel measurements. Automatically changed to 100 V/s."},
       {kFewPointsX, 2, kFewX},
       {kFewPointsY, 3, kFewY},
       {kZeroDistance, 4, kZero},
       {kZScanConstantCurrent, 8, "No constant current mode for Z scan. Automatically change to Amperometric mode."},
       {kNoSecondPotentiometric, 10, "No 2nd channel available for potentiometric mode."},
       {kNoSecondConstantCurrent, 11, "No 2nd channel available for constant current mode."},
       {kTwoChannelInterval, 12,
        "Minimum 2e-5 sec sample interval for two channel measurements. Automatically changed to 2e-5 sec."},
       {kTwoChannelFrequency, 13, "Maximum 25K Hz for two channel measurements. Automatically changed to 25K Hz."},
       {kNoSecondImpedance, 14, "No 2nd channel available for impedance mode."},
       {kGalvanostaticImpFrequency, 15,
        "The max freq for galvanostatic impedance is 10000 Hz. Automatically changed to 10000 Hz."},
       {kFtImpFrequency, 17, "The max freq for FT impedance is 100000 Hz. Automatically changed to 100000 Hz."},
       {kSwapOneChannel, 18, "Electrode swap only works for two channel measurements."}},
      [](int code) { return std::string(CParam32D().WarningText(code)); });
  platform::ScopedHeadlessHost host;
  ExpectMessageTable(
      {{kTwoChannelScanRate, 1, "Maximum 100 V/s for two channel measurements. Automatically changed to 100 V/s."},
       {kTwoChannelInterval, 12,
        "Minimum 2e-5 sec sample interval for two channel measurements. Automatically changed to 2e-5 sec."},
       {kTwoChannelFrequency, 13, "Maximum 25K Hz for two channel measurements. Automatically changed to 25K Hz."}},
      Shown<CParam29C>(host));
  // The same code can carry another text in another record: code 1 names 20 V/s here, 100 V/s for
  // CParam32D and 5 V/s for CParam41A. That is why the texts are written out per record and only
  // the point and distance texts are shared constants.
  ExpectMessageTable(
      {{kTwoChannelScanRate, 1, "Maximum 20 V/s for two channel measurement."},
       {kFewPointsX, 2, kFewX},
       {kFewPointsY, 3, kFewY},
       {kZeroDistance, 4, kZero},
       {kSwapScanRate, 5, "Scan rate must be less than 0.25V/s for electrode swap."},
       {kZScanConstantCurrent, 8, "No constant current mode for Z scan. Automatically changed to Amperometric mode."},
       {kAuxTwoCurrents, 9, "No auxiliary channel when two current channels are turned on."},
       {kNoSecondPotentiometric, 10, "No 2nd channel available for potentiometric mode."},
       {kNoSecondConstantCurrent, 11, "No 2nd channel available for constant current mode."}},
      Shown<CParam32B>(host));
  ExpectMessageTable({{kTwoChannelScanRate, 1, "Maximum 5 V/s for two channel measurement."}}, Shown<CParam41A>(host));
}

TEST(ReadjustWarnings, SeriesNamesStandForTheirNumbersAndTexts) {
  // One host serves all the records in this test. The numbers are only unique within a record: 1
  // is kSwvFrequency for CParam29, kMultiInterval for CParam35 and kNoPotentialHold for CParam53,
  // so a code must be read together with its record class.
  platform::ScopedHeadlessHost host;
  const char* const width = "Minimum 0.1 sec pulse width for two channel measurement.";
  const char* const swv = "Maximum 20 Hz for two channel measurement.";
  ExpectMessageTable({{kPulseWidth, 0, width}, {kSwvFrequency, 1, swv}}, Shown<CParam29>(host));
  ExpectMessageTable({{kPulseWidth, 0, width},
                      {kSwvFrequency, 1, swv},
                      {kFewPointsX, 2, kFewX},
                      {kFewPointsY, 3, kFewY},
                      {kZeroDistance, 4, kZero},
                      {kDiffCvScanRate, 5, "Maximum 0.25V/s scan rate for differential CV scan."}},
                     Shown<CParam32>(host));
  const char* const rate = "Scan rate readjusted for multichannal measurements.";
  const char* const interval = "Sampling interval readjusted for multichannal measurements.";
  const char* const none = "At least one channel needs to be selected.";
  ExpectMessageTable({{kMultiScanRate, 0, rate}, {kMultiInterval, 1, interval}, {kNoChannel, 2, none}},
                     Shown<CParam35>(host));
  // Codes 0 to 2 must read exactly as they do in CParam35, hence the shared constants; the codes
  // from 3 on are checked for this record alone.
  ExpectMessageTable({{kMultiScanRate, 0, rate},
                      {kMultiInterval, 1, interval},
                      {kNoChannel, 2, none},
                      {kMultiFrequency, 3, "Frequency readjusted for multichannal measurements."},
                      {kScanRateCeiling, 10, "Scan rate is adjusted to maximum 10000v/s."},
                      {kFrequencyCeiling, 11, "Frequency is adjusted to maximum 5000Hz."},
                      {kIntervalFloor, 12, "Sample interval is adjusted to 2e-6s."},
                      {kFtacvFrequency, 13, "Maximum freq = 276 / data set. Frequency is automatically adjusted."}},
                     Shown<CParam35A>(host));
  ExpectMessageTable({{kNoPotentialHold, 1, "No potential hold if polarity change is time priority."}},
                     Shown<CParam53>(host));
}

}  // namespace
