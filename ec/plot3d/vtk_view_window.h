// The VTK window of the plot view: a render window drawn off the screen whose pictures are
// shown by a picture window laid over the view (when the host shows windows), with an
// interactor fed from that window's pointer, wheel and keys. VTK draws only with an X display;
// without one no window is made and the caller says why.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"

class vtkCallbackCommand;
class vtkGenericRenderWindowInteractor;
class vtkObject;
class vtkRenderWindow;
class vtkRenderWindowInteractor;

namespace plot3d {

class VtkViewWindow {
 public:
  // A window over the view's client area, or nullptr with the reason in why.
  static std::unique_ptr<VtkViewWindow> Create(platform::View* parent, std::string& why);
  ~VtkViewWindow();

  vtkRenderWindow* GetRenderWindow() const { return m_renderWindow; }
  vtkRenderWindowInteractor* GetInteractor() const;
  // Places the window in the view and, with repaint, renders it at its new size.
  void MoveWindow(int x, int y, int w, int h, bool repaint);
  // Renders in memory and copies the picture into the context, scaled to fit its device
  // while keeping the aspect ratio (printing).
  void DrawDC(platform::DrawContext& dc);
  // Renders and reads the picture back (rows from the top); false when nothing was read.
  bool Capture(std::vector<platform::Color>& pixels, int& w, int& h);

 private:
  VtkViewWindow() = default;
  static void OnRendered(vtkObject*, unsigned long, void* self, void*);
  void OnInput(const platform::PictureInput& in);
  bool ReadPixels(std::vector<platform::Color>& pixels, int& w, int& h);

  vtkRenderWindow* m_renderWindow = nullptr;
  vtkGenericRenderWindowInteractor* m_interactor = nullptr;
  vtkCallbackCommand* m_renderedCallback = nullptr;
  std::unique_ptr<platform::PictureWindow> m_picture;
  bool m_capturing = false;
};

}  // namespace plot3d
