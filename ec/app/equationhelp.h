// View > Equations: the help topic of a technique's equations.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/hook.h"

class CEquationHelp {
 public:
  CEquationHelp() = default;
  std::int32_t m_technique = 0;
  static std::uint32_t ContextIdFor(int technique);
  void ShowForTechnique();
  void ShowTopic(std::uint32_t contextId);
  // Opens a help topic (set by the application's help); without it nothing opens.
  static platform::Hook<void(std::uint32_t)> s_showHelpContext;
};
