// The program's cube-axes actor: labelled X, Y and Z axes along the edges of the data box of
// the three-dimensional impedance plot. It has no mapper; twelve vtkAxisActor children (four
// per direction, one on each edge parallel to it) draw everything. At each render the axes are
// laid out again when the actor changed (cubeaxes_layout.h holds the arithmetic) and one, two
// or four axes of each direction are chosen from the camera by the fly mode.
//
// The actor's own scale (vtkProp3D) never moves the axes: it only turns world coordinates back
// into data values for the tick labels.
#pragma once
#include <vtkActor.h>
#include <vtkTimeStamp.h>

#include <string>
#include <vector>

#include "plot3d/cubeaxes_layout.h"

class vtkAxisActor;
class vtkCamera;
class vtkViewport;
class vtkWindow;

class vtkCubeAxesActorQEV : public vtkActor {
 public:
  vtkTypeMacro(vtkCubeAxesActorQEV, vtkActor);
  void PrintSelf(ostream& os, vtkIndent indent) override;
  static vtkCubeAxesActorQEV* New();

  enum FlyMode { VTK_FLY_OUTER_EDGES = 0, VTK_FLY_CLOSEST_TRIAD, VTK_FLY_FURTHEST_TRIAD, VTK_FLY_STATIC_TRIAD,
                 VTK_FLY_STATIC_EDGES };

  // Draws in the opaque pass only; returns the sum of the axis actors' results.
  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  virtual int RenderTranslucent(vtkViewport*) { return 0; }
  vtkTypeBool HasTranslucentPolygonalGeometry() override { return 0; }
  void ReleaseGraphicsResources(vtkWindow* window) override;

  // The box along whose edges the axes stand (world coordinates).
  vtkSetVector6Macro(Bounds, double);
  double* GetBounds() override { return this->Bounds; }
  void GetBounds(double bounds[6]) {
    for (int i = 0; i < 6; ++i) bounds[i] = this->Bounds[i];
  }
  void GetBounds(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin, double& zmax) {
    xmin = Bounds[0], xmax = Bounds[1], ymin = Bounds[2], ymax = Bounds[3], zmin = Bounds[4], zmax = Bounds[5];
  }

  virtual void SetCamera(vtkCamera* camera);
  vtkGetObjectMacro(Camera, vtkCamera);

  vtkSetClampMacro(FlyMode, int, VTK_FLY_OUTER_EDGES, VTK_FLY_STATIC_EDGES);
  vtkGetMacro(FlyMode, int);

  vtkSetStringMacro(XTitle);
  vtkGetStringMacro(XTitle);
  vtkSetStringMacro(XUnits);
  vtkGetStringMacro(XUnits);
  vtkSetStringMacro(YTitle);
  vtkGetStringMacro(YTitle);
  vtkSetStringMacro(YUnits);
  vtkGetStringMacro(YUnits);
  vtkSetStringMacro(ZTitle);
  vtkGetStringMacro(ZTitle);
  vtkSetStringMacro(ZUnits);
  vtkGetStringMacro(ZUnits);
  vtkSetStringMacro(XLabelFormat);
  vtkGetStringMacro(XLabelFormat);
  vtkSetStringMacro(YLabelFormat);
  vtkGetStringMacro(YLabelFormat);
  vtkSetStringMacro(ZLabelFormat);
  vtkGetStringMacro(ZLabelFormat);

  vtkSetClampMacro(Inertia, int, 1, VTK_INT_MAX);
  vtkGetMacro(Inertia, int);
  vtkSetMacro(CornerOffset, double);
  vtkGetMacro(CornerOffset, double);

