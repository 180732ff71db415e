#include "plot3d/vtkpipeline.h"

#include <cmath>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>

#include "app/ecdoc.h"
#include "platform/ui.h"
#include "plot3d/cubeaxes_actor.h"
#include "plot3d/vtk_view_window.h"
#include "plot3d/zplot_doc.h"
#include "plot3d/zplot_source.h"

namespace {

template <class T>
void Release(T*& p) {
  if (p) {
    p->Delete();
    p = nullptr;
  }
}

void Say(const std::string& text) { platform::MessageBox(text); }

}  // namespace

// ---- the base: window, renderers, texts ----

CVTKpipelineBase::~CVTKpipelineBase() { CVTKpipelineBase::Kill(); }

void CVTKpipelineBase::Attach(platform::View* view, CEcDoc* doc) {
  m_pView = view;
  if (doc != m_pDoc) DocumentChanged();
  m_pDoc = doc;
}

void CVTKpipelineBase::SetActive(int on) {
  if (on && !m_bLive) {
    if (!m_refused) Make();
  } else if (!on) {
    m_refused = false;
    if (m_bLive) Kill();
  }
}

void CVTKpipelineBase::Make() {
  if (m_win || !m_pView || !m_pDoc) return;
  std::string why;
  m_win = plot3d::VtkViewWindow::Create(m_pView, why);
  if (!m_win) {
    m_refused = true;
    platform::MessageBox(why, {}, platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  m_renScene = vtkRenderer::New();
  m_renSide = vtkRenderer::New();
  m_renTitle = vtkRenderer::New();
  m_renBackground = vtkRenderer::New();
  m_titleMapper = vtkTextMapper::New();
  m_headerMapper = vtkTextMapper::New();
  m_titleActor = vtkActor2D::New();
  m_headerActor = vtkActor2D::New();

  vtkRenderWindow* window = m_win->GetRenderWindow();
  m_renBackground->SetViewport(0, 0, 1, 1);
  m_renBackground->SetBackground(1, 1, 1);
  window->AddRenderer(m_renBackground);
  m_renBackground->InteractiveOff();
  m_renScene->SetBackground(m_renBackground->GetBackground());
  window->AddRenderer(m_renScene);
  window->SetStereoTypeToRedBlue();

  // The interactor style's trackball mode: the camera turns with the pointer.
  vtkRenderWindowInteractor* interactor = m_win->GetInteractor();
  interactor->SetKeyEventInformation(0, 0, 't', 48, nullptr);
  interactor->InvokeEvent("CharEvent");

  m_titleActor->SetMapper(m_titleMapper);
  vtkTextProperty* title = m_titleMapper->GetTextProperty();
  title->SetColor(0, 0, 0);
  title->SetFontFamilyToTimes();
  title->SetFontSize(24);
  title->SetJustificationToCentered();
  title->SetVerticalJustificationToTop();
  m_titleActor->GetPositionCoordinate()->SetCoordinateSystemToNormalizedDisplay();
  m_titleActor->GetPositionCoordinate()->SetValue(0.5, 0.95);

  m_headerActor->SetMapper(m_headerMapper);
  vtkTextProperty* header = m_headerMapper->GetTextProperty();
  header->SetColor(0, 0, 0);
  header->SetFontFamilyToArial();
  header->SetJustificationToLeft();
  header->SetVerticalJustificationToTop();
  m_headerActor->GetPositionCoordinate()->SetCoordinateSystemToNormalizedDisplay();
  m_headerActor->GetPositionCoordinate()->SetValue(0.8, 0.9);

  // The scene takes the whole height beside the panel, so that a plot the user turned or zoomed
  // is cut only at the window's edges; the title is drawn over its top, on a layer of its own
  // whose renderer leaves the scene's pixels where it has no text.
  m_renScene->SetViewport(0, 0, 0.79, 1);
  m_renSide->SetViewport(0.79, 0, 1, 1);
  window->AddRenderer(m_renSide);
  m_renSide->InteractiveOff();
  m_renSide->SetBackground(m_renScene->GetBackground());
  m_renTitle->SetViewport(0, 0.9, 0.79, 1);
  window->SetNumberOfLayers(2);
  m_renTitle->SetLayer(1);
  window->AddRenderer(m_renTitle);
  m_renTitle->InteractiveOff();
  m_renTitle->SetBackground(m_renScene->GetBackground());
  m_renTitle->AddActor(m_titleActor);
  m_renSide->AddActor(m_headerActor);
  m_bLive = 1;
}

void CVTKpipelineBase::Kill() {
  m_bLive = 0;
  m_win.reset();
  Release(m_renScene);
  Release(m_renSide);
  Release(m_renTitle);
  Release(m_renBackground);
  Release(m_titleActor);
  Release(m_headerActor);
  Release(m_titleMapper);
  Release(m_headerMapper);
}

void CVTKpipelineBase::OnSize(unsigned, int cx, int cy) {
  if (!m_win) return;
  m_win->MoveWindow(0, 0, cx, cy, false);
  Resized();
  m_win->GetInteractor()->Render();
}

void CVTKpipelineBase::DrawDC(platform::DrawContext& dc) {
  if (m_win) m_win->DrawDC(dc);
}

void CVTKpipelineBase::OnDraw(platform::DrawContext& dc) {
  if (!m_pDoc || !m_bLive || !m_win || !dc.IsPrinting()) return;
  m_win->DrawDC(dc);
  Say("CVTKpipelineBase::OnDraw m_win->DrawDC(pDC) done");
}

void CVTKpipelineBase::SampleChange() { Say("\tCVTKpipelineBase::SampleChange() stub"); }

// ---- the camera as the user left it ----

void vtkCameraState::Save(vtkCamera* camera) {
  camera->GetClippingRange(m_clippingRange);
  camera->GetFocalPoint(m_focalPoint);
  camera->GetPosition(m_position);
  camera->GetViewUp(m_viewUp);
  m_bValid = 1;
}

void vtkCameraState::Restore(vtkCamera* camera) const {
  camera->SetClippingRange(m_clippingRange);
  camera->SetFocalPoint(m_focalPoint);
  camera->SetPosition(m_position);
  camera->SetViewUp(m_viewUp);
  camera->ComputeViewPlaneNormal();
}

void vtkCameraState::GetState(double s[11]) const {
  const double* parts[4] = {m_clippingRange, m_focalPoint, m_position, m_viewUp};
  const int sizes[4] = {2, 3, 3, 3};
  int k = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < sizes[i]; ++j) s[k++] = parts[i][j];
}

void vtkCameraState::SetState(const double s[11]) {
  double* parts[4] = {m_clippingRange, m_focalPoint, m_position, m_viewUp};
  const int sizes[4] = {2, 3, 3, 3};
  int k = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < sizes[i]; ++j) parts[i][j] = s[k++];
  m_bValid = 1;
}

