// View > Equations: the help topic of a technique's equations.
#pragma once
#include <cstdint>

class CEquationHelp {
 public:
  CEquationHelp() = default;
  std::int32_t m_technique = 0;
  static std::uint32_t ContextIdFor(int technique);
  void ShowForTechnique();
  void ShowTopic(std::uint32_t contextId);
  // Opens a help topic through the main frame's help; without a main frame nothing opens.
  static void ShowHelpContext(std::uint32_t contextId);
};
