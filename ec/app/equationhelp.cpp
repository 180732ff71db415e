/*
 * Turns a technique code into the id of its help topic and opens that topic through the main
 * frame. ShowForTechnique passes m_technique through ContextIdFor to ShowTopic, so the member must
 * be set before the call.
 */
#include "app/equationhelp.h"

#include "app/ecapp.h"
#include "app/mainframe.h"
#include "base/techname.h"

std::uint32_t CEquationHelp::ContextIdFor(int t) {
  switch (t) {
    case kTechCv:
    case kTechLsv: return 139266;
    case kTechScv: return 139270;
    case kTechTafel: return 139272;
    case kTechCa: return 139280;
    case kTechCc: return 139282;
    case kTechDpv: return 139284;
    case kTechNpv: return 139286;
    case kTechSwv: return 139288;
    case kTechAcv: return 139296;
    case kTechShacv: return 139298;
    case kTechIt: return 139300;
    case kTechBe: return 139304;
    case kTechHmv: return 139314;
    case kTechImp:
    case kTechImpt:
    case kTechImpe: return 139312;
    case kTechCp:
    case kTechCpcr:
    case kTechIstep:
    case kTechIchrg: return 139302;
    case kTechPsa: return 139316;
    // Each technique without a case above shares this id, so a new technique opens this topic
    // until it gets a case.
    default: return 98375;
  }
}
void CEquationHelp::ShowForTechnique() { ShowTopic(ContextIdFor(m_technique)); }
void CEquationHelp::ShowTopic(std::uint32_t id) { ShowHelpContext(id); }
void CEquationHelp::ShowHelpContext(std::uint32_t id) {
  if (CEcApp* app = TheEcApp(); app && app->MainFrame()) app->MainFrame()->ShowHelpContext(id);
}
