// The three-dimensional impedance plot rendered: a Randles cell's spectrum in the Z-plot
// pipeline over a view, its picture, its camera, type switches, projections, new data and
// printing. VTK draws only with an X display: this test runs under xvfb-run.
#include <gtest/gtest.h>

#include <vtkAxisActor.h>
#include <vtkAxisFollower.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkCubeSource.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextMapper.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ecdoc.h"
#include "platform/headless/headless_host.h"
#include "platform/qt/qt_draw.h"
#include "plot3d/cubeaxes_actor.h"
#include "plot3d/cubeaxes_layout.h"
#include "plot3d/vtk_view_window.h"
#include "plot3d/vtkpipeline.h"
#include "plot3d/zplot_doc.h"
#include "plot3d/zplot_source.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"

namespace {

class BareView : public platform::View {
 public:
  void OnDraw(platform::DrawContext&) override {}
};

// Ru 100 ohm, Rct 1000 ohm, Cdl 20 uF and a Warburg coefficient of 300 ohm s^-1/2, from
// 100 kHz down to 0.1 Hz, 8 points a decade.
void MakeRandles(CEcDoc& d, double scale = 1.0) {
  const int n = 49;
  d.m_technique = 14;
  d.m_snapshot.m_technique = 14;
  d.m_graphType = 4;
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const double f = 1e5 * std::pow(10.0, -i / 8.0);
    const double w = 2 * M_PI * f;
    const std::complex<double> j(0, 1);
    const std::complex<double> zw = 300.0 * scale / std::sqrt(w) * (1.0 - j);
    const std::complex<double> z = 100.0 * scale + 1.0 / (j * w * 20e-6 / scale + 1.0 / (1000.0 * scale + zw));
    d.m_workX[i] = static_cast<float>(f);
    d.m_workY[i] = static_cast<float>(z.real());
    d.m_workY[n + i] = static_cast<float>(z.imag());
  }
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = 0.25f, p.m_highFreq = 1e5f, p.m_lowFreq = 0.1f, p.m_amplitude = 0.005f, p.m_quietTime = 2;
  p.m_dateTime[0] = 2026, p.m_dateTime[1] = 12, p.m_dateTime[2] = 14, p.m_dateTime[3] = 18;
  d.m_techName = "A.C. Impedance";
  d.m_fileName = "randles.bin";
  d.m_dataHeader = "Randles cell, 1 mM ferrocyanide";
}

struct Picture {
  std::vector<platform::Color> px;
  int w = 0, h = 0;
  platform::Color At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

bool IsRed(platform::Color c) { return platform::RedOf(c) > 200 && platform::GreenOf(c) < 80 && platform::BlueOf(c) < 80; }
bool IsDark(platform::Color c) { return platform::RedOf(c) < 90 && platform::GreenOf(c) < 90 && platform::BlueOf(c) < 90; }

void Save(const Picture& p, const char* env) {
  const char* out = std::getenv(env);
  if (!out) return;
  QImage img(p.w, p.h, QImage::Format_RGB32);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const platform::Color c = p.At(x, y);
      img.setPixel(x, y, qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)));
    }
  img.save(out);
}

// The one application object of the tests that paint into images.
QGuiApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "test_zplot_render";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

class ZplotRender : public ::testing::Test {
 protected:
  void SetUp() override {
    CEcDoc::s_makeZplotSource = plot3d::MakeZplotSource;
    CEcDoc::s_releaseZplotSource = plot3d::ReleaseZplotSource;
    doc_ = std::make_unique<TestDoc>();
    MakeRandles(*doc_);
    doc_->UpdateZplotState();
    pipe_.Attach(&view_, doc_.get());
    host_->boxes.clear();  // the document's own start-up (no instrument on the port)
  }
  void TearDown() override {
    pipe_.Kill();
    CEcDoc::s_makeZplotSource = nullptr;
    CEcDoc::s_releaseZplotSource = nullptr;
  }
  void Show() {
    pipe_.SetActive(doc_->m_bVtkZplot);
    if (pipe_.IsLive()) pipe_.SyncWithDoc();
    pipe_.OnSize(0, 1000, 700);
  }
  Picture Capture() {
    Picture p;
    if (pipe_.Window()) pipe_.Window()->Capture(p.px, p.w, p.h);
    return p;
  }
  void Position(double out[3]) { pipe_.SceneRenderer()->GetActiveCamera()->GetPosition(out); }

