/*
 * Draws a labelled box of axes in one opaque pass. Each render picks the axes to draw from the
 * projected box, narrows the laid-out box to what the viewport shows, lays all twelve axes out
 * again if anything changed, then thins the labels, sizes the texts in pixels and puts plates
 * behind them. The steps hand their results on through members: the chosen positions, the narrowed
 * box, the full label lists and the lists last given to each axis. Their order therefore matters,
 * since each step reads what an earlier one stored.
 */
#include "plot3d/cubeaxes_actor.h"

#include <vtkAxisActor.h>
#include <vtkAxisFollower.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkMapper.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkStringArray.h>
#include <vtkTextProperty.h>
#include <vtkVectorText.h>
#include <vtkViewport.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

bool g_cubeAxesFirstRender = true;

vtkObjectFactoryNewMacro(vtkCubeAxesActorQEV);

namespace {
// As a printf format this gives four significant digits, left-aligned in at least six characters,
// so 1.5 is followed by three blanks.
constexpr const char* kDefaultFormat = "%-6.4g";
}

// Creates the twelve axis actors, which this object owns until its destructor, and gives each its
// direction and position once. GetAxisActor, Family and the render steps rely on none of them
// being null.
vtkCubeAxesActorQEV::vtkCubeAxesActorQEV() {
  this->SetXTitle("X-Axis");
  this->SetYTitle("Y-Axis");
  this->SetZTitle("Z-Axis");
  this->SetXLabelFormat(kDefaultFormat);
  this->SetYLabelFormat(kDefaultFormat);
  this->SetZLabelFormat(kDefaultFormat);
  for (int p = 0; p < 4; ++p) {
    for (int d = 0; d < 3; ++d) {
      vtkAxisActor* a = vtkAxisActor::New();
      a->SetTickVisibility(1);
      a->SetMinorTicksVisible(1);
      a->SetLabelVisibility(1);
      a->SetTitleVisibility(1);
      a->SetAxisType(d);
      a->SetAxisPosition(p);
      Family(d)[p] = a;
    }
  }
  // A value no real box is expected to have, so the first call of UpdateTickSizes finds all three
  // directions changed and makes ticks and labels for them.
  const double never = static_cast<double>(1.0e38f);
  for (auto& r : LastTickedRange) r[0] = r[1] = never;
  for (auto& axes : LeftOut)
    for (int& k : axes) k = -1;
  // The plates keep one mapper and one polydata for the actor's whole life; RenderTextPlates
  // replaces only the points and cells in it.
  Plates = vtkActor::New();
  vtkPolyDataMapper* plateMapper = vtkPolyDataMapper::New();
  vtkPolyData* plates = vtkPolyData::New();
  plateMapper->SetInputData(plates);
  // The mapper holds its own reference to the polydata, as the actor does to the mapper below, so
  // the local references are dropped here.
  plates->Delete();
  Plates->SetMapper(plateMapper);
  plateMapper->Delete();
  Plates->GetProperty()->SetColor(1, 1, 1);
  // Full ambient and no diffuse light keep the plates plain white at whatever angle they face the
  // lights.
  Plates->GetProperty()->SetAmbient(1.0);
  Plates->GetProperty()->SetDiffuse(0.0);
}

void vtkCubeAxesActorQEV::SetTextPixels(double label, double title) {
  // Equal sizes leave the modification time alone, so calling this before every render doesn't
  // force a new layout.
  if (label == LabelPixels && title == TitlePixels) return;
  LabelPixels = label, TitlePixels = title;
  this->Modified();
}

vtkCubeAxesActorQEV::~vtkCubeAxesActorQEV() {
  // Gives back the reference taken on the camera.
  this->SetCamera(nullptr);
  Plates->Delete();
  for (int p = 0; p < 4; ++p)
    for (int d = 0; d < 3; ++d) {
      Family(d)[p]->Delete();
      Family(d)[p] = nullptr;
    }
  // These strings were allocated by the vtkSetStringMacro setters with new[], so they are freed
  // with delete[]; deleting a null one does nothing.
  for (char** s : {&XLabelFormat, &YLabelFormat, &ZLabelFormat, &XTitle, &YTitle, &ZTitle, &XUnits, &YUnits, &ZUnits,
                   &ActualXLabel, &ActualYLabel, &ActualZLabel}) {
    delete[] *s;
    *s = nullptr;
  }
}

// Holds a counted reference to the camera, and null clears it. The new camera is registered before
// the old one is released, so no moment passes with an unowned pointer in the member.
void vtkCubeAxesActorQEV::SetCamera(vtkCamera* camera) {
  if (camera == Camera) return;
  vtkCamera* previous = Camera;
  Camera = camera;
  if (Camera) Camera->Register(this);
  if (previous) previous->UnRegister(this);
  this->Modified();
}

vtkAxisActor* vtkCubeAxesActorQEV::GetAxisActor(int d, int p) const {
  if (d < 0 || d > 2 || p < 0 || p > 3) return nullptr;
  return d == 0 ? XAxes[p] : d == 1 ? YAxes[p] : ZAxes[p];
}

void vtkCubeAxesActorQEV::ReleaseGraphicsResources(vtkWindow* window) {
  for (int p = 0; p < 4; ++p)
    for (int d = 0; d < 3; ++d) Family(d)[p]->ReleaseGraphicsResources(window);
  Plates->ReleaseGraphicsResources(window);
}

