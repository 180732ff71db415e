// The plot view's share of the circuit editor: mouse events stored in the engine for the
// paint that carries them out.
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "circuitsim/impsim.h"
#include "view/ecview.h"

bool CEcView::CircuitPointer(int kind, platform::Point device) {
  CEcDoc* d = GetDocument();
  if (!d || !g_impSimMode || !d->CircuitEditorOn()) return false;
  if (g_cvFitPass > 0) return true;
  CImpSimEngine& e = d->ImpSimEngine();
  const auto pointer = static_cast<CImpSimEngine::Pointer>(kind);
  if (pointer == CImpSimEngine::Pointer::Move) {
    if (g_impFitMode) {
      SetCursor(platform::CursorShape::Wait);
      return true;
    }
    e.PostPointer(pointer, device);
    OnSetCursor();
    if (e.RepaintOnMove(device)) d->UpdateAllViews();
    return true;
  }
  e.PostPointer(pointer, device);
  d->UpdateAllViews();
  return true;
}
