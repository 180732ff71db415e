// Every dialog of the program, laid out from its template in the Qt host: within a
// 1366 x 768 screen, its fields labelled, no drop-down list cut. With QEV_DIALOG_IMAGES set to a folder, each
// dialog's picture is written there to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/docdialogs.h"
#include "app/graphicsdlgs.h"
#include "base/settings.h"
#include "circuitsim/impsim_dialogs.h"
#include "controls/controldlgs.h"
#include "controls/controlseries.h"
#include "controls/ircomp.h"
#include "controls/prompts.h"
#include "controls/seriesdlg.h"
#include "controls/servicedlgs.h"
#include "cvsim/cvfitdlg.h"
#include "cvsim/simdlg.h"
#include "datafile/listdata.h"
#include "app/reportdlgs.h"
#include "dataproc/analysisdlgs.h"
#include "dataproc/corrdlg.h"
#include "dataproc/procdlgs.h"
#include "graph/graphoptions.h"
#include "graph/plotdialogs.h"
#include "instrument/autoscan.h"
#include "instrument/firmware.h"
#include "macro/macroeditor.h"
#include "service/test32d.h"
#include "service/stepper.h"
#include "service/zaber.h"
#include "platform/dialog_layout.h"
#include "platform/qt/qt_dialog.h"
#include "platform/ui.h"
#include "series/seriesdlg.h"
#include "service/selftest.h"
#include "setup/techdlg.h"
#include "setup/techselect.h"
#include "support/temp_home.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_qt_dialogs";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

using Maker = std::function<std::unique_ptr<platform::Dialog>()>;

