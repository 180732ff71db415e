/*
 * Joins an off-screen VTK render window to a picture window of the host. Input arrives in OnInput,
 * which replays it as VTK events on the interactor; when a render ends, OnRendered reads the
 * pixels back and shows them. Capture and DrawDC use the same read-back but hold off the showing
 * through m_capturing. Create sets up the window, the interactor and the observer in that order,
 * and the destructor undoes them while each still exists.
 */
#include "plot3d/vtk_view_window.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkInteractorStyleSwitch.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstdlib>

namespace plot3d {

std::unique_ptr<VtkViewWindow> VtkViewWindow::Create(platform::View* parent, std::string& why) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    why = "The three-dimensional plot needs an X display (none is set).";
    return nullptr;
  }
  // Held by unique_ptr from the start, so an early return runs the destructor, which copes with
  // members that are still null.
  std::unique_ptr<VtkViewWindow> w(new VtkViewWindow);
  w->m_renderWindow = vtkRenderWindow::New();
  w->m_renderWindow->SetOffScreenRendering(1);
  if (!w->m_renderWindow->SupportsOpenGL()) {
    why = "The three-dimensional plot cannot draw: the X display offers no OpenGL.";
    return nullptr;
  }
  w->m_interactor = vtkGenericRenderWindowInteractor::New();
  w->m_interactor->SetRenderWindow(w->m_renderWindow);
  vtkInteractorStyleSwitch* style = vtkInteractorStyleSwitch::New();
  w->m_interactor->SetInteractorStyle(style);
  // Drops only the local reference; the interactor holds its own.
  style->Delete();
  w->m_interactor->Initialize();
  w->m_renderedCallback = vtkCallbackCommand::New();
  w->m_renderedCallback->SetCallback(&VtkViewWindow::OnRendered);
  // The raw pointer stays good when the unique_ptr is handed to the caller, because the object
  // itself does not move. The destructor removes the observer before the object goes.
  w->m_renderedCallback->SetClientData(w.get());
  w->m_renderWindow->AddObserver(vtkCommand::EndEvent, w->m_renderedCallback);
  platform::Size size{800, 600};
  if (parent) {
    w->m_picture = parent->CreatePictureWindow();
    const platform::Size client = parent->ClientSize();
    if (client.cx > 0 && client.cy > 0) size = client;
  }
  if (w->m_picture) {
    VtkViewWindow* self = w.get();
    w->m_picture->onInput = [self](const platform::PictureInput& in) { self->OnInput(in); };
    w->m_picture->onExpose = [self] {
      const platform::Size s = self->m_picture->ClientSize();
      if (s.cx > 0 && s.cy > 0) self->m_renderWindow->SetSize(s.cx, s.cy);
      self->m_interactor->Render();
    };
    w->m_picture->Move(0, 0, size.cx, size.cy);
  }
  w->m_renderWindow->SetSize(size.cx, size.cy);
  return w;
}

// Input is cut off first, then the observer, so that neither can call back into a half-destroyed
// object. The interactor lets go of the render window before that window is finalized and
// released.
VtkViewWindow::~VtkViewWindow() {
  if (m_picture) m_picture->onInput = nullptr, m_picture->onExpose = nullptr;
  m_picture.reset();
  if (m_renderWindow && m_renderedCallback) m_renderWindow->RemoveObserver(m_renderedCallback);
  if (m_interactor) {
    m_interactor->SetRenderWindow(nullptr);
    m_interactor->Delete();
  }
  if (m_renderedCallback) m_renderedCallback->Delete();
  if (m_renderWindow) {
    m_renderWindow->Finalize();
    m_renderWindow->Delete();
  }
}

vtkRenderWindowInteractor* VtkViewWindow::GetInteractor() const { return m_interactor; }

// Sizes are raised to at least 1. Without repaint the caller renders itself, as
// CVTKpipelineBase::OnSize does after Resized has had its chance to refit the camera.
void VtkViewWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
  w = std::max(w, 1), h = std::max(h, 1);
  if (m_picture) m_picture->Move(x, y, w, h);
  m_renderWindow->SetSize(w, h);
  if (repaint) m_interactor->Render();
}

// Runs at the end of every render of the window, including the trial renders of FitFirstView,
// unless Capture is reading the picture for itself.
void VtkViewWindow::OnRendered(vtkObject*, unsigned long, void* self, void*) {
  auto* w = static_cast<VtkViewWindow*>(self);
  if (!w->m_picture || w->m_capturing) return;
  std::vector<platform::Color> pixels;
  int width = 0, height = 0;
  if (w->ReadPixels(pixels, width, height)) w->m_picture->Show(pixels, width, height);
}