// ---- the Z-plot ----

CVTKpipelineZplot::~CVTKpipelineZplot() {
  CVTKpipelineBase::Kill();
  CVTKpipelineZplot::Kill();
}

bool CVTKpipelineZplot::EnsureSource() {
  CEcDoc& d = *m_pDoc;
  if (!d.m_zplotSource) {
    // The flag can be on without a source (a technique chosen with the 3-D plot kind set).
    d.m_bVtkZplotSourceBuilt = 0;
    d.vtk_makeSource_Zplot();
    d.m_bVtkZplotSourceBuilt = d.m_zplotSource ? 1 : 0;
  }
  if (!d.m_zplotSource) {
    Say("The three-dimensional plot has no data to show.");
    return false;
  }
  return true;
}

void CVTKpipelineZplot::Make() {
  CVTKpipelineBase::Make();
  if (!m_bLive) {
    if (!m_refused) Say("CVTKpipelineZplot::Make() called with dead pipeline");
    return;
  }
  // The plot given back after a run or simulation took the view (its source kept) shows the view
  // the user left; a plot asked for anew is placed afresh.
  if (!m_pDoc->m_zplotSource) m_cameraState.Invalidate();
  if (!EnsureSource()) {
    CVTKpipelineBase::Kill();
    m_refused = true;
    return;
  }
  m_curveMapper = vtkPolyDataMapper::New();
  m_floorMapper = vtkPolyDataMapper::New();
  m_backWallMapper = vtkPolyDataMapper::New();
  m_sideWallMapper = vtkPolyDataMapper::New();
  m_dropLineMapper = vtkPolyDataMapper::New();
  m_curveActor = vtkActor::New();
  m_floorActor = vtkActor::New();
  m_backWallActor = vtkActor::New();
  m_sideWallActor = vtkActor::New();
  m_dropLineActor = vtkActor::New();
  m_boxMapper = vtkPolyDataMapper::New();
  m_boxActor = vtkActor::New();
  m_cubeAxes = vtkCubeAxesActorQEV::New();

  ConnectSource();
  m_floorActor->SetMapper(m_floorMapper);
  m_backWallActor->SetMapper(m_backWallMapper);
  m_sideWallActor->SetMapper(m_sideWallMapper);
  m_dropLineActor->SetMapper(m_dropLineMapper);
  m_curveActor->SetMapper(m_curveMapper);
  m_boxActor->SetMapper(m_boxMapper);

  m_cubeAxes->SetCamera(m_renScene->GetActiveCamera());
  m_cubeAxes->GetProperty()->SetColor(0, 0, 0);

  m_renScene->AddActor(m_floorActor);
  m_renScene->AddActor(m_backWallActor);
  m_renScene->AddActor(m_sideWallActor);
  if (!m_bProjectionsOnly) {
    m_renScene->AddActor(m_dropLineActor);
    m_renScene->AddActor(m_curveActor);
    m_bCurveShown = 1;
  }
  // The axes in a layer over the data's, with their texts on plates: the data never cover a text.
  m_renAxes = vtkRenderer::New();
  m_renAxes->SetLayer(1);
  m_renAxes->SetViewport(m_renScene->GetViewport());
  m_renAxes->SetActiveCamera(m_renScene->GetActiveCamera());
  m_renAxes->InteractiveOff();
  m_win->GetRenderWindow()->AddRenderer(m_renAxes);
  m_renAxes->AddActor(m_cubeAxes);
  if (m_cameraState.IsValid()) m_cameraState.Restore(m_renScene->GetActiveCamera());
  Update();
}

