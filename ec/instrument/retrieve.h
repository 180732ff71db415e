// The retrieve file (<program folder>/qev.tmp): the parameters of the last run
// and every value measured, written as the points arrive, so that the last
// experiment can be read back from disk. Shared by the runner (writer) and the
// Retrieve command (reader).
//
// Every item is 4 bytes, little-endian, int32 or IEEE float, without gaps: a
// 676-byte header, then point records to the end of the file. A record has no
// marker; its length is the number of values per point of the technique's loop
// (RetrieveValuesPerPoint). Sweep-step runs write 12 int32 segment words after
// the header (0 for a segment whose data-mode word is 1, else its point count);
// their running sums are the record indices at which the segments end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/techmodes.h"
#include "base/techname.h"

namespace retrieve {

constexpr std::int32_t kTag = 105;
constexpr std::size_t kHeaderBytes = 676;
constexpr std::size_t kHeaderItems = 169;
constexpr int kSweepStepSegmentWords = 12;

struct Header {
  std::int32_t tag;
  std::int32_t year, month, day, hour, minute, second;
  std::int32_t technique, techVariant, depositionEOn, preconditionOn, autoSens, headerSpareWord;
  std::int32_t e2On, i2On, scanReversed, e2Scan, e2DiffScan, openCircuit, openCircuit2, auxRecord;
  std::int32_t fullCycle, finalEEnabled, reserved92, reserved96, ocpCenter, quietEOn;
  std::int32_t reserved108[10];
  std::int32_t sensIndex, eFilter, ieFilter, signalFilter, ieFilter2, signalFilter2, iNN, sens2Index;
  std::int32_t priority, pointCount, smplChannel, longAxisY, secmMode, secmOption, scanDirection;
  std::int32_t reserved208;
  std::int32_t impPointsPerDecade6, impPointsPerDecade7, impPointsPerDecade8, impPointsPerDecade9;
  std::int32_t reserved228[10];
  float initE, e2, diffE, finalE, highE, lowE, scanRate, incrE, initPolarity, segments, si;
  float sampleInterval, sensitivity, quietTime, pulseWidth, sampleWidth, runTime, period, amplitude;
  float freq, phase, depE, depTime, lowFreq, highFreq, pointsPerDecade, measTime;
  float impCycles5, impCycles6, impCycles7, impCycles8, impCycles9;
  float irCompValue, rotationRate, current, endCurrentRatio;
  float preconditionE[3], preconditionTime[3];
  float preE, holdTime, resultValue, sweepSegments, current2, stepE1, sensitivity2;
  float stepTime0, stepTime1, quietE, stepE0, stepE2, stepE3, stepE4, stepE5;
  float stepTime2, stepTime3, stepTime4, stepTime5, pulseWidth2, probeE, substrateE;
  float incrDist, incrTime, xDist, yDist, maxIncr, secmParamZ, reserved548, reserved552;
  float stepE2Table[6], stepTime2Table[6], stepRate[6];
  float ocpE, reserved632;
  std::int32_t reserved636[10];
};
static_assert(sizeof(Header) == kHeaderBytes, "retrieve header is 676 bytes");
static_assert(offsetof(Header, sensIndex) == 148 && offsetof(Header, impPointsPerDecade6) == 212 &&
                  offsetof(Header, initE) == 268 && offsetof(Header, impCycles5) == 376 &&
                  offsetof(Header, preconditionE) == 412 && offsetof(Header, stepE1) == 456 &&
                  offsetof(Header, pulseWidth2) == 512 && offsetof(Header, reserved548) == 548 &&
                  offsetof(Header, stepE2Table) == 556 && offsetof(Header, stepRate) == 604 &&
                  offsetof(Header, ocpE) == 628 && offsetof(Header, reserved636) == 636,
              "retrieve header offsets");

// While a run writes the file, the first reserved item holds kRunWriting; the run's end sets it
// back to 0. A file that still holds it is the file of a run the program never ended (it was
// killed, or the machine stopped): its points are what the run had written.
constexpr std::size_t kRunWritingOffset = offsetof(Header, reserved108);
constexpr std::int32_t kRunWriting = 1;

// A header with every reserved item as the file holds it (0, and 0.01 at 552).
inline Header EmptyHeader() {
  Header h;
  std::memset(&h, 0, sizeof h);
  h.tag = kTag;
  h.reserved552 = 0.01f;
  return h;
}

// The items as little-endian bytes (the order of the struct is the file order).
inline void HeaderToBytes(const Header& h, std::uint8_t out[kHeaderBytes]) {
  const auto* words = reinterpret_cast<const std::uint8_t*>(&h);
  for (std::size_t i = 0; i < kHeaderItems; ++i) {
    std::uint32_t v;
    std::memcpy(&v, words + 4 * i, 4);
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
}

// False when fewer than kHeaderBytes bytes are given or the tag is not 105.
inline bool HeaderFromBytes(const std::uint8_t* in, std::size_t n, Header* h) {
  if (n < kHeaderBytes) return false;
  auto* words = reinterpret_cast<std::uint8_t*>(h);
  for (std::size_t i = 0; i < kHeaderItems; ++i) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(in[4 * i + k]) << (8 * k);
    std::memcpy(words + 4 * i, &v, 4);
  }
  return h->tag == kTag;
}

// Values per point record of the loop that the header's technique dispatches
// (0: the file holds the header alone). The header does not carry two options
// that change the layout: chronopotentiometry's "Current Control"
// (twoChannelData) and the noise measurement of both signals (ecnBoth).
inline int ValuesPerPoint(const Header& h, bool twoChannelData = false, bool ecnBoth = false) {
  switch (h.technique) {
    case kTechCv:
    case kTechLsv:
    case kTechCa:
    case kTechIt: return h.auxRecord ? 3 : 2;  // CV, LSV, CA, i-t
    case kTechScv:
    case kTechTafel:
    case kTechCc:
    case kTechDpv:
    case kTechNpv:
    case kTechHmv:
    case kTechPsa:
    case kTechTpa:
    case kTechCpcr:
    case kTechDnpv:
    case kTechOcpt:
    case kTechSsf:
    case kTechStep:
    case kTechIstep:
    case kTechIpad:
    case kTechSisecm:
    case kTechSmpl:
    case kTechFtacv: return 2;
    case kTechSwv:
    case kTechAcv:
    case kTechShacv: return 4;  // SWV, ACV, SHACV
    case kTechBe:
    case kTechImp:
    case kTechImpt:
    case kTechDpa:
    case kTechImpe:
    case kTechLvdt: return 3;
    case kTechCp: return (h.auxRecord || twoChannelData) ? 3 : 2;                                 // CP
    case kTechDdpa: return 5;                                                                     // DDPA
    case kTechSecm:  // SECM image
      return ProbeScanStoresSecondTrace(h.secmMode) ? 2 : (h.secmMode <= kProbeScanHeight ? 1 : 0);
    case kTechPac: return 2;                                                                      // PAC
    case kTechPsc: return ProbeScanStoresSecondTrace(h.secmMode) ? 3 : 2;  // PSC
    case kTechEcn: return ecnBoth ? 3 : 2;
    case kTechZccc: return 3;  // ZCCC
    default: return 0;         // SPC, SSTEP, SWG, QCM, SONIC, ICHRG
  }
}

}  // namespace retrieve