  vtkSetMacro(XAxisVisibility, int);
  vtkGetMacro(XAxisVisibility, int);
  vtkBooleanMacro(XAxisVisibility, int);
  vtkSetMacro(YAxisVisibility, int);
  vtkGetMacro(YAxisVisibility, int);
  vtkBooleanMacro(YAxisVisibility, int);
  vtkSetMacro(ZAxisVisibility, int);
  vtkGetMacro(ZAxisVisibility, int);
  vtkBooleanMacro(ZAxisVisibility, int);
  vtkSetMacro(XAxisLabelVisibility, int);
  vtkGetMacro(XAxisLabelVisibility, int);
  vtkBooleanMacro(XAxisLabelVisibility, int);
  vtkSetMacro(YAxisLabelVisibility, int);
  vtkGetMacro(YAxisLabelVisibility, int);
  vtkBooleanMacro(YAxisLabelVisibility, int);
  vtkSetMacro(ZAxisLabelVisibility, int);
  vtkGetMacro(ZAxisLabelVisibility, int);
  vtkBooleanMacro(ZAxisLabelVisibility, int);
  vtkSetMacro(XAxisTickVisibility, int);
  vtkGetMacro(XAxisTickVisibility, int);
  vtkBooleanMacro(XAxisTickVisibility, int);
  vtkSetMacro(YAxisTickVisibility, int);
  vtkGetMacro(YAxisTickVisibility, int);
  vtkBooleanMacro(YAxisTickVisibility, int);
  vtkSetMacro(ZAxisTickVisibility, int);
  vtkGetMacro(ZAxisTickVisibility, int);
  vtkBooleanMacro(ZAxisTickVisibility, int);
  vtkSetMacro(XAxisMinorTickVisibility, int);
  vtkGetMacro(XAxisMinorTickVisibility, int);
  vtkBooleanMacro(XAxisMinorTickVisibility, int);
  vtkSetMacro(YAxisMinorTickVisibility, int);
  vtkGetMacro(YAxisMinorTickVisibility, int);
  vtkBooleanMacro(YAxisMinorTickVisibility, int);
  vtkSetMacro(ZAxisMinorTickVisibility, int);
  vtkGetMacro(ZAxisMinorTickVisibility, int);
  vtkBooleanMacro(ZAxisMinorTickVisibility, int);
  vtkSetMacro(DrawXGridlines, int);
  vtkGetMacro(DrawXGridlines, int);
  vtkBooleanMacro(DrawXGridlines, int);
  vtkSetMacro(DrawYGridlines, int);
  vtkGetMacro(DrawYGridlines, int);
  vtkBooleanMacro(DrawYGridlines, int);
  vtkSetMacro(DrawZGridlines, int);
  vtkGetMacro(DrawZGridlines, int);
  vtkBooleanMacro(DrawZGridlines, int);

  vtkSetClampMacro(TickLocation, int, 0, 2);
  vtkGetMacro(TickLocation, int);

  // The titles as drawn (title, or "title / units"); the actor composes them itself.
  vtkSetStringMacro(ActualXLabel);
  vtkSetStringMacro(ActualYLabel);
  vtkSetStringMacro(ActualZLabel);
  const char* GetActualXLabel() const { return ActualXLabel; }
  const char* GetActualYLabel() const { return ActualYLabel; }
  const char* GetActualZLabel() const { return ActualZLabel; }

  // Copies the formats, offset, inertia, titles, fly mode, camera and bounds of another
  // cube-axes actor (not its units, flags, tick location or drawn titles).
  void ShallowCopy(vtkCubeAxesActorQEV* other);
  // A prop copy takes only what every prop has (visibility, pickability, dragability).
  void ShallowCopy(vtkProp* prop) override;

  // Heights of the labels and the titles on the screen, in pixels: these at most, smaller where
  // a small window asks for it (SetTextPixels).
  static constexpr double kLabelPixels = 13, kTitlePixels = 15;
  void SetTextPixels(double label, double title);
  double GetLabelPixels() const { return LabelPixels; }
  double GetTitlePixels() const { return TitlePixels; }
  // The height of a digit drawn as vector text (the labels' and titles' text), in its own units.
  static double VectorTextLine();

  // The axis actor of direction d (0 X, 1 Y, 2 Z) at position p (0..3).
  vtkAxisActor* GetAxisActor(int d, int p) const;
  // The positions drawn at the last render, per direction.
  const cubeaxes::AxesToRender& AxesRendered() const { return AxesToRender; }
  // The labels the axis of direction d at position p shows (a label left out is empty).
  const std::vector<std::string>& ShownLabels(int d, int p) const { return Shown[d][p & 3]; }
  int GetRenderCounter() const { return Chooser.RenderCounter(); }
  // Where the labels and titles of the drawn axes stand on the display after the last render:
  // the four corners of each text as turned and placed, and its height.
  struct TextQuad {
    double x[4], y[4];
    double pixels;
  };
  std::vector<TextQuad> DrawnTextQuads(vtkViewport* viewport);

 protected:
  vtkCubeAxesActorQEV();
  ~vtkCubeAxesActorQEV() override;