void CVTKpipelineZplot::Kill() {
  // The camera as the user left it, for the plot given back (Make).
  if (m_bLive && m_renScene && m_cameraState.IsValid()) m_cameraState.Save(m_renScene->GetActiveCamera());
  CVTKpipelineBase::Kill();
  Release(m_curveActor);
  Release(m_floorActor);
  Release(m_backWallActor);
  Release(m_sideWallActor);
  Release(m_dropLineActor);
  Release(m_curveMapper);
  Release(m_floorMapper);
  Release(m_backWallMapper);
  Release(m_sideWallMapper);
  Release(m_dropLineMapper);
  Release(m_boxActor);
  Release(m_boxMapper);
  Release(m_cubeAxes);
  Release(m_renAxes);
}

void CVTKpipelineZplot::Update() {
  if (!m_win || !m_renScene || !m_curveMapper || !m_curveActor || !m_cubeAxes) {
    Say("CVTKpipelineZplotpeline::Update() called with null pointer somewhere");
    return;
  }
  m_dropLineActor->GetProperty()->SetColor(0, 0, 0);
  m_curveActor->GetProperty()->SetColor(1, 0, 0);
  const double* red = m_curveActor->GetProperty()->GetColor();
  m_floorActor->GetProperty()->SetColor(red[0], red[1], red[2]);
  m_backWallActor->GetProperty()->SetColor(red[0], red[1], red[2]);
  m_sideWallActor->GetProperty()->SetColor(red[0], red[1], red[2]);

  if (m_bProjectionsOnly && m_bCurveShown) {
    m_renScene->RemoveActor(m_curveActor);
    m_renScene->RemoveActor(m_dropLineActor);
    m_bCurveShown = 0;
  } else if (!m_bProjectionsOnly && !m_bCurveShown) {
    m_renScene->AddActor(m_curveActor);
    m_renScene->AddActor(m_dropLineActor);
    m_bCurveShown = 1;
  }

  double world[6];
  ScaleToCube(world);
  m_cubeAxes->SetBounds(world);
  m_cubeAxes->SetScale(m_boxActor->GetScale());
  m_cubeAxes->SetFlyMode(m_flyMode);

  vtkCamera* camera = m_renScene->GetActiveCamera();
  if (!m_cameraState.IsValid()) {
    m_renScene->ResetCamera();
    camera->Roll(-30);
    camera->Elevation(-60);
    camera->OrthogonalizeViewUp();
    FitFirstView();
    m_cameraState.Save(camera);
  }
  camera->Roll(0.01);
  camera->Roll(-0.01);
  m_win->GetInteractor()->Render();
}