  TempHome home_;
  platform::ScopedHeadlessHost host_;
  std::unique_ptr<CEcDoc> doc_;
  BareView view_;
  CVTKpipelineZplot pipe_;
};

TEST_F(ZplotRender, NyquistPictureHasCurveAxesAndTexts) {
  ASSERT_EQ(doc_->m_bVtkZplot, 1);
  ASSERT_EQ(doc_->m_bVtkZplotSourceBuilt, 1);
  Show();
  ASSERT_TRUE(pipe_.IsLive()) << host_->LastBoxText();
  const Picture p = Capture();
  ASSERT_EQ(p.w, 1000);
  ASSERT_EQ(p.h, 700);
  Save(p, "QEV_ZPLOT_IMAGE");
  // The scene (left 79 %, below the title strip) holds the red curve and its shadows and the
  // black axes; the title strip and the side panel hold dark text; nothing is blank.
  int red = 0, dark = 0, titleInk = 0, headerInk = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const platform::Color c = p.At(x, y);
      const bool scene = x < 790 && y > 70;
      if (scene && IsRed(c)) ++red;
      if (scene && IsDark(c)) ++dark;
      if (x < 790 && y < 70 && IsDark(c)) ++titleInk;
      if (x > 800 && IsDark(c)) ++headerInk;
    }
  EXPECT_GT(red, 300);
  EXPECT_GT(dark, 500);
  EXPECT_GT(titleInk, 50);
  EXPECT_GT(headerInk, 200);
  EXPECT_STREQ(pipe_.TitleMapper()->GetInput(), "Randles cell, 1 mM ferrocyanide");
  const std::string header = pipe_.HeaderMapper()->GetInput();
  EXPECT_EQ(header.rfind("Dec. 14, 2026   18:00:00\nTech: A.C. Impedance\nFile: randles.bin\n", 0), 0u) << header;
  // The data box became a cube; the axes carry the Nyquist titles and data values.
  vtkCubeAxesActorQEV* axes = pipe_.CubeAxes();
  const double* b = axes->GetBounds();
  EXPECT_NEAR(b[3] - b[2], b[1] - b[0], 1e-6 * (b[1] - b[0]));
  EXPECT_NEAR(b[5] - b[4], b[1] - b[0], 1e-6 * (b[1] - b[0]));
  EXPECT_STREQ(axes->GetActualXLabel(), "Z' / ohm");
  EXPECT_STREQ(axes->GetActualYLabel(), "log (freq / Hz)");
  EXPECT_STREQ(axes->GetActualZLabel(), "-Z\" / ohm");
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
}

TEST_F(ZplotRender, CameraKeptUntilTypeChanges) {
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  EXPECT_TRUE(pipe_.CameraState().IsValid());
  pipe_.SceneRenderer()->GetActiveCamera()->Azimuth(40);
  double moved[3], after[3];
  Position(moved);
  pipe_.SyncWithDoc();  // the Graph Options confirmed with the same type
  Position(after);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], moved[k], 1e-6 * (1 + std::fabs(moved[k])));
  // Bode: everything new, with its own titles, and the camera placed afresh.
  doc_->m_iVtkZplotType = 1;
  pipe_.SyncWithDoc();
  ASSERT_TRUE(pipe_.IsLive());
  EXPECT_EQ(doc_->m_iVtkZplotTypeBuilt, 1);
  vtkCubeAxesActorQEV* axes = pipe_.CubeAxes();
  EXPECT_STREQ(axes->GetXTitle(), "log (freq / Hz)");
  EXPECT_EQ(axes->GetXUnits(), nullptr);
  EXPECT_STREQ(axes->GetActualYLabel(), "Phase / deg");
  EXPECT_STREQ(axes->GetActualZLabel(), "log (|Z| / ohm)");
  pipe_.OnSize(0, 1000, 700);
  const Picture p = Capture();
  Save(p, "QEV_ZPLOT_BODE_IMAGE");
  int red = 0;
  for (platform::Color c : p.px) red += IsRed(c) ? 1 : 0;
  EXPECT_GT(red, 300);
  // The Bode phase of a capacitive cell lies between -90 and 0 degrees.
  EXPECT_LT(axes->GetBounds()[3] / axes->GetScale()[1], 0.5);
  EXPECT_GT(axes->GetBounds()[2] / axes->GetScale()[1], -90.5);
}