  double Bounds[6] = {-1, 1, -1, 1, -1, 1};
  vtkCamera* Camera = nullptr;
  int FlyMode = VTK_FLY_CLOSEST_TRIAD;
  vtkAxisActor* XAxes[4] = {};
  vtkAxisActor* YAxes[4] = {};
  vtkAxisActor* ZAxes[4] = {};
  char* XTitle = nullptr;
  char* XUnits = nullptr;
  char* YTitle = nullptr;
  char* YUnits = nullptr;
  char* ZTitle = nullptr;
  char* ZUnits = nullptr;
  char* ActualXLabel = nullptr;
  char* ActualYLabel = nullptr;
  char* ActualZLabel = nullptr;
  int TickLocation = 0;
  int XAxisVisibility = 1, YAxisVisibility = 1, ZAxisVisibility = 1;
  int XAxisTickVisibility = 1, YAxisTickVisibility = 1, ZAxisTickVisibility = 1;
  int XAxisMinorTickVisibility = 1, YAxisMinorTickVisibility = 1, ZAxisMinorTickVisibility = 1;
  int XAxisLabelVisibility = 1, YAxisLabelVisibility = 1, ZAxisLabelVisibility = 1;
  int DrawXGridlines = 0, DrawYGridlines = 0, DrawZGridlines = 0;
  char* XLabelFormat = nullptr;
  char* YLabelFormat = nullptr;
  char* ZLabelFormat = nullptr;
  double CornerOffset = 0.0;
  int Inertia = 1;

  cubeaxes::AxisChooser Chooser;
  std::vector<std::string> TickLabels[3];  // each direction's labels, all of them
  int LeftOut[3][4];                       // per axis: the label left out (-1 none)
  std::vector<std::string> Shown[3][4];    // per axis: the labels given to it
  cubeaxes::AxesToRender AxesToRender;
  vtkTimeStamp LayoutTime;
  double LastTickedRange[3][2];
  // The box the axes are laid out along: Bounds, each direction narrowed to the part of its drawn
  // axis that the viewport shows with room for the labels and the title (a turned or zoomed plot
  // keeps its axes on the screen).
  double LaidBounds[6] = {-1, 1, -1, 1, -1, 1};
  double LabelPixels = kLabelPixels, TitlePixels = kTitlePixels;
  vtkActor* Plates = nullptr;

 private:
  vtkAxisActor** Family(int d) { return d == 0 ? XAxes : d == 1 ? YAxes : ZAxes; }
  void LayOutAxes(vtkViewport* viewport);
  void ApplySharedAttributes();
  void ComposeAxisTitles();
  bool UpdateTickSizes(const double bounds[6]);
  void ComputeTickSpacing(int d);
  void MakeTickLabels(int d);
  void ApplyTextScale(const double bounds[6]);
  // Which axes are drawn (the fly mode on the whole box), and what of them shows.
  void ChooseRenderedAxes(vtkViewport* viewport);
  void ShowRenderedAxes();
  // The drawn texts: each with its actor's matrix and its text's local bounds.
  template <class F>
  void ForDrawnTexts(F&& f);
  // Narrows LaidBounds to what the viewport shows of the drawn axes; true when it changed.
  bool StickToViewport(vtkViewport* viewport);
  // The labels each drawn axis shows: where the three drawn axes meet at one corner (the triad
  // modes), the label of each next to that corner is left out when it lies within a sixth of its
  // axis of it (there the labels of the three axes would run into each other); along an axis seen
  // at a slant, only every k-th label, so that none runs into the next.
  void ShowLabelsApart(vtkViewport* viewport);
  // Labels and titles of the drawn axes at one size on the screen, whatever the data's extents,
  // the distance and the zoom.
  void ScaleTextsToScreen(vtkViewport* viewport);
  // A white plate behind each label and title drawn, so that nothing drawn before the axes (the
  // data, in the layer below) shows through a text.
  void RenderTextPlates(vtkViewport* viewport);
  // The display point of a world point.
  static void ToDisplay(vtkViewport* viewport, const double world[3], double display[3]);
  void ProjectBoundsCorners(vtkViewport* viewport, const double bounds[6], double corners[8][3]);

  vtkCubeAxesActorQEV(const vtkCubeAxesActorQEV&) = delete;
  void operator=(const vtkCubeAxesActorQEV&) = delete;
};

// True until the first cube-axes actor of the process has rendered (its axes are then built
// once with rebuilding forced).
extern bool g_cubeAxesFirstRender;
