// The plot view of a document.
#pragma once
#include "platform/app.h"

class CEcDoc;

class CEcView : public platform::View {
 public:
  CEcView();
  ~CEcView() override;
  CEcDoc* GetDocument() const;
  void OnDraw(platform::DrawContext& dc) override;
};