namespace {

void CameraOf(vtkCamera* camera, double out[10]) {
  camera->GetPosition(out);
  camera->GetFocalPoint(out + 3);
  camera->GetViewUp(out + 6);
  out[9] = camera->GetViewAngle();
}

}  // namespace

bool CVTKpipelineZplot::ShowsFirstView() const {
  if (!m_firstView || !m_renScene) return false;
  double now[10];
  CameraOf(m_renScene->GetActiveCamera(), now);
  // The net-zero roll of every update leaves the camera as it was to rounding.
  double size = 1e-300;
  for (int i = 0; i < 6; ++i) size = std::max(size, std::fabs(m_firstCamera[i]));
  for (int i = 0; i < 10; ++i)
    if (std::fabs(now[i] - m_firstCamera[i]) > 1e-9 * (i < 6 ? size : 1.0)) return false;
  return true;
}

void CVTKpipelineZplot::Resized() {
  if (ShowsFirstView()) FitFirstView();
}

namespace {

// Any two of the texts run together (closer than a third of the smaller one's height).
bool TextsRunTogether(const std::vector<vtkCubeAxesActorQEV::TextQuad>& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (cubeaxes::TextsRunTogether(texts[i].x, texts[i].y, texts[j].x, texts[j].y,
                                     std::min(texts[i].pixels, texts[j].pixels) / 3))
        return true;
  return false;
}

}  // namespace