std::vector<std::pair<std::string, Maker>> AllDialogs() {
  std::vector<std::pair<std::string, Maker>> v = {
      {"ColorSelection", [] { return std::make_unique<CColor>(); }},
      {"FontSelection", [] { return std::make_unique<CFontDlg>(); }},
      {"InsertText", [] { return std::make_unique<CInstext>(); }},
      {"AxisOptions", [] { return std::make_unique<COptionX>(); }},
      {"SystemSetup", [] { return std::make_unique<CSystem2>(); }},
      {"TextFileFormat", [] { return std::make_unique<CTextForm>(); }},
      {"Techniques", [] { return std::make_unique<CM2360>(); }},
      {"RepetitiveRuns", [] { return std::make_unique<CMrun>(); }},
      {"Multiplexer", [] { return std::make_unique<CMplexer>(); }},
      {"DigitalSimulation", [] { return std::make_unique<CSimDlg>(); }},
      {"RateConstants", [] { return std::make_unique<CSimK>(13); }},
      {"Concentrations", [] { return std::make_unique<CSimC0>(9, 13); }},
      {"SurfaceConcentrations", [] { return std::make_unique<CSimC1>(9, 13); }},
      {"EquilibriumConcentrations", [] { return std::make_unique<CSimEq>(9, 13); }},
      {"SimulationVariables", [] { return std::make_unique<CSimVar>(); }},
      {"CvSimulatorParameters", [] { return std::make_unique<CCvSim>(); }},
      {"ApproachCurve", [] { return std::make_unique<CPacFit>(); }},
      {"CvFittingParameter", [] { return std::make_unique<CSimCvFit_K>(13); }},
      {"FirmwareUpload", [] { return std::make_unique<CDownld>(); }},
      {"HardwareTestResults", [] { return std::make_unique<CSelftest>(); }},
      {"ZaberMotorTest", [] { return std::make_unique<CZaber>(); }},
      {"Smoothing", [] { return std::make_unique<CSmooth>(); }},
      {"Derivative", [] { return std::make_unique<CDeriv>(); }},
      {"Integration", [] { return std::make_unique<CInteg>(); }},
      {"SemiDerivative", [] { return std::make_unique<CConvo>(); }},
      {"Interpolation", [] { return std::make_unique<CInsert>(); }},
      {"BaselineFitting", [] { return std::make_unique<CBaseCorr>(); }},
      {"BaselineCorrection", [] { return std::make_unique<CBaseline>(); }},
      {"PointRemoving", [] { return std::make_unique<CRemove>(); }},
      {"ModifyCV", [] { return std::make_unique<CModifyCV>(); }},
      {"ModifyCC", [] {
         auto d = std::make_unique<CModifyCC>();
         d->m_technique = 8;
         return d;
       }},
      {"ModifyGE", [] { return std::make_unique<CModifyGE>(); }},
      {"MathOperation", [] { return std::make_unique<CMathOp>(); }},
      {"FourierSpectrum", [] { return std::make_unique<CFt>(); }},
      {"PeakDefinitionScan", [] { return std::make_unique<CPeakGE>(); }},
      {"PeakDefinitionTime", [] { return std::make_unique<CPeakIt>(); }},
      {"XYPlot", [] { return std::make_unique<CXYPlot>(); }},
      {"PeakParametersPlot", [] { return std::make_unique<CIpV>(); }},
      {"SemilogPlot", [] { return std::make_unique<CSemilog>(); }},
      {"PolarizationResistancePlot", [] { return std::make_unique<CPolarR>(); }},
      {"CalibrationCurve", [] { return std::make_unique<CCalib>(); }},
      {"CorrosionRate", [] {
         // A Tafel scan -0.5 to 0 V with its corrosion potential at -0.25 V.
         auto d = std::make_unique<CCorr>();
         std::vector<float> x(501), y(501);
         for (int i = 0; i < 501; ++i) {
           const double e = -0.5 + 0.001 * i;
           x[i] = static_cast<float>(e);
           y[i] = static_cast<float>(1e-6 * (std::pow(10.0, (e + 0.25) / 0.06) - std::pow(10.0, -(e + 0.25) / 0.08)));
         }
         d->m_e1 = -0.5f, d->m_e2 = 0.0f, d->m_si = 0.001f;
         d->SetData(x.data(), y.data(), 501);
         return d;
       }},
      {"StandardAddition", [] { return std::make_unique<CStdadd>(); }},
      {"DataFileReport", [] { return std::make_unique<CReport>(); }},
      {"TimeDependence", [] { return std::make_unique<CTimeDep>(); }},
      {"CellOnPrompt", [] { return std::make_unique<CCleanPrm>(); }},
      {"DelayPrompt", [] { return std::make_unique<CDelayPrm>(); }},
      {"PurgePrompt", [] { return std::make_unique<CPurgePrm>(); }},
      {"StirPrompt", [] { return std::make_unique<CStirPrm>(); }},
      {"DropPrompt", [] { return std::make_unique<CDropPrm>(); }},
      {"StepPrompt", [] { return std::make_unique<CStepPrm>(); }},
      {"FilterSelection", [] { return std::make_unique<CFilter23>(); }},
      {"RunStatus", [] { return std::make_unique<CRunSta32C>(); }},
      {"OpenCircuitPotential", [] { return std::make_unique<COpenCirE>(); }},
      {"OtherControls", [] { return std::make_unique<COther>(); }},
      {"Preconditioning", [] { return std::make_unique<CPreCond>(); }},
      {"RotatingDisk", [] { return std::make_unique<CRde>(); }},
      {"StepFunctions", [] { return std::make_unique<CStep>(); }},
      {"StrippingControl", [] { return std::make_unique<CStrip>(); }},
      {"CellControl", [] { return std::make_unique<CCell>(); }},
      {"Clock", [] { return std::make_unique<CClock>(); }},
      {"IrCompensation", [] { return std::make_unique<CIrComp>(); }},
      {"ClosedLoopController", [] { return std::make_unique<CCloseLp>(); }},
      {"DacCalibration", [] { return std::make_unique<CDac35B>(); }},
      {"Multiplexer35", [] { return std::make_unique<CMplxr35>(); }},
      {"MultiplexerParameters", [] { return std::make_unique<CMp35Par>(); }},
      {"AutoScan", [] { return std::make_unique<CAutoScan>(); }},
      {"MacroCommand", [] { return std::make_unique<CMacroEditor>(); }},
  };
  const GraphOptionsKind kinds[] = {GraphOptionsKind::CC,    GraphOptionsKind::CV, GraphOptionsKind::CV2,
                                    GraphOptionsKind::Tafel, GraphOptionsKind::AC, GraphOptionsKind::GE,
                                    GraphOptionsKind::SECM};
  for (GraphOptionsKind k : kinds)
    v.push_back({"GraphOptions" + std::to_string(static_cast<int>(k)),
                 [k] { return std::make_unique<CGraphOptionsDialog>(k, CGraphOptions{}); }});
  for (const TechDialogDef* def : AllTechDialogs())
    v.push_back({"Tech" + std::to_string(def->templateId), [def] { return std::make_unique<CTechniqueDialog>(*def); }});
  for (const TechDialogDef* def : AllSeriesDialogs())
    v.push_back({def->className, [def] { return std::make_unique<CTechniqueDialog>(*def); }});
  // The earlier series' Control and DataProc dialogs and the element fitting dialogs.
  for (const std::string& name : ControlSeriesNames())
    v.push_back({name, [name]() -> std::unique_ptr<platform::Dialog> { return MakeControlSeriesDialog(name); }});
  v.push_back({"CBasecr35", [] { return std::make_unique<CBasecr35>(); }});
  v.push_back({"CBaseln35", [] { return std::make_unique<CBaseln35>(); }});
  v.push_back({"CModify35", [] { return std::make_unique<CModify35>(); }});
  v.push_back({"CModifySECM", [] { return std::make_unique<CModifySECM>(); }});
  v.push_back({"CMathop35", [] { return std::make_unique<CMathop35>(); }});
  for (const char* fit : {"CFitR", "CFitC", "CFitL", "CFitQ", "CFitT", "CFitO"})
    v.push_back({fit, [fit] { return std::make_unique<CSimElementDlg>(*CSimElementDlg::FitRow(fit)); }});
  return v;
}