TEST_F(ZplotRender, ProjectionsOnlyHidesTheCurve) {
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  EXPECT_EQ(pipe_.CurveShown(), 1);
  doc_->m_bVtkZplotProjectionsOnly = 1;
  pipe_.SyncWithDoc();
  EXPECT_EQ(pipe_.CurveShown(), 0);
  EXPECT_FALSE(pipe_.SceneRenderer()->HasViewProp(pipe_.CurveActor()));
  const Picture p = Capture();
  Save(p, "QEV_ZPLOT_PROJECTIONS_IMAGE");
  int red = 0;
  for (platform::Color c : p.px) red += IsRed(c) ? 1 : 0;
  EXPECT_GT(red, 200);  // the three shadows stay
  doc_->m_bVtkZplotProjectionsOnly = 0;
  pipe_.SyncWithDoc();
  EXPECT_EQ(pipe_.CurveShown(), 1);
  EXPECT_TRUE(pipe_.SceneRenderer()->HasViewProp(pipe_.CurveActor()));
}

// New data of the type shown rebuild the source and keep the view the user turned to, carried
// over to the new data's box (which is drawn as a cube whatever its extents): data that come while
// the picture is shown (processing, a file) and data of a run, which took the view from the picture
// while it drew and gives it back.
TEST_F(ZplotRender, NewDataRebuildTheSourceAndKeepTheUsersView) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "a run took the view" : "new data under the picture");
    SetUp();
    Show();
    ASSERT_TRUE(pipe_.IsLive());
    vtkCamera* camera = pipe_.SceneRenderer()->GetActiveCamera();
    camera->Azimuth(40);
    camera->Elevation(15);
    double direction[3], up[3];
    camera->GetDirectionOfProjection(direction);
    camera->GetViewUp(up);
    const double xmaxBefore = doc_->m_zplotSource->box->GetXLength();
    if (run) pipe_.SetActive(0);  // the run draws in the view
    MakeRandles(*doc_, 10.0);     // the present data changed
    if (run) Show();
    else pipe_.SyncWithDoc();
    ASSERT_TRUE(pipe_.IsLive());
    EXPECT_EQ(doc_->m_zplotSource->signature, plot3d::PresentDataSignature(*doc_));
    EXPECT_NEAR(doc_->m_zplotSource->box->GetXLength(), 10 * xmaxBefore, 1e-3 * xmaxBefore);
    camera = pipe_.SceneRenderer()->GetActiveCamera();
    double directionAfter[3], upAfter[3];
    camera->GetDirectionOfProjection(directionAfter);
    camera->GetViewUp(upAfter);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(directionAfter[k], direction[k], 1e-6) << k;
      EXPECT_NEAR(upAfter[k], up[k], 1e-6) << k;
    }
    // The new curve is in view, and the axes carry the new data's values.
    const Picture p = Capture();
    if (!run) Save(p, "QEV_ZPLOT_NEWDATA_IMAGE");
    int red = 0;
    for (platform::Color c : p.px) red += IsRed(c) ? 1 : 0;
    EXPECT_GT(red, 300);
    vtkCubeSource* box = doc_->m_zplotSource->box;
    EXPECT_NEAR(pipe_.CubeAxes()->GetBounds()[1] / pipe_.CubeAxes()->GetScale()[0],
                box->GetCenter()[0] + box->GetXLength() / 2, 1e-3 * box->GetXLength());
    TearDown();
  }
}