void vtkCubeAxesActorQEV::ShallowCopy(vtkCubeAxesActorQEV* other) {
  if (!other) return;
  // The base copy takes over the other actor's property object itself, so afterwards both actors
  // share one colour, along with the transform that supplies the label scale.
  this->vtkActor::ShallowCopy(other);
  // The strings go through their setters, which make a copy of their own, so neither actor frees
  // the other's text.
  this->SetXLabelFormat(other->GetXLabelFormat());
  this->SetYLabelFormat(other->GetYLabelFormat());
  this->SetZLabelFormat(other->GetZLabelFormat());
  this->SetCornerOffset(other->GetCornerOffset());
  this->SetInertia(other->GetInertia());
  this->SetXTitle(other->GetXTitle());
  this->SetYTitle(other->GetYTitle());
  this->SetZTitle(other->GetZTitle());
  this->SetFlyMode(other->GetFlyMode());
  this->SetCamera(other->GetCamera());
  this->SetBounds(other->GetBounds());
}

void vtkCubeAxesActorQEV::ShallowCopy(vtkProp* prop) { this->vtkProp::ShallowCopy(prop); }

// ---- rendering ----

int vtkCubeAxesActorQEV::RenderOpaqueGeometry(vtkViewport* viewport) {
  if (!Camera) {
    vtkErrorMacro(<< "No camera!");
    return 0;
  }
  // The axes drawn are chosen on the whole box, and laid out along what the viewport shows of it.
  ChooseRenderedAxes(viewport);
  // A fresh time stamp is zero, older than any modification, so LayOutAxes can't take its early
  // return. This is how a mere camera move, which doesn't modify the actor, still leads to a new
  // layout.
  if (StickToViewport(viewport)) LayoutTime = vtkTimeStamp();
  LayOutAxes(viewport);
  if (g_cubeAxesFirstRender) {
    // All twelve axes are built here, not just the chosen ones. A call that stopped for want of a
    // camera leaves the flag set for the next one.
    for (int p = 0; p < 4; ++p)
      for (int d = 0; d < 3; ++d) Family(d)[p]->BuildAxis(viewport, true);
    g_cubeAxesFirstRender = false;
  }
  ShowRenderedAxes();
  ShowLabelsApart(viewport);
  ScaleTextsToScreen(viewport);
  const int visible[3] = {XAxisVisibility, YAxisVisibility, ZAxisVisibility};
  int drawn = 0;
  for (int d = 0; d < 3; ++d) {
    if (!visible[d]) continue;
    // A direction may have several axes drawn, for instance its main one and a partner that
    // carries gridlines.
    for (int i = 0; i < AxesToRender.count[d]; ++i) drawn += Family(d)[AxesToRender.pos[d][i]]->RenderOpaqueGeometry(viewport);
  }
  // The plates come after the texts yet lie slightly farther from the camera, so the depth test
  // keeps the texts in front. With nothing drawn there is nothing to back.
  if (drawn > 0) RenderTextPlates(viewport);
  return drawn;
}

// Brings all twelve axes in line with the actor's settings and LaidBounds, but only if the actor
// was modified since the last layout or the stamp was reset. Positions not drawn now are laid out
// too, so a later change of the chosen axes needs no layout of its own.
void vtkCubeAxesActorQEV::LayOutAxes(vtkViewport*) {
  if (this->GetMTime() < LayoutTime.GetMTime()) return;
  ApplySharedAttributes();
  double b[6];
  for (int i = 0; i < 6; ++i) b[i] = LaidBounds[i];
  double ends[3][4][2][3];
  for (int p = 0; p < 4; ++p)
    for (int d = 0; d < 3; ++d) {
      Family(d)[p]->SetAxisPosition(p);
      cubeaxes::AxisEnds(d, p, b, ends[d][p][0], ends[d][p][1]);
    }
  // The ranges are the world extents of the box, the same numbers as the axis ends, and are pulled
  // back by the same offset so that ticks and line still agree.
  double ranges[3][2] = {{b[0], b[1]}, {b[2], b[3]}, {b[4], b[5]}};
  if (CornerOffset > 0) {
    for (int p = 0; p < 4; ++p)
      for (int d = 0; d < 3; ++d) cubeaxes::PullBack(CornerOffset, ends[d][p][0], ends[d][p][1]);
    for (auto& r : ranges) cubeaxes::PullBackRange(CornerOffset, r[0], r[1]);
  }
  ComposeAxisTitles();
  const char* titles[3] = {ActualXLabel, ActualYLabel, ActualZLabel};
  for (int p = 0; p < 4; ++p) {
    for (int d = 0; d < 3; ++d) {
      vtkAxisActor* a = Family(d)[p];
      a->SetPoint1(ends[d][p][0]);
      a->SetPoint2(ends[d][p][1]);
    }
    // The ranges and end points must be set before UpdateTickSizes, which reads them back from the
    // axis at position 0 to space the ticks and write the labels.
    for (int d = 0; d < 3; ++d) Family(d)[p]->SetRange(ranges[d][0], ranges[d][1]);
    // A title that was never set is passed as an empty string, not as null.
    for (int d = 0; d < 3; ++d) Family(d)[p]->SetTitle(titles[d] ? titles[d] : "");
  }
  if (UpdateTickSizes(b)) ApplyTextScale(b);
  // Stamped last, because setting the composed titles can modify this actor; with an earlier stamp
  // those changes would look new and cause a second layout at the next render.
  LayoutTime.Modified();
}

