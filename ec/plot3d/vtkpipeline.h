// The render pipelines of the plot view. CVTKpipelineBase owns the VTK window laid over the
// view, four renderers (background, scene, a title strip above the scene, a panel on its
// right) and the title and header texts. CVTKpipelineZplot draws the document's Z-plot source
// in that frame: the curve, its three shadows, the drop lines and the cube axes, with the data
// box stretched to a cube, and keeps the user's camera between redraws.
#pragma once
#include <memory>
#include <string>

#include "platform/app.h"
#include "plot3d/vtk_view_window.h"

class CEcDoc;
class vtkActor;
class vtkActor2D;
class vtkCamera;
class vtkCubeAxesActorQEV;
class vtkPolyDataMapper;
class vtkRenderer;
class vtkTextMapper;

class CVTKpipelineBase {
 public:
  CVTKpipelineBase() = default;
  virtual ~CVTKpipelineBase();

  void Attach(platform::View* view, CEcDoc* doc);
  // Another document attached: what the pipeline kept of the last one's plot goes.
  virtual void DocumentChanged() {}
  int IsLive() const { return m_bLive; }
  // Makes (non-zero) or kills (zero) the pipeline when it is not yet in that state. A pipeline
  // that could not be made (no display) is not tried again until it is switched off.
  void SetActive(int on);
  virtual void Make();
  virtual void Kill();
  virtual void SyncWithDoc() = 0;
  virtual void Update() = 0;
  // Lays the VTK window over the view's new client area and repaints it.
  void OnSize(unsigned type, int cx, int cy);
  // Renders the window into the printing context, scaled to fit with its aspect ratio.
  void DrawDC(platform::DrawContext& dc);
  // The same for a printing context while a document is attached and the pipeline is live,
  // then says so; nothing calls it (the view's paint prints through DrawDC).
  void OnDraw(platform::DrawContext& dc);
  // A change of the sample: nothing to do but say so; nothing calls it.
  void SampleChange();

  // For tests and printing: the VTK window (null while dead).
  plot3d::VtkViewWindow* Window() const { return m_win.get(); }
  vtkRenderer* SceneRenderer() const { return m_renScene; }
  vtkTextMapper* TitleMapper() const { return m_titleMapper; }
  vtkTextMapper* HeaderMapper() const { return m_headerMapper; }

 protected:
  CEcDoc* m_pDoc = nullptr;
  platform::View* m_pView = nullptr;
  int m_bLive = 0;
  vtkRenderer* m_renScene = nullptr;
  vtkRenderer* m_renSide = nullptr;
  vtkRenderer* m_renTitle = nullptr;
  vtkRenderer* m_renBackground = nullptr;
  std::unique_ptr<plot3d::VtkViewWindow> m_win;
  vtkActor2D* m_titleActor = nullptr;
  vtkActor2D* m_headerActor = nullptr;
  vtkTextMapper* m_titleMapper = nullptr;
  vtkTextMapper* m_headerMapper = nullptr;
  bool m_refused = false;

  // The window took a new size (before it is drawn at that size).
  virtual void Resized() {}
};

// The camera as the user left it.
class vtkCameraState {
 public:
  virtual ~vtkCameraState() = default;
  void Save(vtkCamera* camera);
  void Restore(vtkCamera* camera) const;
  void GetState(double state[11]) const;
  void SetState(const double state[11]);
  void Invalidate() { m_bValid = 0; }
  int IsValid() const { return m_bValid; }

 private:
  int m_bValid = 0;
  double m_clippingRange[2] = {};
  double m_focalPoint[3] = {};
  double m_position[3] = {};
  double m_viewUp[3] = {};
};

class CVTKpipelineZplot : public CVTKpipelineBase {
 public:
  CVTKpipelineZplot() = default;
  ~CVTKpipelineZplot() override;
  void Make() override;
  void Kill() override;
  void SyncWithDoc() override;
  void Update() override;
  void DocumentChanged() override { m_cameraState.Invalidate(); }
  // True while the camera stands where the first view placed it (the user has not moved it).
  bool ShowsFirstView() const;

  vtkCubeAxesActorQEV* CubeAxes() const { return m_cubeAxes; }
  vtkActor* CurveActor() const { return m_curveActor; }
  int CurveShown() const { return m_bCurveShown; }
  const vtkCameraState& CameraState() const { return m_cameraState; }

 private:
  // Builds the document's source when it is missing; false (and says why) when there is none.
  bool EnsureSource();
  // Feeds the mappers from the document's source.
  void ConnectSource();
  // Stretches the data box to a cube (a flat extent keeps its own scale); world bounds out.
  void ScaleToCube(double world[6]);
  // New data of the type shown: a new source under the same scene, the user's view kept.
  void ReplaceSource();
  // Fits the first view to the window: the box and the axes' texts as large as the scene holds
  // below the title, centred there.
  void FitFirstView();
  void Resized() override;

  int m_bProjectionsOnly = 0;
  int m_bCurveShown = 0;
  int m_flyMode = 2;
  vtkActor* m_curveActor = nullptr;
  vtkActor* m_floorActor = nullptr;
  vtkActor* m_backWallActor = nullptr;
  vtkActor* m_sideWallActor = nullptr;
  vtkActor* m_dropLineActor = nullptr;
  vtkPolyDataMapper* m_curveMapper = nullptr;
  vtkPolyDataMapper* m_floorMapper = nullptr;
  vtkPolyDataMapper* m_backWallMapper = nullptr;
  vtkPolyDataMapper* m_sideWallMapper = nullptr;
  vtkPolyDataMapper* m_dropLineMapper = nullptr;
  vtkActor* m_boxActor = nullptr;
  vtkPolyDataMapper* m_boxMapper = nullptr;
  vtkCubeAxesActorQEV* m_cubeAxes = nullptr;
  vtkRenderer* m_renAxes = nullptr;  // the axes' layer over the scene, with the scene's camera
  vtkCameraState m_cameraState;
  // The camera of the first view as fitted (position, focal point, view-up, view angle), while the
  // first view is shown.
  bool m_firstView = false;
  double m_firstCamera[10] = {};
};