// The user turns the plot with the pointer and steps the wheel three times towards it: the picture
// is cut only at the window's edges. The -Z" axis, which now reaches up beside the title, is drawn
// wherever it lies in the window (not cut off below the title's strip), and the camera's planes
// take in the whole box. With QEV_ZPLOT_TURNED_IMAGE the picture is written there.
TEST_F(ZplotRender, ABoxTurnedAndZoomedByTheUserIsCutOnlyAtTheWindowsEdges) {
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  vtkRenderWindowInteractor* input = pipe_.Window()->GetInteractor();
  auto event = [&](int x, int y, unsigned long id) {
    input->SetEventInformationFlipY(x, y, 0, 0);
    input->InvokeEvent(id);
  };
  event(400, 380, vtkCommand::LeftButtonPressEvent);
  for (int k = 1; k <= 12; ++k) event(400 - 6 * k, 380 + 5 * k, vtkCommand::MouseMoveEvent);
  event(328, 440, vtkCommand::LeftButtonReleaseEvent);
  for (int k = 0; k < 3; ++k) event(400, 380, vtkCommand::MouseWheelForwardEvent);
  const Picture p = Capture();
  Save(p, "QEV_ZPLOT_TURNED_IMAGE");
  vtkRenderer* scene = pipe_.SceneRenderer();
  vtkCamera* camera = scene->GetActiveCamera();
  double range[2], position[3], direction[3];
  camera->GetClippingRange(range);
  camera->GetPosition(position);
  camera->GetDirectionOfProjection(direction);
  const double* b = pipe_.CubeAxes()->GetBounds();
  for (int c = 0; c < 8; ++c) {
    const double corner[3] = {b[c & 1], b[2 + ((c >> 1) & 1)], b[4 + ((c >> 2) & 1)]};
    double depth = 0;
    for (int k = 0; k < 3; ++k) depth += (corner[k] - position[k]) * direction[k];
    EXPECT_GE(depth, range[0]) << "corner " << c;
    EXPECT_LE(depth, range[1]) << "corner " << c;
  }
  // Points along the drawn Z axis: each inside the window has the axis's ink beside it.
  vtkAxisActor* z = pipe_.CubeAxes()->GetAxisActor(2, pipe_.CubeAxes()->AxesRendered().pos[2][0]);
  ASSERT_NE(z, nullptr);
  const double* a0 = z->GetPoint1();
  const double* a1 = z->GetPoint2();
  int inside = 0, high = 0, inked = 0;
  for (int k = 0; k <= 60; ++k) {
    const double t = k / 60.0;
    scene->SetWorldPoint(a0[0] + t * (a1[0] - a0[0]), a0[1] + t * (a1[1] - a0[1]), a0[2] + t * (a1[2] - a0[2]), 1.0);
    scene->WorldToDisplay();
    const double* d = scene->GetDisplayPoint();
    const int x = static_cast<int>(d[0]), y = p.h - 1 - static_cast<int>(d[1]);
    if (x < 3 || y < 3 || x >= p.w - 3 || y >= p.h - 3) continue;
    ++inside;
    high += y < p.h / 10 ? 1 : 0;  // beside the title
    bool ink = false;
    for (int dy = -3; dy <= 3 && !ink; ++dy)
      for (int dx = -3; dx <= 3 && !ink; ++dx) ink = IsDark(p.At(x + dx, y + dy));
    inked += ink ? 1 : 0;
  }
  EXPECT_GT(high, 0);  // the case the user met: the axis reaches the title's height
  EXPECT_EQ(inked, inside);
}

// The Nyquist plot as it first shows: the tick labels of the three axes that meet at one corner keep
// apart there (the label of each axis next to that corner gives way), as they do along the axes.
TEST_F(ZplotRender, TheAxesLabelsKeepApartWhereTheAxesMeet) {
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  Capture();
  vtkRenderer* scene = pipe_.SceneRenderer();
  struct Box {
    int d;
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (int d = 0; d < 3; ++d) {
    vtkAxisActor* axis = pipe_.CubeAxes()->GetAxisActor(d, pipe_.CubeAxes()->AxesRendered().pos[d][0]);
    ASSERT_NE(axis, nullptr);
    for (int i = 0; i < axis->GetNumberOfLabelsBuilt(); ++i) {
      vtkAxisFollower* label = axis->GetLabelActors()[i];
      double b[6];
      label->GetBounds(b);
      if (!label->GetVisibility() || !(b[0] <= b[1])) continue;  // a label left out
      Box box{d, 1e9, 1e9, -1e9, -1e9};
      for (int c = 0; c < 8; ++c) {
        scene->SetWorldPoint(b[c & 1], b[2 + ((c >> 1) & 1)], b[4 + ((c >> 2) & 1)], 1.0);
        scene->WorldToDisplay();
        const double* p = scene->GetDisplayPoint();
        box.x0 = std::min(box.x0, p[0]), box.x1 = std::max(box.x1, p[0]);
        box.y0 = std::min(box.y0, p[1]), box.y1 = std::max(box.y1, p[1]);
      }
      boxes.push_back(box);
    }
  }
  EXPECT_GE(boxes.size(), 12u);
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (a.d == b.d) continue;
      EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
          << "axis " << a.d << " label " << i << " on axis " << b.d << " label " << j;
    }
}

TEST_F(ZplotRender, LifecycleIsIdempotent) {
  pipe_.SetActive(0);  // dead: nothing
  EXPECT_FALSE(pipe_.IsLive());
  pipe_.SetActive(1);
  ASSERT_TRUE(pipe_.IsLive());
  vtkRenderer* scene = pipe_.SceneRenderer();
  pipe_.SetActive(1);  // live: nothing
  EXPECT_EQ(pipe_.SceneRenderer(), scene);
  pipe_.Kill();
  pipe_.Kill();
  EXPECT_FALSE(pipe_.IsLive());
  pipe_.OnSize(0, 300, 200);  // after Kill: nothing
  pipe_.SetActive(1);
  ASSERT_TRUE(pipe_.IsLive());
  pipe_.OnSize(0, 640, 480);
  const Picture p = Capture();
  EXPECT_EQ(p.w, 640);
  EXPECT_EQ(p.h, 480);
}