// The service panels, laid out for the service engineer's 1280 x 1024 screen.
std::vector<std::pair<std::string, Maker>> ServicePanels() {
  return {
      {"HardwareTest", [] { return std::make_unique<CTest32D>(); }},
      {"Stepper85", [] { return std::make_unique<CStepper>(); }},
      {"Stepper56", [] { return std::make_unique<CStepper2>(); }},
  };
}

// No caption or value is cut by its control: one-line texts, check boxes, radio buttons,
// buttons and edit boxes are as wide as what they show, and a text's access key is shown
// as one (it has a control to hand the focus to), never as a literal "&".
void ExpectNothingCut(QDialog& q) {
  for (QWidget* w : q.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&q)) continue;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap() || l->property("swatch").toBool() || l->text().isEmpty()) continue;
      QString shown = l->text();
      if (shown.contains('&') && !shown.contains("&&")) {
        EXPECT_NE(l->buddy(), nullptr) << shown.toStdString();
        shown.remove('&');
      }
      EXPECT_GE(l->contentsRect().width(), fm.horizontalAdvance(shown)) << shown.toStdString();
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      EXPECT_GE(w->width(), w->sizeHint().width() - 2) << static_cast<QAbstractButton*>(w)->text().toStdString();
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      EXPECT_GE(b->width(), fm.horizontalAdvance(QString(b->text()).remove('&')) + 6) << b->text().toStdString();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
      // Room for its value, and for a number as the program writes them at least.
      EXPECT_GE(e->width(), fm.horizontalAdvance(e->text()) + 8) << e->text().toStdString();
      EXPECT_GE(e->width(), fm.horizontalAdvance("-1.e-005") + 8) << e->accessibleName().toStdString();
    }
  }
}

}  // namespace