// Copies the actor's flags to the axes of each direction, undoing whatever ShowRenderedAxes hid
// for a gridline partner. That is why ShowRenderedAxes has to run after this.
void vtkCubeAxesActorQEV::ApplySharedAttributes() {
  vtkProperty* prop = this->GetProperty();
  prop->SetAmbient(1.0);
  prop->SetDiffuse(0.0);
  const int grid[3] = {DrawXGridlines, DrawYGridlines, DrawZGridlines};
  const int labels[3] = {XAxisLabelVisibility, YAxisLabelVisibility, ZAxisLabelVisibility};
  const int ticks[3] = {XAxisTickVisibility, YAxisTickVisibility, ZAxisTickVisibility};
  const int minor[3] = {XAxisMinorTickVisibility, YAxisMinorTickVisibility, ZAxisMinorTickVisibility};
  double colour[3];
  prop->GetColor(colour);
  for (int p = 0; p < 4; ++p)
    for (int d = 0; d < 3; ++d) {
      vtkAxisActor* a = Family(d)[p];
      a->SetCamera(Camera);
      // All axes share the actor's property: its colour is that of lines, labels and titles.
      a->SetProperty(prop);
      a->SetAxisLinesProperty(prop);
      a->GetTitleTextProperty()->SetColor(colour);
      a->GetLabelTextProperty()->SetColor(colour);
      a->SetTickLocation(TickLocation);
      a->SetDrawGridlines(grid[d]);
      // The axes get the whole box here, while their end points come from the narrowed one.
      a->SetBounds(Bounds);
      a->SetAxisVisibility(1);
      a->SetLabelVisibility(labels[d]);
      // Titles have no switch of their own: they show and hide with the labels of their direction.
      a->SetTitleVisibility(labels[d]);
      a->SetTickVisibility(ticks[d]);
      a->SetMinorTicksVisible(minor[d]);
    }
}

// Joins each title with its units. The setters copy the text, so the local strings may go when
// this returns, and they mark the actor modified only if a title differs.
void vtkCubeAxesActorQEV::ComposeAxisTitles() {
  const std::string x = cubeaxes::ComposeTitle(XTitle, XUnits);
  const std::string y = cubeaxes::ComposeTitle(YTitle, YUnits);
  const std::string z = cubeaxes::ComposeTitle(ZTitle, ZUnits);
  this->SetActualXLabel(x.c_str());
  this->SetActualYLabel(y.c_str());
  this->SetActualZLabel(z.c_str());
}

// Returns false, touching nothing, if the box is exactly the one last ticked. Otherwise it redoes
// spacing and labels for just the changed directions, but sets tick sizes and gridline lengths on
// all axes, since those depend on the whole box. A true result tells the caller to rescale the
// texts.
bool vtkCubeAxesActorQEV::UpdateTickSizes(const double b[6]) {
  bool changed[3];
  bool any = false;
  for (int d = 0; d < 3; ++d) {
    changed[d] = b[2 * d] != LastTickedRange[d][0] || b[2 * d + 1] != LastTickedRange[d][1];
    any = any || changed[d];
  }
  if (!any) return false;
  for (int d = 0; d < 3; ++d)
    if (changed[d]) {
      // The spacing comes first: MakeTickLabels reads the tick start and step that this stores in
      // the axes.
      ComputeTickSpacing(d);
      MakeTickLabels(d);
    }
  for (int d = 0; d < 3; ++d) LastTickedRange[d][0] = b[2 * d], LastTickedRange[d][1] = b[2 * d + 1];
  const double major = cubeaxes::MajorTickSize(b);
  for (int p = 0; p < 4; ++p) {
    for (int d = 0; d < 3; ++d) {
      Family(d)[p]->SetMajorTickSize(major);
      Family(d)[p]->SetMinorTickSize(0.5 * major);
    }
    for (int d = 0; d < 3; ++d) {
      Family(d)[p]->SetGridlineXLength(b[1] - b[0]);
      Family(d)[p]->SetGridlineYLength(b[3] - b[2]);
      Family(d)[p]->SetGridlineZLength(b[5] - b[4]);
    }
  }
  return true;
}

// Reads the range from position 0, as all four axes of a direction share it. With a scale of 2 and
// a world range of 0 to 10, the spacing is worked out for 0 to 5, and a data step of 1 is stored
// as a world step of 2.
void vtkCubeAxesActorQEV::ComputeTickSpacing(int d) {
  // The ticks are spaced on the data values (world divided by the actor's scale), so that a
  // stretched axis is labelled at round values, and placed back in world coordinates.
  const double* r = Family(d)[0]->GetRange();
  double scale[3];
  this->GetScale(scale);
  // A zero, negative or non-finite scale counts as 1 here, which keeps the division below defined.
  const double k = scale[d] > 0 && std::isfinite(scale[d]) ? scale[d] : 1.0;
  const cubeaxes::TickSpacing t = cubeaxes::ComputeTickSpacing(r[0] / k, r[1] / k);
  for (int p = 0; p < 4; ++p) {
    vtkAxisActor* a = Family(d)[p];
    a->SetMinorStart(t.minorStart * k);
    a->SetMajorStart(d, t.majorStart * k);
    a->SetDeltaMinor(t.minor * k);
    a->SetDeltaMajor(d, t.major * k);
    // The axis places its labels by these against its (world) range.
    a->SetMinorRangeStart(t.minorStart * k);
    a->SetMajorRangeStart(t.majorStart * k);
    a->SetDeltaRangeMinor(t.minor * k);
    a->SetDeltaRangeMajor(t.major * k);
  }
}