TEST_F(ZplotRender, FlagWithoutSourceBuildsOne) {
  doc_->ReleaseZplotSource();
  doc_->m_bVtkZplotSourceBuilt = 0;
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  EXPECT_EQ(doc_->m_bVtkZplotSourceBuilt, 1);
  EXPECT_NE(doc_->m_zplotSource, nullptr);
}

TEST_F(ZplotRender, SourceGoesWithTheDocument) {
  std::weak_ptr<zplot::Source> source = doc_->m_zplotSource;
  ASSERT_FALSE(source.expired());
  doc_.reset();
  EXPECT_TRUE(source.expired());
}

TEST_F(ZplotRender, WithoutDisplayRefusedOnce) {
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  pipe_.SetActive(1);
  pipe_.SetActive(1);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_FALSE(pipe_.IsLive());
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->LastBoxText(), "The three-dimensional plot needs an X display (none is set).");
  pipe_.SetActive(0);  // switched off and on again: tried anew
  pipe_.SetActive(1);
  EXPECT_TRUE(pipe_.IsLive());
}

TEST_F(ZplotRender, PrintedPageFitsThePicture) {
  GuiApp();
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  // A portrait page: the picture is scaled to the page width and centred.
  platform::ImageCanvas page(700, 1000);
  pipe_.DrawDC(page.dc());
  QImage& img = page.Finish();
  int red = 0, top = img.height(), bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++red;
      if ((c & 0xFFFFFF) != 0xFFFFFF) top = std::min(top, y), bottom = std::max(bottom, y);
    }
  EXPECT_GT(red, 100);
  // 1000 x 700 onto 700 wide: 490 high, between y 255 and 745.
  EXPECT_GE(top, 250);
  EXPECT_LE(bottom, 750);
  if (const char* out = std::getenv("QEV_ZPLOT_PAGE")) img.save(out);
}

// The pipeline's own print path: only a printing context of a live, attached pipeline gets the
// picture, and it says so; a screen context or a dead pipeline gets nothing.
TEST_F(ZplotRender, OwnPrintPathOnlyPrints) {
  GuiApp();
  auto redOf = [](const QImage& img) {
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++red;
      }
    return red;
  };
  auto draw = [&](bool printing) {
    QImage img(700, 1000, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    platform::QtDrawContext dc(painter, {700, 1000}, 96, printing);
    pipe_.OnDraw(dc);
    painter.end();
    return redOf(img);
  };
  EXPECT_EQ(draw(true), 0);  // dead
  EXPECT_TRUE(host_->boxes.empty());
  Show();
  ASSERT_TRUE(pipe_.IsLive());
  EXPECT_EQ(draw(false), 0);
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_GT(draw(true), 100);
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->LastBoxText(), "CVTKpipelineBase::OnDraw m_win->DrawDC(pDC) done");
  pipe_.SampleChange();
  EXPECT_EQ(host_->LastBoxText(), "\tCVTKpipelineBase::SampleChange() stub");
}

}  // namespace

namespace {

// A run stopped after its first frequencies: the first points of the Randles spectrum.
void KeepFirstPoints(CEcDoc& d, int n) {
  const int all = d.m_pointCount;
  std::vector<float> im(d.m_workY.data() + all, d.m_workY.data() + all + n);
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) d.m_workY[n + i] = im[static_cast<size_t>(i)];
  d.m_snapshot.m_lowFreq = d.m_workX[n - 1];
}

// Where every label and title of the drawn axes lies on the screen (rows from the top): the four
// corners of its text as turned and placed at the last render, and its text's height.
struct AxisText {
  int d;
  bool title;
  std::string text;
  double x[4], y[4];
  double pixels;  // the text's height on the screen (it faces the camera)
};