void CVTKpipelineZplot::FitFirstView() {
  vtkCamera* camera = m_renScene->GetActiveCamera();
  vtkRenderWindow* window = m_win->GetRenderWindow();
  const int* size = window->GetSize();
  const double w = size[0], h = size[1];
  // The scene beside the panel and below the title's strip, with a margin.
  const double margin = std::max(4.0, std::min(w, h) / 80);
  const double room[4] = {margin, margin, 0.79 * w - margin, 0.9 * h - margin};
  double b[6];
  m_cubeAxes->GetBounds(b);
  // The texts at their full size, smaller in steps while a small window runs them together.
  constexpr double kSmallestLabel = 8;
  double label = vtkCubeAxesActorQEV::kLabelPixels;
  for (;;) {
    m_cubeAxes->SetTextPixels(label, label * vtkCubeAxesActorQEV::kTitlePixels / vtkCubeAxesActorQEV::kLabelPixels);
    // Always from the same start, so that a window resized shows what one opened at that size shows.
    camera->SetViewAngle(30);
    m_renScene->ResetCamera(b);
    // A few passes: the room the texts take around the box changes a little with its size.
    for (int pass = 0; pass < 4; ++pass) {
      m_renScene->ResetCameraClippingRange(b);
      window->Render();
      double box[4] = {1e300, 1e300, -1e300, -1e300};
      for (int c = 0; c < 8; ++c) {
        m_renScene->SetWorldPoint(b[c & 1], b[2 + ((c >> 1) & 1)], b[4 + ((c >> 2) & 1)], 1.0);
        m_renScene->WorldToDisplay();
        const double* p = m_renScene->GetDisplayPoint();
        box[0] = std::min(box[0], p[0]), box[1] = std::min(box[1], p[1]);
        box[2] = std::max(box[2], p[0]), box[3] = std::max(box[3], p[1]);
      }
      double all[4] = {box[0], box[1], box[2], box[3]};
      for (const vtkCubeAxesActorQEV::TextQuad& t : m_cubeAxes->DrawnTextQuads(m_renScene))
        for (int c = 0; c < 4; ++c) {
          all[0] = std::min(all[0], t.x[c]), all[1] = std::min(all[1], t.y[c]);
          all[2] = std::max(all[2], t.x[c]), all[3] = std::max(all[3], t.y[c]);
        }
      // What the texts take beyond the box stays; the box takes the rest of the room.
      const double left = box[0] - all[0], below = box[1] - all[1], right = all[2] - box[2], above = all[3] - box[3];
      const double boxW = box[2] - box[0], boxH = box[3] - box[1];
      const double roomW = room[2] - room[0] - left - right, roomH = room[3] - room[1] - below - above;
      if (!(boxW > 0 && boxH > 0) || !(roomW > 0 && roomH > 0)) break;
      const double s = std::min(roomW / boxW, roomH / boxH);
      // Scaled about the viewport's centre by the view angle, then panned so that the box with its
      // texts stands in the middle of the room.
      const int* origin = m_renScene->GetOrigin();
      const int* vsize = m_renScene->GetSize();
      const double cx = origin[0] + vsize[0] / 2.0, cy = origin[1] + vsize[1] / 2.0;
      const double angle = camera->GetViewAngle() * M_PI / 180;
      camera->SetViewAngle(2 * std::atan(std::tan(angle / 2) / s) * 180 / M_PI);
      const double dx = (room[0] + room[2]) / 2 - (cx + ((box[0] + box[2]) / 2 - cx) * s + (right - left) / 2);
      const double dy = (room[1] + room[3]) / 2 - (cy + ((box[1] + box[3]) / 2 - cy) * s + (above - below) / 2);
      // The pan: focal point and camera move together in the view plane.
      double focal[3], position[3], up[3], ahead[3];
      camera->GetFocalPoint(focal);
      camera->GetPosition(position);
      camera->GetViewUp(up);
      camera->GetDirectionOfProjection(ahead);
      const double across[3] = {ahead[1] * up[2] - ahead[2] * up[1], ahead[2] * up[0] - ahead[0] * up[2],
                                ahead[0] * up[1] - ahead[1] * up[0]};
      const double perPixel = 2 * camera->GetDistance() * std::tan(camera->GetViewAngle() * M_PI / 360) / vsize[1];
      for (int k = 0; k < 3; ++k) {
        const double move = -(dx * across[k] + dy * up[k]) * perPixel;
        focal[k] += move, position[k] += move;
      }
      camera->SetFocalPoint(focal);
      camera->SetPosition(position);
    }
    m_renScene->ResetCameraClippingRange(b);
    if (label <= kSmallestLabel) break;
    window->Render();
    if (!TextsRunTogether(m_cubeAxes->DrawnTextQuads(m_renScene))) break;
    label = std::max(kSmallestLabel, label * 0.85);
  }
  m_firstView = true;
  CameraOf(camera, m_firstCamera);
}

void CVTKpipelineZplot::ConnectSource() {
  const zplot::Source& s = *m_pDoc->m_zplotSource;
  m_floorMapper->SetInputData(s.floor);
  m_backWallMapper->SetInputData(s.backWall);
  m_sideWallMapper->SetInputData(s.sideWall);
  m_dropLineMapper->SetInputData(s.dropLines);
  m_curveMapper->SetInputData(s.curve);
  m_boxMapper->SetInputConnection(s.box->GetOutputPort());
}

void CVTKpipelineZplot::ScaleToCube(double world[6]) {
  m_boxMapper->Update();
  double b[6];
  m_boxMapper->GetInput()->GetBounds(b);
  double s[3];
  zplot::CubeScale(b, s);
  for (vtkActor* a : {m_curveActor, m_boxActor, m_floorActor, m_backWallActor, m_sideWallActor, m_dropLineActor})
    a->SetScale(s);
  m_boxActor->GetBounds(world);
}