// Writes one label per major tick and gives the same full list to all four axes of the direction.
// TickLabels keeps that full list, from which ShowLabelsApart later picks the labels that fit.
void vtkCubeAxesActorQEV::MakeTickLabels(int d) {
  double scale[3];
  this->GetScale(scale);
  vtkAxisActor* a0 = Family(d)[0];
  const int t = a0->GetAxisType();
  // Turns world positions back into data values: at a scale of 2 the factor is 0.5, so the tick at
  // world 4 is labelled 2.
  const double factor = 1.0 / scale[t];
  const double start = a0->GetMajorStart(t), step = a0->GetDeltaMajor(t);
  const double last = a0->GetPoint2()[t];
  const char* format = t == 0 ? XLabelFormat : t == 1 ? YLabelFormat : ZLabelFormat;
  const std::vector<std::string> labels = cubeaxes::MakeTickLabels(start, step, last, factor, format);
  TickLabels[d] = labels;
  for (int& k : LeftOut[d]) k = -1;
  vtkStringArray* array = vtkStringArray::New();
  array->SetNumberOfValues(static_cast<vtkIdType>(labels.size()));
  for (size_t i = 0; i < labels.size(); ++i) array->SetValue(static_cast<vtkIdType>(i), labels[i].c_str());
  // Shown must match what each axis really holds, because ShowLabelsApart compares against it to
  // decide whether an axis needs a new list.
  for (int p = 0; p < 4; ++p) Family(d)[p]->SetLabels(array), Shown[d][p] = labels;
  array->Delete();
}

// Sets one label scale and one title scale for all twelve axes from the longest texts found. For
// the axes drawn, ScaleTextsToScreen replaces these later in the same render with scales for a
// fixed pixel height.
void vtkCubeAxesActorQEV::ApplyTextScale(const double b[6]) {
  double h[3] = {(b[1] - b[0]) * 0.5, (b[3] - b[2]) * 0.5, (b[5] - b[4]) * 0.5};
  using cubeaxes::LargestOf;
  const double labelLength = LargestOf(LargestOf(XAxes[0]->ComputeMaxLabelLength(h), YAxes[0]->ComputeMaxLabelLength(h)),
                                       LargestOf(ZAxes[0]->ComputeMaxLabelLength(h), 0));
  const double titleLength = LargestOf(LargestOf(XAxes[0]->ComputeTitleLength(h), YAxes[0]->ComputeTitleLength(h)),
                                       LargestOf(ZAxes[0]->ComputeTitleLength(h), 0));
  double labelScale = 1, titleScale = 1;
  cubeaxes::TextScale(b, labelLength, titleLength, XUnits && *XUnits, labelScale, titleScale);
  // A title is never drawn smaller than the labels it names.
  titleScale = std::max(titleScale, labelScale);
  for (int p = 0; p < 4; ++p) {
    for (int d = 0; d < 3; ++d) Family(d)[p]->SetLabelScale(labelScale);
    for (int d = 0; d < 3; ++d) Family(d)[p]->SetTitleScale(titleScale);
  }
}

// Fills the display position of each corner. The index holds one bit per direction, X lowest, set
// for the maximum side: corner 5 is 1 + 4, so X maximum, Y minimum, Z maximum.
void vtkCubeAxesActorQEV::ProjectBoundsCorners(vtkViewport* viewport, const double b[6], double corners[8][3]) {
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const int c = i + 2 * j + 4 * k;
        viewport->SetWorldPoint(b[i], b[2 + j], b[4 + k], 1.0);
        viewport->WorldToView();
        viewport->ViewToDisplay();
        viewport->GetDisplayPoint(corners[c]);
      }
}

void vtkCubeAxesActorQEV::ChooseRenderedAxes(vtkViewport* viewport) {
  double corners[8][3] = {};
  // The two static modes don't depend on the view, so for them the projection is skipped and the
  // corners stay zero.
  const bool dynamic = FlyMode != VTK_FLY_STATIC_EDGES && FlyMode != VTK_FLY_STATIC_TRIAD;
  if (dynamic) {
    double b[6];
    // Uses Bounds, not LaidBounds, so that narrowing an axis to the viewport can't in turn change
    // which axes are chosen.
    for (int i = 0; i < 6; ++i) b[i] = Bounds[i];
    ProjectBoundsCorners(viewport, b, corners);
  }
  const bool grid[3] = {DrawXGridlines != 0, DrawYGridlines != 0, DrawZGridlines != 0};
  AxesToRender = Chooser.Choose(FlyMode, Inertia, corners, grid);
}

