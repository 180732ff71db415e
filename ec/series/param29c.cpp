/*
 * Binds the templates shared by the series 29C and 29D to CParam29C, so a change to a rule, row or
 * warning text there reaches both series.
 */
#include "series/param29c.h"

#include "series/param29crows.h"

template <>
struct records::Names<CParam29C> : records::series29c::Names29C<CParam29C> {};

namespace {
const records::RecordTable<CParam29C>& Table() {
  // Passing false picks the dialogs without the electrode swap, leaving m_swapElectrodes out of
  // the CV and LSV rows.
  static const records::RecordTable<CParam29C> t = records::series29c::Table<CParam29C>(false);
  return t;
}
}  // namespace

const records::RecordTable<CParam29C>& CParam29CTable() { return Table(); }

int CParam29C::EditParameters() { return records::Edit(*this, Table(), m_technique); }
void CParam29C::ReadjustParameters() { records::series29c::Readjust(*this); }
void CParam29C::SnapSensitivity() { records::series29c::SnapFirst(*this); }
void CParam29C::SnapSecondSensitivity() { records::series29c::SnapSecond(*this); }
void CParam29C::ShowReadjustWarning(int code) {
  records::ShowWarningBox(records::WarningFor(records::series29c::Warnings(), code));
}