void CVTKpipelineZplot::ReplaceSource() {
  CEcDoc& d = *m_pDoc;
  double before[6];
  m_boxActor->GetBounds(before);
  d.ReleaseZplotSource();
  d.m_bVtkZplotSourceBuilt = 0;
  d.vtk_makeSource_Zplot();
  d.m_bVtkZplotSourceBuilt = d.m_zplotSource ? 1 : 0;
  if (!EnsureSource()) {
    Kill();
    m_refused = true;
    return;
  }
  ConnectSource();
  if (!m_cameraState.IsValid()) return;  // not shown yet: the first show places the camera
  // The box is a cube whatever the data: carry the camera over to the new cube so that the
  // user's rotation, zoom and pan are kept relative to it.
  double after[6];
  ScaleToCube(after);
  const double k = (after[1] - after[0]) / (before[1] - before[0]);
  if (!std::isfinite(k) || k <= 0) return;
  vtkCamera* camera = m_renScene->GetActiveCamera();
  double p[3], f[3];
  camera->GetPosition(p);
  camera->GetFocalPoint(f);
  for (int i = 0; i < 3; ++i) {
    const double c0 = (before[2 * i] + before[2 * i + 1]) / 2, c1 = (after[2 * i] + after[2 * i + 1]) / 2;
    p[i] = c1 + (p[i] - c0) * k;
    f[i] = c1 + (f[i] - c0) * k;
  }
  camera->SetPosition(p);
  camera->SetFocalPoint(f);
  m_renScene->ResetCameraClippingRange();
}

void CVTKpipelineZplot::SyncWithDoc() {
  if (!m_win || !m_renScene || !m_cubeAxes || !m_titleMapper || !m_headerMapper || !m_titleActor || !m_headerActor ||
      !m_pDoc) {
    Say("CVTKpipelineZplot::SyncWithDoc() called with null pointer somewhere");
    return;
  }
  CEcDoc& d = *m_pDoc;
  // A new type builds source and pipeline afresh and places the camera anew; new data (a run,
  // processing, a file) of the type shown only replace the source and keep the user's view.
  const bool newData = !d.m_zplotSource || d.m_zplotSource->signature != plot3d::PresentDataSignature(d);
  if (d.m_iVtkZplotTypeBuilt == d.m_iVtkZplotType && newData) {
    ReplaceSource();
    if (!m_bLive) return;
  } else if (d.m_iVtkZplotTypeBuilt != d.m_iVtkZplotType) {
    Kill();
    m_cameraState.Invalidate();
    d.ReleaseZplotSource();
    d.m_bVtkZplotSourceBuilt = 0;
    d.vtk_makeSource_Zplot();
    d.m_bVtkZplotSourceBuilt = d.m_zplotSource ? 1 : 0;
    Make();
    d.m_iVtkZplotTypeBuilt = d.m_iVtkZplotType;
    if (!m_bLive) return;
  }
  m_titleMapper->SetInput(d.m_dataHeader.c_str());
  switch (d.m_iVtkZplotType) {
    case zplot::kNyquist:
      m_cubeAxes->SetXTitle("Z'");
      m_cubeAxes->SetXUnits("ohm");
      m_cubeAxes->SetYTitle("log (freq / Hz)");
      m_cubeAxes->SetZTitle("-Z\"");
      m_cubeAxes->SetZUnits("ohm");
      break;
    case zplot::kBode:
      m_cubeAxes->SetXTitle("log (freq / Hz)");
      m_cubeAxes->SetYTitle("Phase");
      m_cubeAxes->SetYUnits("deg");
      // The axis carries log10 |Z|: titled as the frequency axis is.
      m_cubeAxes->SetZTitle("log (|Z| / ohm)");
      break;
    default: Say("zplot SyncWithDoc unknown m_iVtkZplotType"); break;
  }
  m_headerMapper->SetInput(zplot::HeaderText(plot3d::ZplotHeaderOf(d)).c_str());
  m_bProjectionsOnly = d.m_bVtkZplotProjectionsOnly;
  Update();
}