std::vector<AxisText> DrawnAxisTexts(CVTKpipelineZplot& pipe, int h) {
  std::vector<AxisText> out;
  vtkRenderer* scene = pipe.SceneRenderer();
  vtkCubeAxesActorQEV* axes = pipe.CubeAxes();
  auto place = [&](vtkAxisFollower* actor, int d, bool title, const std::string& text) {
    double local[6];
    actor->GetMapper()->GetBounds(local);
    if (!actor->GetVisibility() || !(local[0] <= local[1]) || text.empty()) return;
    const double unit = vtkAxisFollower::AutoScale(scene, scene->GetActiveCamera(), 1.0, actor->GetPosition());
    AxisText t{d, title, text, {}, {}, actor->GetScale()[1] * (local[3] - local[2]) / unit};
    vtkMatrix4x4* m = actor->GetMatrix();
    for (int c = 0; c < 4; ++c) {
      const double in[4] = {local[(c == 1 || c == 2) ? 1 : 0], local[c >= 2 ? 3 : 2], 0.0, 1.0};
      double w[4];
      m->MultiplyPoint(in, w);
      scene->SetWorldPoint(w[0] / w[3], w[1] / w[3], w[2] / w[3], 1.0);
      scene->WorldToDisplay();
      const double* p = scene->GetDisplayPoint();
      t.x[c] = p[0], t.y[c] = h - p[1];
    }
    out.push_back(t);
  };
  const cubeaxes::AxesToRender& drawn = axes->AxesRendered();
  for (int d = 0; d < 3; ++d) {
    vtkAxisActor* axis = axes->GetAxisActor(d, drawn.pos[d][0]);
    const std::vector<std::string>& labels = axes->ShownLabels(d, drawn.pos[d][0]);
    for (int i = 0; i < axis->GetNumberOfLabelsBuilt(); ++i)
      place(axis->GetLabelActors()[i], d, false,
            i < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(i)] : "");
    place(axis->GetTitleActor(), d, true, axis->GetTitle() ? axis->GetTitle() : "");
  }
  return out;
}

// Two texts' quadrilaterals overlap or run together: no edge of either separates them by a third
// of the smaller text's height at least (a space between words; labels closer read as one number).
bool Overlap(const AxisText& a, const AxisText& b) {
  const double apart = std::min(a.pixels, b.pixels) / 3.0;
  for (const AxisText* q : {&a, &b})
    for (int e = 0; e < 4; ++e) {
      double nx = q->y[(e + 1) % 4] - q->y[e], ny = q->x[e] - q->x[(e + 1) % 4];
      const double length = std::hypot(nx, ny);
      if (length == 0) continue;
      nx /= length, ny /= length;
      double a0 = 1e300, a1 = -1e300, b0 = 1e300, b1 = -1e300;
      for (int c = 0; c < 4; ++c) {
        const double pa = nx * a.x[c] + ny * a.y[c], pb = nx * b.x[c] + ny * b.y[c];
        a0 = std::min(a0, pa), a1 = std::max(a1, pa), b0 = std::min(b0, pb), b1 = std::max(b1, pb);
      }
      if (a1 + apart <= b0 || b1 + apart <= a0) return false;
    }
  return true;
}

}  // namespace