// Adjusts what each chosen axis shows beyond its line. A partner, second in its direction's list,
// is there for its gridlines, so its ticks, labels and title are switched off.
void vtkCubeAxesActorQEV::ShowRenderedAxes() {
  if (FlyMode == VTK_FLY_STATIC_EDGES) return;
  const bool dynamic = FlyMode != VTK_FLY_STATIC_TRIAD;
  for (int d = 0; d < 3; ++d) {
    if (!AxesToRender.gridPartner[d]) continue;
    vtkAxisActor* partner = Family(d)[AxesToRender.pos[d][1]];
    partner->SetTickVisibility(0);
    partner->SetLabelVisibility(0);
    partner->SetTitleVisibility(0);
    partner->SetMinorTicksVisible(0);
  }
  if (!dynamic) return;
  const int labels[3] = {XAxisLabelVisibility, YAxisLabelVisibility, ZAxisLabelVisibility};
  const int ticks[3] = {XAxisTickVisibility, YAxisTickVisibility, ZAxisTickVisibility};
  const int minor[3] = {XAxisMinorTickVisibility, YAxisMinorTickVisibility, ZAxisMinorTickVisibility};
  // As the camera turns, an axis hidden earlier as a partner can become the main one without a new
  // layout. Its parts are therefore switched back to the actor's flags at each render.
  for (int d = 0; d < 3; ++d) {
    vtkAxisActor* primary = Family(d)[AxesToRender.pos[d][0]];
    primary->SetLabelVisibility(labels[d]);
    primary->SetTitleVisibility(labels[d]);
    primary->SetTickVisibility(ticks[d]);
    primary->SetMinorTicksVisible(minor[d]);
  }
}

void vtkCubeAxesActorQEV::ToDisplay(vtkViewport* viewport, const double w[3], double display[3]) {
  viewport->SetWorldPoint(w[0], w[1], w[2], 1.0);
  viewport->WorldToDisplay();
  viewport->GetDisplayPoint(display);
}

double vtkCubeAxesActorQEV::VectorTextLine() {
  // Measured once per process, from the outline of a zero. Callers divide by the result, so a flat
  // or empty outline gives 1 instead of 0.
  static const double line = [] {
    vtkVectorText* v = vtkVectorText::New();
    v->SetText("0");
    v->Update();
    double b[6];
    v->GetOutput()->GetBounds(b);
    v->Delete();
    return b[3] > b[2] ? b[3] - b[2] : 1.0;
  }();
  return line;
}

namespace {

// The width of a text drawn as vector text, in lines of it (the height of a digit): what a label
// takes along its axis.
double VectorTextWidth(const std::string& text) {
  // Building vector text is costly and the same labels recur at each render, so widths are
  // remembered. Once more than 512 texts are held the whole map is dropped, which keeps panning
  // through many values from growing it without end.
  static std::map<std::string, double> known;
  if (auto k = known.find(text); k != known.end()) return k->second;
  if (known.size() > 512) known.clear();
  vtkVectorText* v = vtkVectorText::New();
  v->SetText(text.c_str());
  v->Update();
  double b[6];
  v->GetOutput()->GetBounds(b);
  v->Delete();
  // A text with no outline has inverted bounds, minimum above maximum, and counts as width 0.
  const double w = b[0] <= b[1] ? (b[1] - b[0]) / vtkCubeAxesActorQEV::VectorTextLine() : 0;
  return known[text] = w;
}

}  // namespace

