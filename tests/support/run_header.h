// A retrieve file's header as a run of a technique at its default parameters writes it.
#pragma once
#include <cstdint>

#include "datafile/textread.h"
#include "instrument/retrieve.h"

inline retrieve::Header RunHeader(std::int32_t technique) {
  ExperimentParams p;
  p.m_technique = technique;
  const std::int32_t date[6] = {2024, 5, 6, 10, 20, 30};
  for (int k = 0; k < 6; ++k) p.m_dateTime[k] = date[k];
  return RetrieveHeaderOf(p);
}
