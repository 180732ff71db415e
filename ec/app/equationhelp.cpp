#include "app/equationhelp.h"

platform::Hook<void(std::uint32_t)> CEquationHelp::s_showHelpContext{"CEquationHelp::s_showHelpContext"};

std::uint32_t CEquationHelp::ContextIdFor(int t) {
  switch (t) {
    case 0: case 1: return 139266;
    case 2: return 139270;
    case 3: return 139272;
    case 4: return 139280;
    case 5: return 139282;
    case 6: return 139284;
    case 7: return 139286;
    case 8: return 139288;
    case 9: return 139296;
    case 10: return 139298;
    case 11: return 139300;
    case 12: return 139304;
    case 13: return 139314;
    case 14: case 17: case 28: return 139312;
    case 15: case 21: case 32: case 43: return 139302;
    case 16: return 139316;
    default: return 98375;
  }
}
void CEquationHelp::ShowForTechnique() { ShowTopic(ContextIdFor(m_technique)); }
void CEquationHelp::ShowTopic(std::uint32_t id) {
  if (s_showHelpContext) s_showHelpContext(id);
}