// Finds, for the main axis of each direction, the part that falls inside the viewport less a
// margin, and stores the matching box in LaidBounds. It measures on Bounds each time, so the
// result doesn't build on the previous render's narrowing.
bool vtkCubeAxesActorQEV::StickToViewport(vtkViewport* viewport) {
  double laid[6];
  for (int i = 0; i < 6; ++i) laid[i] = Bounds[i];
  const int* origin = viewport->GetOrigin();
  const int* size = viewport->GetSize();
  // Room for the labels beside the axis and the last one's half along it.
  const double margin = 3.5 * LabelPixels;
  const double x0 = origin[0] + margin, x1 = origin[0] + size[0] - margin;
  const double y0 = origin[1] + margin, y1 = origin[1] + size[1] - margin;
  double eye[3], ahead[3];
  Camera->GetPosition(eye);
  Camera->GetDirectionOfProjection(ahead);
  auto inside = [&](const double w[3]) {
    // Behind the camera nothing shows.
    if ((w[0] - eye[0]) * ahead[0] + (w[1] - eye[1]) * ahead[1] + (w[2] - eye[2]) * ahead[2] <= 0) return false;
    double p[3];
    ToDisplay(viewport, w, p);
    return p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1;
  };
  if (x1 > x0 && y1 > y0) {
    for (int d = 0; d < 3; ++d) {
      double a[3], b[3];
      cubeaxes::AxisEnds(d, AxesToRender.pos[d][0], Bounds, a, b);
      auto at = [&](double t, double w[3]) {
        for (int k = 0; k < 3; ++k) w[k] = a[k] + t * (b[k] - a[k]);
      };
      // The shown part of the axis: one stretch of it (a line's picture is a line).
      constexpr int kSteps = 64;
      int first = -1, last = -1;
      // Samples 65 points, both ends included. A visible stretch that slips between two samples
      // counts as not shown.
      for (int i = 0; i <= kSteps; ++i) {
        double w[3];
        at(static_cast<double>(i) / kSteps, w);
        if (inside(w)) {
          if (first < 0) first = i;
          last = i;
        }
      }
      if (first < 0 || (first == 0 && last == kSteps)) continue;  // all or nothing shown: left whole
      // Its ends, to within a small part of the axis.
      auto edge = [&](double in, double out) {
        // Each pass halves a gap of 1/64 of the axis, so twenty passes leave about 1.5e-8 of it.
        // The value returned is one that tested inside, so the new end is on the shown side.
        for (int k = 0; k < 20; ++k) {
          const double mid = (in + out) / 2;
          double w[3];
          at(mid, w);
          (inside(w) ? in : out) = mid;
        }
        return in;
      };
      const double t0 = first == 0 ? 0.0 : edge(static_cast<double>(first) / kSteps, (first - 1.0) / kSteps);
      const double t1 = last == kSteps ? 1.0 : edge(static_cast<double>(last) / kSteps, (last + 1.0) / kSteps);
      // A sliver is not worth an axis: left whole.
      if (t1 - t0 < 0.05) continue;
      const double lo = Bounds[2 * d], span = Bounds[2 * d + 1] - lo;
      // The fractions run from the end AxisEnds gives first, which has to be the minimum. For
      // bounds 0 to 10 shown from 0.25 to 0.75, the axis is laid from 2.5 to 7.5.
      laid[2 * d] = lo + t0 * span, laid[2 * d + 1] = lo + t1 * span;
    }
  }
  bool changed = false;
  for (int i = 0; i < 6; ++i) {
    // Compared before being overwritten. A single differing value is enough to ask for a new
    // layout.
    changed = changed || laid[i] != LaidBounds[i];
    LaidBounds[i] = laid[i];
  }
  return changed;
}

// Works from the full lists in TickLabels at each render, so labels dropped at one view return
// when the next leaves room for them.
void vtkCubeAxesActorQEV::ShowLabelsApart(vtkViewport* viewport) {
  // The corner where the three drawn axes meet (the triad modes).
  int corner = -1;
  if (FlyMode != VTK_FLY_OUTER_EDGES && FlyMode != VTK_FLY_STATIC_EDGES)
    for (int c = 0; c < 8 && corner < 0; ++c)
      if (cubeaxes::kCornerTriads[c][0] == AxesToRender.pos[0][0] &&
          cubeaxes::kCornerTriads[c][1] == AxesToRender.pos[1][0] &&
          cubeaxes::kCornerTriads[c][2] == AxesToRender.pos[2][0])
        corner = c;
  for (int d = 0; d < 3; ++d) {
    const std::vector<std::string>& all = TickLabels[d];
    const int p = AxesToRender.pos[d][0];
    vtkAxisActor* a = Family(d)[p];
    const int n = static_cast<int>(all.size());
    const double* r = a->GetRange();
    const double start = a->GetMajorStart(d), step = a->GetDeltaMajor(d), length = r[1] - r[0];
    int out = -1;
    if (corner >= 0 && n > 1 && length > 0) {
      // The corner lies at the axis's minimum (bit d of the corner 0) or at its maximum.
      const bool atMinimum = ((corner >> d) & 1) == 0;
      const double gap = atMinimum ? start - r[0] : r[1] - (start + (n - 1) * step);
      // On an axis from 0 to 12 the limit is 2: a first tick at 1 beside a minimum corner loses
      // its label, while a last tick at 10 beside a maximum corner keeps it, the gap being exactly
      // 2.
      if (gap < length / 6) out = atMinimum ? 0 : n - 1;
    }
    // Along the axis on the screen, from its first label's tick.
    std::vector<double> along(static_cast<size_t>(n), 0.0);
    const double* p1 = a->GetPoint1();
    double previous[3] = {};
    for (int i = 0; i < n; ++i) {
      double w[3] = {p1[0], p1[1], p1[2]}, s[3];
      w[d] = start + i * step;
      ToDisplay(viewport, w, s);
      if (i > 0)
        along[static_cast<size_t>(i)] =
            along[static_cast<size_t>(i - 1)] + std::hypot(s[0] - previous[0], s[1] - previous[1]);
      previous[0] = s[0], previous[1] = s[1];
    }
    // Every k-th label from the first shown: the smallest k at which each label's tick lies at least
    // half their widths and a gap from the next one's (the labels are written along the axis, each
    // centred on its tick).
    const int first = out == 0 ? 1 : 0;
    auto width = [&](int i) { return VectorTextWidth(all[static_cast<size_t>(i)]) * LabelPixels; };
    int k = 1;
    // For 40 pixel labels at 13 pixels height, neighbours need 40 + 6.5 pixels. Ticks 30 pixels
    // apart fail at k = 1 and pass with 60 at k = 2. If no k passes, the loop ends at k = n and
    // one label remains.
    for (; k < n; ++k) {
      bool apart = true;
      for (int i = first; i + k < n && apart; i += k) {
        // The label left out at the far end takes no room, so the one before it needs no gap to
        // it.
        if (i + k == out) break;
        apart = along[static_cast<size_t>(i + k)] - along[static_cast<size_t>(i)] >=
                (width(i) + width(i + k)) / 2 + LabelPixels / 2;
      }
      if (apart) break;
    }
    // Labels not shown become empty strings instead of being removed, because a label's index ties
    // it to its tick.
    std::vector<std::string> shown(static_cast<size_t>(n));
    for (int i = first; i < n; i += k)
      if (i != out) shown[static_cast<size_t>(i)] = all[static_cast<size_t>(i)];
    LeftOut[d][p] = out;
    // An unchanged list is not handed over again, which spares the axis rebuilding its labels.
    if (shown == Shown[d][p]) continue;
    Shown[d][p] = shown;
    vtkStringArray* array = vtkStringArray::New();
    array->SetNumberOfValues(n);
    for (int i = 0; i < n; ++i) array->SetValue(i, shown[static_cast<size_t>(i)].c_str());
    a->SetLabels(array);
    array->Delete();
  }
}

