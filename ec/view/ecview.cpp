#include "view/ecview.h"

#include "app/ecdoc.h"
#include "app/frameflags.h"

CEcView::CEcView() { ++g_viewCount; }
CEcView::~CEcView() { --g_viewCount; }

CEcDoc* CEcView::GetDocument() const { return static_cast<CEcDoc*>(platform::View::GetDocument()); }

void CEcView::OnDraw(platform::DrawContext& dc) { (void)dc; }
