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
  if (m_win) m_win->MoveWindow(0, 0, cx, cy, true);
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
  m_renScene->AddActor(m_cubeAxes);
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
    // Turned, the box must still fit the scene: fit it again along the new direction, with a
    // margin for the labels beyond its nearest corners.
    camera->OrthogonalizeViewUp();
    m_renScene->ResetCamera();
    camera->Zoom(0.8);
    m_cameraState.Save(camera);
  }
  camera->Roll(0.01);
  camera->Roll(-0.01);
  m_win->GetInteractor()->Render();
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
