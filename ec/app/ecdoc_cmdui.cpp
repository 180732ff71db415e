// Command-UI state of the document's menus.
#include <initializer_list>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"

namespace {
bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}
}  // namespace

bool ModelHasRde(int model) {
  return In(model, {2330, 2331, 2333, 2334, 2335, 2350, 2351, 2360, 18508, 18534, 18542, 18553, 18588, 18881, 19106,
                    19401, 20001, 20002});
}

void CEcDoc::ClearRdeIfUnsupported() {
  if (ModelHasRde(m_model) && m_model != 19106) return;
  g_rdeRotateDeposition = g_rdeRotateQuiet = g_rdeRotateRun = g_rdeRotateBetween = 0;
  m_params.m_rotationRate = 0.0f;
}

void CEcDoc::OnSimMechanism() {
  const std::int32_t on = m_technique == kTechImp ? 1 : 0;
  m_circuitEditorOn = on;
  g_impSimMode = on;
  g_docCommandsLocked = on;
  if (on) {
    // The editor takes the view: no three-dimensional plot meanwhile.
    m_bVtkZplot = 0;
    if (m_bVtkZplotSourceBuilt) ReleaseZplotSource();
    m_bVtkZplotSourceBuilt = 0;
  }
  // The frame acts on this document's technique (its paint may not have run since a change).
  g_lastTechnique = m_technique;
  if (auto* app = platform::App::Current()) app->DispatchCommand(ID_EDITOR_REQUEST);
  // The dialog opens on this document, whichever window paints first.
  if (g_mechanismRequested) {
    g_mechanismRequested = 0;
    m_mechanismRequested = 1;
  }
  UpdateAllViews();
}