bool VtkViewWindow::ReadPixels(std::vector<platform::Color>& pixels, int& w, int& h) {
  const int* size = m_renderWindow->GetSize();
  w = size[0], h = size[1];
  if (w <= 0 || h <= 0) return false;
  vtkUnsignedCharArray* rgb = vtkUnsignedCharArray::New();
  const int ok = m_renderWindow->GetPixelData(0, 0, w - 1, h - 1, 1, rgb);
  // The corners passed are inclusive, so an 800 by 600 window must give 1440000 values, three per
  // pixel. The count is checked before the raw pointer is read; on failure w and h are set but
  // pixels is left alone.
  if (!ok || rgb->GetNumberOfValues() < static_cast<vtkIdType>(w) * h * 3) {
    rgb->Delete();
    return false;
  }
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const unsigned char* src = rgb->GetPointer(0);
  // VTK's rows run from the bottom.
  for (int y = 0; y < h; ++y) {
    // Picture row 0 comes from VTK's row h - 1. The products are widened first so that a large
    // picture cannot overflow int.
    const unsigned char* row = src + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 3;
    platform::Color* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) out[x] = platform::Rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  }
  rgb->Delete();
  return true;
}

bool VtkViewWindow::Capture(std::vector<platform::Color>& pixels, int& w, int& h) {
  m_capturing = true;
  m_renderWindow->Render();
  m_capturing = false;
  return ReadPixels(pixels, w, h);
}

void VtkViewWindow::DrawDC(platform::DrawContext& dc) {
  std::vector<platform::Color> pixels;
  int w = 0, h = 0;
  if (!Capture(pixels, w, h)) return;
  const platform::Size page = dc.DeviceSize();
  if (page.cx <= 0 || page.cy <= 0) return;
  // Fit the page, keeping the window's aspect ratio, centred.
  const double k = std::min(static_cast<double>(page.cx) / w, static_cast<double>(page.cy) / h);
  // An 800 by 600 window on a 2400 by 3000 page gets factor 3, the smaller of 3 and 5, and so
  // covers 2400 by 1800 with 600 left above and below.
  const int cw = static_cast<int>(w * k), ch = static_cast<int>(h * k);
  const int x0 = (page.cx - cw) / 2, y0 = (page.cy - ch) / 2;
  // The rectangle is in the units of DeviceSize, so any mapping the caller had set is replaced,
  // and it is not put back.
  dc.SetMapping(platform::Mapping{});
  dc.DrawPixels({x0, y0, x0 + cw, y0 + ch}, pixels.data(), w, h);
}

void VtkViewWindow::OnInput(const platform::PictureInput& in) {
  vtkGenericRenderWindowInteractor* i = m_interactor;
  const int control = in.control ? 1 : 0, shift = in.shift ? 1 : 0;
  switch (in.kind) {
    case platform::PictureInput::Press:
    case platform::PictureInput::Release: {
      // VTK counts y from the bottom, hence the flip. The position must be set before the event is
      // invoked, since the interactor style reads it from the interactor.
      i->SetEventInformationFlipY(in.x, in.y, control, shift);
      const bool press = in.kind == platform::PictureInput::Press;
      unsigned long event = 0;
      if (in.button == 1) event = press ? vtkCommand::LeftButtonPressEvent : vtkCommand::LeftButtonReleaseEvent;
      else if (in.button == 2) event = press ? vtkCommand::MiddleButtonPressEvent : vtkCommand::MiddleButtonReleaseEvent;
      else if (in.button == 3) event = press ? vtkCommand::RightButtonPressEvent : vtkCommand::RightButtonReleaseEvent;
      // Another button number only updates the position and modifiers.
      if (event) i->InvokeEvent(event);
      break;
    }
    case platform::PictureInput::Move:
      i->SetEventInformationFlipY(in.x, in.y, control, shift);
      i->InvokeEvent(vtkCommand::MouseMoveEvent);
      break;
    case platform::PictureInput::Wheel:
      i->SetEventInformationFlipY(in.x, in.y, control, shift);
      i->InvokeEvent(in.wheel > 0 ? vtkCommand::MouseWheelForwardEvent : vtkCommand::MouseWheelBackwardEvent);
      break;
    case platform::PictureInput::Char: {
      // The key symbol is the character itself as a terminated string. Key events carry no
      // position here, so the last pointer position stays in force.
      const char sym[2] = {in.key, 0};
      i->SetKeyEventInformation(control, shift, in.key, 1, sym);
      i->InvokeEvent(vtkCommand::KeyPressEvent);
      i->InvokeEvent(vtkCommand::CharEvent);
      i->InvokeEvent(vtkCommand::KeyReleaseEvent);
      break;
    }
    case platform::PictureInput::Enter: i->InvokeEvent(vtkCommand::EnterEvent); break;
    case platform::PictureInput::Leave: i->InvokeEvent(vtkCommand::LeaveEvent); break;
  }
}

}  // namespace plot3d
