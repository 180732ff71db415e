// Shared helpers of the data file tests: a filled record per technique and a
// byte builder of older file versions.
#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datafile/datafile.h"

namespace dftest {

constexpr std::int32_t kType = 62080;

enum Variant { kPlain, kStoredX, kDerived };

// Fills every stored field with distinct values, then the fields that shape the
// point records with values that fit the technique and variant.
inline void FillRecord(CDataFile& f, int technique, Variant variant, std::uint32_t seed, std::int32_t n = 37) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> ints(2, 30000);
  std::uniform_real_distribution<float> floats(0.5f, 500.0f);
  ExperimentParams& p = f.m_p;
  for (auto* v : CDataFile::Flags(p))
    if (v) *v = 0;
  CDataFile::Counts scratch;
  for (auto* v : CDataFile::Indexes(p, scratch))
    if (v) *v = ints(rng);
  for (auto* v : CDataFile::Params(p))
    if (v) *v = floats(rng);
  p.m_technique = technique;
  p.m_e1On = 1;
  p.m_optionFlag64 = 1;
  p.m_graphSetting6 = 7;
  p.m_secmMode = 3;
  p.m_ecnMode = 2;
  p.m_scanDirection = 0;
  p.m_smplChannel = 0;
  p.m_impMode = 1;
  p.m_thirdArrayStored = 1;
  p.m_extraDataOn = 1;
  p.m_sweepSegments = p.m_segments + 1;
  f.m_pointCount = n;
  f.m_firstIndex = 0;
  f.m_lastIndex = n;
  f.m_pointCount2 = 3;
  f.m_pointCount3 = 4;
  f.m_extraPointCount = 5;
  if (variant == kStoredX) {
    p.m_procXMath = 1;
    p.m_secondChannel = 1;
    p.m_dpaSecondTrace = 1;
    p.m_extendedTraces = 1;
    p.m_qcmOn = 1;
  }
  if (variant == kDerived) {
    p.m_sourceSimulation = 1;
    p.m_sourceFit = 1;
    if (technique == 25) p.m_secmMode = 0;  // reading copies x into the second trace of modes 3 and 4
  }
  if (technique == 39) {
    // Reading rebuilds the limits of the sweep modes from the sweep tables.
    p.m_scanDirection = 2;
    p.m_smplChannel = 2;
  }
  f.m_techAbbrev = "T" + std::to_string(technique);
  f.m_techName = "Technique \xCE\xA9 (omega)";  // not in the ANSI code page: stored as UTF-16
  f.m_header = "Header \xC2\xB5" "A";            // micro sign: ANSI
  f.m_note = "note";
  f.m_xTitle = "Potential";
  f.m_xUnit = "V";
  f.m_yTitle = "Current";
  f.m_yUnit = "A";
  f.m_refElectrode = "Ag/AgCl";
  f.m_instrumentId = "QEV-sim";
  f.m_stringList1 = {"one", "two"};
  f.m_stringList2 = {"\xE2\x82\xAC"};
  f.m_markCount = 3;
  for (int k = 0; k < 3; ++k) {
    f.m_markInt1[k] = k + 10;
    f.m_markInt2[k] = k + 20;
    f.m_markX[k] = 0.1f * k;
    f.m_markY[k] = -0.2f * k;
    f.m_markText[k] = "mark " + std::to_string(k);
  }
  f.m_simInt1 = 3;
  f.m_simIndex[2] = 7;
  f.m_simValue1 = 30;
  f.m_simValue4 = 2.5f;
  f.m_simReactionC[4] = 0.25f;
  f.m_simSpeciesB[9] = 2e-5f;
  f.m_simLabel[0] = u'A';
  f.m_simLabel[4] = u'E';
  f.m_simText[55] = u'Z';
  f.m_mechanismText = "A + e = B";
  f.m_circuitNodeCount = 3;
  f.m_circuitElementCount = 4;
  for (int k = 1; k <= 3; ++k) f.m_circuitNodes[k][0] = static_cast<unsigned char>(k);
  for (int k = 1; k <= 4; ++k) f.m_circuitElements[k][275] = static_cast<unsigned char>(k);
  const std::size_t cap = f.Capacity();
  for (std::size_t i = 0; i < cap; ++i) {
    f.m_x[i] = static_cast<float>(i) * 0.5f + 1;
    f.m_y[i] = static_cast<float>(i) * -0.25f - 3;
    f.m_z[i] = static_cast<float>(i) + 7;
  }
}

// Little-endian byte builder for hand-made files.
struct Bytes {
  std::vector<unsigned char> b;
  void u16(std::uint32_t v) { put(&v, 2); }
  void u32(std::uint32_t v) { put(&v, 4); }
  void w(std::uint32_t v, int width) { put(&v, width); }
  void f32(float v) { put(&v, 4); }
  void str(const std::string& s, int width) {
    w(static_cast<std::uint32_t>(s.size()), width);
    put(s.data(), s.size());
  }
  void put(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    b.insert(b.end(), c, c + n);
  }
};

// Writes the header, titles, flag, index and parameter sections of version v
// from the values of rec (in the field order of the layout), marks excluded.
inline Bytes OldFile(int v, CDataFile& rec) {
  Bytes o;
  const int W = v < 10 ? 2 : 4, I = v < 13 ? 2 : 4;
  o.u16(kType);
  o.u16(static_cast<std::uint32_t>(v));
  for (auto* s : {&rec.m_techAbbrev, &rec.m_techName, &rec.m_header, &rec.m_note, &rec.m_xTitle, &rec.m_yTitle})
    o.str(*s, W);
  if (v >= 2) {
    for (auto* s : {&rec.m_refElectrode, &rec.m_xUnit, &rec.m_yUnit, &rec.m_instrumentId}) o.str(*s, W);
    for (int k = 0; k < 7; ++k) o.w(0, W);
  }
  if (v >= 27) {
    o.w(0, W);
    o.w(0, W);
  }
  auto flags = CDataFile::Flags(rec.m_p);
  const int nf = v < 12 ? 41 : v < 18 ? 51 : 91;
  for (int k = 0; k < nf; ++k) o.w(flags[k] ? static_cast<std::uint32_t>(*flags[k]) : 0, I);
  auto idx = CDataFile::Indexes(rec.m_p, rec.m_counts);
  const int ni = v < 14 ? 34 : v < 18 ? 54 : 94;
  for (int k = 0; k < ni; ++k) o.w(idx[k] ? static_cast<std::uint32_t>(*idx[k]) : 0, W);
  auto par = CDataFile::Params(rec.m_p);
  const int np = v < 4 ? 50 : v < 5 ? 60 : v < 12 ? 80 : v < 15 ? 90 : v < 17 ? 110 : 130;
  for (int k = 0; k < np; ++k) o.f32(par[k] ? *par[k] : 0.0f);
  // No marks (the count is 0), then from version 23 the last parameter fields.
  if (v >= 23)
    for (int k = 130; k < 150; ++k) o.f32(par[k] ? *par[k] : 0.0f);
  return o;
}

}  // namespace dftest