// The user turns and zooms the 3-D plot as one does after a run: a run stopped after its first
// frequencies, dragged from (550, 421) to (680, 401) of a 1280 x 700 view, with and without three
// wheel steps towards it; the complete spectrum stepped three times and then dragged. The axes stay
// in the window with every label and title whole and apart from every other, and the labels read
// at one size whatever the data and the zoom.
TEST_F(ZplotRender, AxesOfATurnedAndZoomedPlotStayInTheWindowAndApart) {
  struct Case {
    const char* name;
    int points;  // of the spectrum's 49
    bool wheelFirst, drag;
    int wheel;
  } cases[] = {{"stopped run, dragged and zoomed", 6, false, true, 3},
               {"stopped run, dragged", 6, false, true, 0},
               {"complete run, zoomed and dragged", 49, true, true, 3},
               {"complete run, as first shown", 49, false, false, 0}};
  const int w = 1280, h = 700;
  std::vector<double> labelHeights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.points < doc_->m_pointCount) KeepFirstPoints(*doc_, c.points);
    doc_->UpdateZplotState();
    pipe_.SetActive(doc_->m_bVtkZplot);
    ASSERT_TRUE(pipe_.IsLive());
    pipe_.SyncWithDoc();
    pipe_.OnSize(0, w, h);
    vtkRenderWindowInteractor* input = pipe_.Window()->GetInteractor();
    auto event = [&](int x, int y, unsigned long id) {
      input->SetEventInformationFlipY(x, y, 0, 0);
      input->InvokeEvent(id);
    };
    auto wheel = [&] {
      for (int k = 0; k < c.wheel; ++k) event(550, 421, vtkCommand::MouseWheelForwardEvent);
    };
    if (c.wheelFirst) wheel();
    if (c.drag) {
      event(550, 421, vtkCommand::LeftButtonPressEvent);
      for (int k = 1; k <= 13; ++k) event(550 + 10 * k, 421 - (20 * k) / 13, vtkCommand::MouseMoveEvent);
      event(680, 401, vtkCommand::LeftButtonReleaseEvent);
    }
    if (!c.wheelFirst) wheel();
    const Picture p = Capture();
    if (const char* dir = std::getenv("QEV_ZPLOT_TURNED_IMAGES")) {
      QImage img(p.w, p.h, QImage::Format_RGB32);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          const platform::Color col = p.At(x, y);
          img.setPixel(x, y, qRgb(platform::RedOf(col), platform::GreenOf(col), platform::BlueOf(col)));
        }
      img.save(QString("%1/%2.png").arg(dir, c.name));
    }
    const std::vector<AxisText> texts = DrawnAxisTexts(pipe_, h);
    EXPECT_GE(texts.size(), 9u);
    const double right = 0.79 * w;  // the scene's viewport
    for (size_t i = 0; i < texts.size(); ++i) {
      const AxisText& a = texts[i];
      for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(a.x[c] >= 0 && a.y[c] >= 0 && a.x[c] <= right && a.y[c] <= h)
            << "axis " << a.d << " \"" << a.text << "\" at " << a.x[c] << "," << a.y[c];
      if (!a.title) labelHeights.push_back(a.pixels);
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(Overlap(a, texts[j]))
            << "axis " << a.d << " \"" << a.text << "\" and axis " << texts[j].d << " \"" << texts[j].text << "\"";
    }
  }
  // Labels read at one size: in every case within a fifth of one another, large enough to read.
  ASSERT_FALSE(labelHeights.empty());
  const auto [low, high] = std::minmax_element(labelHeights.begin(), labelHeights.end());
  EXPECT_LE(*high, 1.2 * *low) << *low << " to " << *high << " pixels";
  EXPECT_GE(*low, 8.0);
}

namespace {

// Where the data's lines lie on the screen (rows from the top): every segment of the curve, its
// three shadows and the drop lines, as the actors scale them into the cube.
std::vector<std::array<double, 4>> DrawnDataSegments(CVTKpipelineZplot& pipe, const CEcDoc& doc, int h) {
  std::vector<std::array<double, 4>> out;
  vtkRenderer* scene = pipe.SceneRenderer();
  const double* s = pipe.CurveActor()->GetScale();
  const zplot::Source& src = *doc.m_zplotSource;
  for (vtkPolyData* lines : {src.curve.Get(), src.floor.Get(), src.backWall.Get(), src.sideWall.Get(),
                             src.dropLines.Get()}) {
    vtkCellArray* cells = lines->GetLines();
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    for (cells->InitTraversal(); cells->GetNextCell(n, ids);) {
      if (n != 2) continue;
      std::array<double, 4> seg{};
      for (int k = 0; k < 2; ++k) {
        double p[3];
        lines->GetPoint(ids[k], p);
        scene->SetWorldPoint(p[0] * s[0], p[1] * s[1], p[2] * s[2], 1.0);
        scene->WorldToDisplay();
        const double* d = scene->GetDisplayPoint();
        seg[2 * k] = d[0], seg[2 * k + 1] = h - d[1];
      }
      out.push_back(seg);
    }
  }
  return out;
}

// A point inside a text's quadrilateral widened by a margin (pixels).
bool InsideText(const AxisText& t, double x, double y, double margin) {
  double cx = 0, cy = 0;
  for (int c = 0; c < 4; ++c) cx += t.x[c] / 4, cy += t.y[c] / 4;
  for (int e = 0; e < 4; ++e) {
    const double ex = t.x[(e + 1) % 4] - t.x[e], ey = t.y[(e + 1) % 4] - t.y[e];
    const double length = std::hypot(ex, ey);
    if (length == 0) continue;
    // Distance of the point from this edge, positive on the centre's side.
    double side = (ex * (y - t.y[e]) - ey * (x - t.x[e])) / length;
    if (ex * (cy - t.y[e]) - ey * (cx - t.x[e]) < 0) side = -side;
    if (side < -margin) return false;
  }
  return true;
}

}  // namespace