TEST(QtDialogs, ServicePanelsFitTheirScreenWithItsFieldsLabelled) {
  App();
  TempHome home;
  ResetAllSettings();
  const char* dir = std::getenv("QEV_DIALOG_IMAGES");
  for (auto& [name, make] : ServicePanels()) {
    SCOPED_TRACE(name);
    auto dlg = make();
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    const QSize size = q->size();
    EXPECT_LE(size.height(), 1024 - 60);
    EXPECT_LE(size.width(), 1280);
    // Only OK and Cancel stand at the side: every panel button stays in its group.
    const platform::DialogTemplate t = dlg->Template();
    for (int b : platform::LayOutDialog(t).buttons) {
      const int id = t.controls[static_cast<size_t>(b)].id;
      EXPECT_TRUE(id == platform::kIdcOk || id == platform::kIdcCancel) << t.controls[static_cast<size_t>(b)].caption;
    }
    if (std::getenv("QEV_DIALOG_DEBUG")) {
      const platform::DialogLayout plan = platform::LayOutDialog(dlg->Template());
      std::printf("%s: %zu columns, estimated %d x %d\n", name.c_str(), plan.columns.size(), plan.width, plan.height);
      for (const auto& c : plan.columns) std::printf("  column %d\n", c.height);
    }
    if (dir) {
      QDir().mkpath(dir);
      q->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
  }
}

TEST(QtDialogs, EveryDialogFitsTheScreenWithItsFieldsLabelled) {
  App();
  TempHome home;
  ResetAllSettings();
  const char* dir = std::getenv("QEV_DIALOG_IMAGES");
  for (auto& [name, make] : AllDialogs()) {
    SCOPED_TRACE(name);
    auto dlg = make();
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    const QSize size = q->size();
    EXPECT_LE(size.height(), 768 - 60);  // a title bar and a panel
    EXPECT_LE(size.width(), 1366);
    // Wide enough for its caption in a bold title bar beside the window's icon and buttons.
    QFont title = QApplication::font();
    title.setBold(true);
    EXPECT_GE(size.width(), QFontMetrics(title).horizontalAdvance(q->windowTitle()) + 120) << q->windowTitle().toStdString();
    // No unlabelled "Change": each names what it changes.
    for (QPushButton* b : q->findChildren<QPushButton*>())
      if (b->text() == "Change") {
        EXPECT_FALSE(b->accessibleName().isEmpty());
      }
    // Each drop-down list shows its longest entry whole: as wide as a fresh list of the same
    // entries asks to be (the text's advance and the style's arrow and frame).
    for (QComboBox* cb : q->findChildren<QComboBox*>()) {
      if (!cb->isVisibleTo(q.get()) || cb->count() == 0) continue;
      QComboBox probe;
      probe.setFont(cb->font());
      probe.setEditable(cb->isEditable());
      probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
      int longest = 0;
      for (int i = 0; i < cb->count(); ++i) {
        probe.addItem(cb->itemText(i));
        longest = std::max(longest, cb->fontMetrics().horizontalAdvance(cb->itemText(i)));
      }
      EXPECT_GE(cb->width(), probe.sizeHint().width()) << cb->currentText().toStdString();
      EXPECT_GT(cb->width(), longest) << cb->currentText().toStdString();
    }
    const QPixmap picture = q->grab();  // as shown: every box laid out in its final size
    ExpectNothingCut(*q);
    if (std::getenv("QEV_DIALOG_DEBUG")) {
      const platform::DialogLayout plan = platform::LayOutDialog(dlg->Template());
      std::printf("%s: %zu columns, estimated %d x %d\n", name.c_str(), plan.columns.size(), plan.width, plan.height);
      for (const auto& c : plan.columns) std::printf("  column %d\n", c.height);
      std::printf("  size %d x %d hint %d x %d\n", q->width(), q->height(), q->sizeHint().width(), q->sizeHint().height());
      for (QLineEdit* e : q->findChildren<QLineEdit*>())
        std::printf("%s edit %d hint %d min %d\n", name.c_str(), e->width(), e->sizeHint().width(),
                    e->minimumSizeHint().width());
    }
    if (dir) {
      QDir().mkpath(dir);
      picture.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
  }
}

// The listings are read in a box of the template's size: a row of a four-column table
// stays on one line (the box scrolls sideways) and a screenful of rows shows at once.
TEST(QtDialogs, ListingsShowWholeRowsInALargeBox) {
  App();
  TempHome home;
  ResetAllSettings();
  std::vector<std::pair<std::string, std::unique_ptr<platform::Dialog>>> dialogs;
  dialogs.emplace_back("DataList", std::make_unique<CDataListDialog>());
  dialogs.emplace_back("AnalyticalReport", std::make_unique<CListRep>());
  for (auto& [name, dlg] : dialogs) {
    SCOPED_TRACE(name);
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    q->layout()->activate();  // as showing it does
    auto* edit = q->findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QFontMetrics fm(edit->font());
    EXPECT_GE(edit->width(), fm.horizontalAdvance("-0.496, -2.230e-8, -1.761e-8, -4.697e-9, -4.697e-9"));
    EXPECT_GE(edit->height(), 20 * fm.lineSpacing());
  }
}

// Each axis title keeps its unit right under it, in the same column of the dialog.
TEST(QtDialogs, GraphOptionsKeepEachTitleAboveItsUnit) {
  App();
  TempHome home;
  ResetAllSettings();
  for (GraphOptionsKind k : {GraphOptionsKind::CC, GraphOptionsKind::CV, GraphOptionsKind::CV2, GraphOptionsKind::Tafel,
                             GraphOptionsKind::AC, GraphOptionsKind::GE, GraphOptionsKind::SECM}) {
    SCOPED_TRACE(static_cast<int>(k));
    CGraphOptionsDialog dlg(k, CGraphOptions{});
    auto q = platform::MakeQtDialog(dlg, nullptr);
    q->layout()->activate();
    struct Pair {
      int title, unit;
    };
    for (const Pair& p : {Pair{260, 498}, Pair{262, 499}}) {
      dlg.SetText(p.title, "title " + std::to_string(p.title));
      dlg.SetText(p.unit, "unit " + std::to_string(p.unit));
      QLineEdit *title = nullptr, *unit = nullptr;
      for (QLineEdit* e : q->findChildren<QLineEdit*>()) {
        if (e->text().toStdString() == "title " + std::to_string(p.title)) title = e;
        if (e->text().toStdString() == "unit " + std::to_string(p.unit)) unit = e;
      }
      ASSERT_NE(title, nullptr);
      ASSERT_NE(unit, nullptr);
      const QRect t(title->mapTo(q.get(), QPoint(0, 0)), title->size());
      const QRect u(unit->mapTo(q.get(), QPoint(0, 0)), unit->size());
      EXPECT_EQ(u.left(), t.left());
      EXPECT_GT(u.top(), t.bottom());
      EXPECT_LT(u.top() - t.bottom(), t.height());
    }
  }
}