// Gives each text of the drawn axes the scale at which a digit is as many pixels high as asked.
// Labels are scaled one by one, since under perspective those farther away need a larger scale for
// the same height.
void vtkCubeAxesActorQEV::ScaleTextsToScreen(vtkViewport* viewport) {
  const double line = VectorTextLine();
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < AxesToRender.count[d]; ++i) {
      vtkAxisActor* a = Family(d)[AxesToRender.pos[d][i]];
      // Built now, so that the labels stand where they are drawn.
      a->BuildAxis(viewport, false);
      vtkAxisFollower** labels = a->GetLabelActors();
      for (int k = 0; k < a->GetNumberOfLabelsBuilt(); ++k)
        if (labels[k])
          a->SetLabelScale(k,
                           vtkAxisFollower::AutoScale(viewport, Camera, LabelPixels, labels[k]->GetPosition()) / line);
      if (vtkAxisFollower* title = a->GetTitleActor())
        a->SetTitleScale(vtkAxisFollower::AutoScale(viewport, Camera, TitlePixels, title->GetPosition()) / line);
    }
}

// Calls f with the matrix and local bounds of each visible, non-empty label and title on the main
// axis of each visible direction. DrawnTextQuads and RenderTextPlates share it, so they agree on
// which texts count.
template <class F>
void vtkCubeAxesActorQEV::ForDrawnTexts(F&& f) {
  const int visible[3] = {XAxisVisibility, YAxisVisibility, ZAxisVisibility};
  auto take = [&](vtkAxisFollower* text) {
    if (!text || !text->GetVisibility() || !text->GetMapper()) return;
    double local[6];
    text->GetMapper()->GetBounds(local);
    // Passes over a text without geometry, whose bounds are inverted.
    if (local[0] < local[1]) f(text->GetMatrix(), local);
  };
  for (int d = 0; d < 3; ++d) {
    if (!visible[d]) continue;
    const int p = AxesToRender.pos[d][0];
    vtkAxisActor* a = Family(d)[p];
    const std::vector<std::string>& shown = Shown[d][p];
    if (a->GetLabelVisibility())
      for (int k = 0; k < a->GetNumberOfLabelsBuilt() && k < static_cast<int>(shown.size()); ++k)
        if (!shown[static_cast<size_t>(k)].empty()) take(a->GetLabelActors()[k]);
    if (a->GetTitleVisibility() && a->GetTitle() && *a->GetTitle()) take(a->GetTitleActor());
  }
}

// Reads the matrices the texts already have, so it has to be called after a render to describe
// what was drawn.
std::vector<vtkCubeAxesActorQEV::TextQuad> vtkCubeAxesActorQEV::DrawnTextQuads(vtkViewport* viewport) {
  std::vector<TextQuad> quads;
  ForDrawnTexts([&](vtkMatrix4x4* m, const double local[6]) {
    TextQuad q{};
    double w[4][3];
    for (int c = 0; c < 4; ++c) {
      // The corners go round the text: lower left, lower right, upper right, upper left in its own
      // frame. The height below is thus the distance from corner 0 to corner 3.
      const double in[4] = {local[(c == 1 || c == 2) ? 1 : 0], local[c >= 2 ? 3 : 2], 0.0, 1.0};
      double h[4], p[3];
      m->MultiplyPoint(in, h);
      for (int k = 0; k < 3; ++k) w[c][k] = h[k] / h[3];
      ToDisplay(viewport, w[c], p);
      q.x[c] = p[0], q.y[c] = p[1];
    }
    q.pixels = std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]);
    quads.push_back(q);
  });
  return quads;
}

