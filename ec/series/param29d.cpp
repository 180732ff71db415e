/*
 * Runs the series 29D record on the series 29C templates: field names, dialog table, readjustment
 * and sensitivity snapping are instantiated for CParam29D. EditParameters finds its dialog by
 * m_technique in a table built once, and warnings take the 29C texts except for one code.
 */
#include "series/param29d.h"

#include "series/param29crows.h"
#include "setup/readjust.h"

// The specialization has to stand ahead of Table(), before anything can instantiate the primary
// template.
template <>
struct records::Names<CParam29D> : records::series29c::Names29C<CParam29D> {};

namespace {
const records::RecordTable<CParam29D>& Table() {
  static const records::RecordTable<CParam29D> t = records::series29c::Table<CParam29D>(true);
  return t;
}
}  // namespace

const records::RecordTable<CParam29D>& CParam29DTable() { return Table(); }

int CParam29D::EditParameters() { return records::Edit(*this, Table(), m_technique); }
void CParam29D::ReadjustParameters() { records::series29c::Readjust(*this); }
void CParam29D::SnapSensitivity() { records::series29c::SnapFirst(*this); }
void CParam29D::SnapSecondSensitivity() { records::series29c::SnapSecond(*this); }
// The electrode-swap warning of 29C has no text here.
void CParam29D::ShowReadjustWarning(int code) {
  records::ShowWarningBox(code == readjust::kSwapScanRate ? std::string()
                                                          : records::WarningFor(records::series29c::Warnings(), code));
}
