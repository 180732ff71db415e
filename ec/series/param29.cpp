/*
 * Ties a CParam29 record to its one- and two-channel dialogs and normalises its values by
 * technique. EditParameters works through the table, while ReadjustParameters applies its rules
 * directly to the record. Both channels share a single 1-2-5 scale, used by the table and by the
 * snap methods alike.
 */
#include "series/param29.h"

#include "base/techname.h"
#include "series/param29rows.h"

template <>
struct records::Names<CParam29> : records::StepCountNames<CParam29> {};

namespace {

using P = CParam29;

const records::Scale& Scale() {
  // The second argument counts positions: 1e-3 is 0, 5e-4 is 1, 2e-4 is 2, 1e-4 is 3, and so on
  // down to 5e-11 at 22.
  static const records::Scale s = records::Ladder125(3, 23);
  return s;
}

const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows = records::series29::Rows<P>({.cv1 = "CCv2900", .cv2 = "CCv2902", .lsv1 = "CLsv2900", .lsv2 = "CLsv2902",
                                          .ca1 = "CCa29", .ca2 = "CCa2902", .cc = "CCc29", .dpv1 = "CDpv2900",
                                          .dpv2 = "CDpv2902", .npv1 = "CNpv2900", .npv2 = "CNpv2902", .swv1 = "CSwv2900",
                                          .swv2 = "CSwv2902", .it1 = "CIt2900", .it2 = "CIt2902", .be = "CBe29",
                                          .psa = "CPsa29", .dpa = "CDpa29", .tpa = "CTpa29", .ddpa = "CDdpa29"},
                                         {}, {}),
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue, records::Values(Scale())},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam29>& CParam29Table() { return Table(); }

int CParam29::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam29::ReadjustParameters() {
  records::later::Opening(*this, true);
  records::series29::TwoChannelLimits(*this);
  records::later::Windows<false>(*this, records::later::kOrderedOcpt);
  const std::int32_t t = m_technique;
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechPsa: records::NearGrid(m_sampleInterval, 0.001f); break;
    case kTechCa:
    case kTechCc: records::GradedPulseWidth(m_pulseWidth); break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
      // Looping over pointers changes the record's own fields. One step serves both units: 1 mV
      // for the increment, 1 ms for the two times.
      for (float* v : {&m_incrE, &m_pulseWidth, &m_pulsePeriod}) records::GridDown(*v, 0.001f);
      break;
    case kTechBe:
      records::NearGrid(m_sampleInterval, 0.1f);
      records::NearGrid(m_preelectrolysisTime, 1.0f);
      break;
    case kTechTpa: records::series29::TpaIncrement(m_incrE, m_field67, m_field68); break;
    default: break;
  }
  // Kept apart from the first switch because DPV and NPV need both, in this order: width and
  // period go onto the 1 ms grid first, then PulseTiming relates the gridded values. Gridding
  // afterwards could upset that relation.
  switch (t) {
    case kTechScv: records::StaircaseSamplingWidth(m_samplingWidth, m_pulsePeriod); break;
    case kTechDpv:
    case kTechNpv: records::PulseTiming(m_pulseWidth, m_samplingWidth, m_pulsePeriod); break;
    default: break;
  }
}

// No charge preset comes first here, so CC is snapped on the A/V scale like the other techniques.
void CParam29::SnapSensitivity() { records::Snap(Scale(), m_sensitivityValue, m_sensitivity); }
void CParam29::SnapSecondSensitivity() { records::Snap(Scale(), m_sensitivity2Value, m_sensitivity2); }

// Codes start at 0 here but at 1 in the series 29C, so the two sets are not interchangeable.
void CParam29::ShowReadjustWarning(int code) {
  records::ShowWarningBox(records::WarningFor({{0, "Minimum 0.1 sec pulse width for two channel measurement."},
                                               {1, "Maximum 20 Hz for two channel measurement."}},
                                              code));
}