// The plot as it first shows, in windows large and small (users' small windows among them): every label and title lies in the scene below the title's strip, apart from every other
// text, and no line of the data (curve, shadows, drop lines) runs past the scene or through a text.
// Resized before and after it first shows, as a window opens and as the user resizes it. With
// QEV_ZPLOT_FIRST_IMAGES the pictures are written to that folder.
TEST_F(ZplotRender, TheFirstViewKeepsItsTextsApartAndItsDataInTheWindow) {
  struct Size {
    int w, h;
  } sizes[] = {{1280, 700}, {1000, 700}, {1600, 1000}, {640, 400}, {426, 590}};
  for (const Size& size : sizes) {
    for (const bool resizedAfter : {false, true}) {
      const int w = size.w, h = size.h;
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (resizedAfter ? " resized after" : ""));
      TearDown();
      SetUp();
      if (!resizedAfter) pipe_.OnSize(0, w, h);
      pipe_.SetActive(doc_->m_bVtkZplot);
      ASSERT_TRUE(pipe_.IsLive());
      pipe_.SyncWithDoc();
      pipe_.OnSize(0, w, h);
      const Picture p = Capture();
      ASSERT_EQ(p.w, w);
      if (const char* dir = std::getenv("QEV_ZPLOT_FIRST_IMAGES")) {
        QImage img(p.w, p.h, QImage::Format_RGB32);
        for (int y = 0; y < p.h; ++y)
          for (int x = 0; x < p.w; ++x) {
            const platform::Color col = p.At(x, y);
            img.setPixel(x, y, qRgb(platform::RedOf(col), platform::GreenOf(col), platform::BlueOf(col)));
          }
        img.save(QString("%1/first-%2x%3%4.png").arg(dir).arg(w).arg(h).arg(resizedAfter ? "-resized" : ""));
      }
      const double right = 0.79 * w, top = 0.1 * h;  // the scene beside the panel, below the title
      const std::vector<AxisText> texts = DrawnAxisTexts(pipe_, h);
      EXPECT_GE(texts.size(), 9u);
      for (size_t i = 0; i < texts.size(); ++i) {
        const AxisText& a = texts[i];
        for (int c = 0; c < 4; ++c)
          EXPECT_TRUE(a.x[c] >= 0 && a.y[c] >= top && a.x[c] <= right && a.y[c] <= h)
              << "axis " << a.d << " \"" << a.text << "\" at " << a.x[c] << "," << a.y[c];
        for (size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(Overlap(a, texts[j]))
              << "axis " << a.d << " \"" << a.text << "\" and axis " << texts[j].d << " \"" << texts[j].text << "\"";
      }
      int outside = 0;
      for (const auto& seg : DrawnDataSegments(pipe_, *doc_, h)) {
        const int steps = 1 + static_cast<int>(std::hypot(seg[2] - seg[0], seg[3] - seg[1]));
        for (int k = 0; k <= steps; ++k) {
          const double x = seg[0] + (seg[2] - seg[0]) * k / steps, y = seg[1] + (seg[3] - seg[1]) * k / steps;
          if (x < 0 || x > right || y < top || y > h) ++outside;
        }
      }
      EXPECT_EQ(outside, 0);
      // Nothing of the data shows in a text: its pixels are those of the picture without the data.
      auto showData = [&](int on) {
        vtkActorCollection* actors = pipe_.SceneRenderer()->GetActors();
        actors->InitTraversal();
        while (vtkActor* a = actors->GetNextActor())
          if (!vtkCubeAxesActorQEV::SafeDownCast(a)) a->SetVisibility(on);
      };
      showData(0);
      const Picture bare = Capture();
      showData(1);
      std::string covered, blank;
      for (const AxisText& t : texts) {
        int differ = 0, ink = 0;
        const auto [x0, x1] = std::minmax_element(t.x, t.x + 4);
        const auto [y0, y1] = std::minmax_element(t.y, t.y + 4);
        for (int y = std::max(0, static_cast<int>(*y0)); y < std::min(h, static_cast<int>(*y1) + 1); ++y)
          for (int x = std::max(0, static_cast<int>(*x0)); x < std::min(w, static_cast<int>(*x1) + 1); ++x)
            if (InsideText(t, x + 0.5, y + 0.5, 0.0)) {
              differ += p.At(x, y) != bare.At(x, y) ? 1 : 0;
              ink += IsDark(p.At(x, y)) ? 1 : 0;
            }
        if (differ > 0) covered += " \"" + t.text + "\"";
        if (ink < 4) blank += " \"" + t.text + "\"";
      }
      EXPECT_EQ(covered, "") << "the data drawn over these texts";
      EXPECT_EQ(blank, "") << "these texts not drawn";
    }
  }
}