// Rebuilds all plates at each render, since the texts turn and rescale with the camera.
void vtkCubeAxesActorQEV::RenderTextPlates(vtkViewport* viewport) {
  vtkPoints* points = vtkPoints::New();
  vtkCellArray* cells = vtkCellArray::New();
  double ahead[3];
  Camera->GetDirectionOfProjection(ahead);
  ForDrawnTexts([&](vtkMatrix4x4* m, const double local[6]) {
    // A fifth of the text's height around it, just behind it as the camera sees it.
    const double pad = (local[3] - local[2]) / 5;
    const double x[2] = {local[0] - pad, local[1] + pad}, y[2] = {local[2] - pad, local[3] + pad};
    double corner[4][3];
    for (int c = 0; c < 4; ++c) {
      const double in[4] = {x[(c == 1 || c == 2) ? 1 : 0], y[c >= 2 ? 1 : 0], 0.0, 1.0};
      double h[4];
      m->MultiplyPoint(in, h);
      for (int k = 0; k < 3; ++k) corner[c][k] = h[k] / h[3];
    }
    // Measured on the padded plate in world units, so it follows the text's scale. A text 10 high
    // gets a pad of 2 on each side, a plate 14 high and a shift of 0.28.
    const double back = std::sqrt(vtkMath::Distance2BetweenPoints(corner[0], corner[3])) / 50;
    vtkIdType ids[4];
    for (int c = 0; c < 4; ++c)
      ids[c] = points->InsertNextPoint(corner[c][0] + back * ahead[0], corner[c][1] + back * ahead[1],
                                       corner[c][2] + back * ahead[2]);
    cells->InsertNextCell(4, ids);
  });
  vtkPolyData* plates = vtkPolyData::SafeDownCast(Plates->GetMapper()->GetInputDataObject(0, 0));
  // Replacing points and cells together discards the plates of the previous render; the polydata
  // keeps its own references to both.
  plates->SetPoints(points);
  plates->SetPolys(cells);
  points->Delete();
  cells->Delete();
  if (plates->GetNumberOfCells() > 0) Plates->RenderOpaqueGeometry(viewport);
}

// ---- printing ----

void vtkCubeAxesActorQEV::PrintSelf(ostream& os, vtkIndent indent) {
  this->Superclass::PrintSelf(os, indent);
  // Streaming a null char pointer is undefined, and titles, units and formats may be null.
  auto str = [](const char* s) { return s ? s : "(none)"; };
  auto onOff = [](int v) { return v ? "On" : "Off"; };
  os << indent << "Bounds: \n";
  os << indent << "  Xmin,Xmax: (" << Bounds[0] << ", " << Bounds[1] << ")\n";
  os << indent << "  Ymin,Ymax: (" << Bounds[2] << ", " << Bounds[3] << ")\n";
  os << indent << "  Zmin,Zmax: (" << Bounds[4] << ", " << Bounds[5] << ")\n";
  if (Camera) {
    os << indent << "Camera:\n";
    Camera->PrintSelf(os, indent.GetNextIndent());
  } else {
    os << indent << "Camera: (none)\n";
  }
  // The order must follow the FlyMode enum, whose values index this table. Any value outside 1 to
  // 4 falls back to entry 0.
  static const char* const kModes[] = {"OUTER_EDGES", "CLOSEST_TRIAD", "FURTHEST_TRIAD", "STATIC_TRIAD", "STATIC_EDGES"};
  os << indent << "Fly Mode: " << kModes[FlyMode >= 1 && FlyMode <= 4 ? FlyMode : 0] << "\n";
  os << indent << "X Axis Title: " << str(XTitle) << "\n";
  os << indent << "Y Axis Title: " << str(YTitle) << "\n";
  os << indent << "Z Axis Title: " << str(ZTitle) << "\n";
  os << indent << "X Axis Visibility: " << onOff(XAxisVisibility) << "\n";
  os << indent << "Y Axis Visibility: " << onOff(YAxisVisibility) << "\n";
  os << indent << "Z Axis Visibility: " << onOff(ZAxisVisibility) << "\n";
  os << indent << "X Axis Label Format: " << str(XLabelFormat) << "\n";
  os << indent << "Y Axis Label Format: " << str(YLabelFormat) << "\n";
  os << indent << "Z Axis Label Format: " << str(ZLabelFormat) << "\n";
  os << indent << "Inertia: " << Inertia << "\n";
  os << indent << "Corner Offset: " << CornerOffset << "\n";
  os << indent << "XAxisTickVisibility: " << onOff(XAxisTickVisibility) << endl;
  os << indent << "YAxisTickVisibility: " << onOff(YAxisTickVisibility) << endl;
  os << indent << "ZAxisTickVisibility: " << onOff(ZAxisTickVisibility) << endl;
  os << indent << "XAxisMinorTickVisibility: " << onOff(XAxisMinorTickVisibility) << endl;
  os << indent << "YAxisMinorTickVisibility: " << onOff(YAxisMinorTickVisibility) << endl;
  os << indent << "ZAxisMinorTickVisibility: " << onOff(ZAxisMinorTickVisibility) << endl;
  os << indent << "XAxisLabelVisibility: " << onOff(XAxisLabelVisibility) << endl;
  os << indent << "YAxisLabelVisibility: " << onOff(YAxisLabelVisibility) << endl;
  os << indent << "ZAxisLabelVisibility: " << onOff(ZAxisLabelVisibility) << endl;
  os << indent << "XUnits: " << str(XUnits) << endl;
  os << indent << "YUnits: " << str(YUnits) << endl;
  os << indent << "ZUnits: " << str(ZUnits) << endl;
  os << indent << "TickLocation: " << TickLocation << endl;
  os << indent << "DrawXGridlines: " << DrawXGridlines << endl;
  os << indent << "DrawYGridlines: " << DrawYGridlines << endl;
  os << indent << "DrawZGridlines: " << DrawZGridlines << endl;
}
