// The DataProc dialogs of the earlier eight-channel series, which no command opens: their
// templates, the channel and data-segment choice filled by technique, the SECM value change,
// the eight-channel math operation and the background file chooser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafile/overridedlg.h"
#include "dataproc/procdlgs.h"
#include "platform/headless/headless_host.h"

namespace {

using platform::Dialog;

// Nothing is opened here: template number and caption are read straight from constructed dialogs,
// so the test needs no headless host and no script.
TEST(ProcSeries, TemplatesAndCaptions) {
  struct Row {
    // The base pointer lets five classes share one table. It also makes Row move-only, which is
    // why the rows sit in a plain array and the loop takes them by const reference.
    std::unique_ptr<platform::TableDialog> dlg;
    int tmpl;
    const char* caption;
  };
  Row rows[] = {{std::make_unique<CBasecr35>(), 695, "Baseline Fitting & Subtraction"},
                {std::make_unique<CBaseln35>(), 693, "Baseline Correction"},
                {std::make_unique<CModify35>(), 697, "Data Point Modifying"},
                {std::make_unique<CModifySECM>(), 325, "SECM Data Point Modifying"},
                {std::make_unique<CMathop35>(), 724, "Math Operation"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    EXPECT_EQ(r.dlg->TemplateId(), r.tmpl);
    EXPECT_EQ(r.dlg->Caption(), r.caption);
  }
  EXPECT_FALSE(CModifySECM::Def().help);  // OK and Cancel only
}

// "Data Seg:" by technique, the count of CV segments held to 10; both lists then select the
// stored positions, and OK gives back what the user chose.
TEST(ProcSeries, DataSegmentsByTechnique) {
  struct Case {
    // The segment count matters only for technique 0, where 14 segments give 10 entries.
    // Techniques 8, 18 and 27 list several entries with a count of 1, and technique 4 lists none
    // with a count of 5.
    int technique, segments;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {0, 3, {"1", "2", "3"}},
      {0, 14, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {8, 1, {"Difference", "Forward", "Reverse"}},
      {18, 1, {"Forward", "Reverse"}},
      {27, 1, {"Segment 1:  Sweep", "Segment 2:  Step", "Segment 3:  Sweep", "Segment 4:  Step", "Segment 5:  Sweep",
               "Segment 6:  Step", "Segment 7:  Sweep", "Segment 8:  Step", "Segment 9:  Sweep", "Segment 10: Step",
               "Segment 11: Sweep", "Segment 12: Step"}},
      {4, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    std::vector<std::unique_ptr<platform::TableDialog>> dialogs;
    auto b = std::make_unique<CBasecr35>();
    // Both stored choices are zero-based list positions: channel 7 is the last of eight and data
    // segment 1 is the second entry. They are set through the concrete type, before the pointer is
    // moved into the vector of base pointers.
    b->m_technique = c.technique, b->m_segmentCount = c.segments, b->m_dataSeg = 1, b->m_channel = 7;
    dialogs.push_back(std::move(b));
    auto l = std::make_unique<CBaseln35>();
    l->m_technique = c.technique, l->m_segmentCount = c.segments, l->m_dataSeg = 1, l->m_channel = 7;
    dialogs.push_back(std::move(l));
    auto m = std::make_unique<CModify35>();
    m->m_technique = c.technique, m->m_segmentCount = c.segments, m->m_dataSeg = 1, m->m_channel = 7;
    dialogs.push_back(std::move(m));
    for (auto& d : dialogs) {
      // A new host for each dialog keeps its script and message text apart from those of the
      // dialog before.
      platform::ScopedHeadlessHost host;
      // A failed ASSERT inside the script leaves only the lambda, and the test goes on after
      // DoModal. Capturing c by reference is sound because the script runs within that call.
      host->dialogScripts.push_back([&c](Dialog& w) {
        ASSERT_EQ(w.ItemCount(SeriesDataChoice::kIdDataSeg), static_cast<int>(c.entries.size()));
        for (size_t k = 0; k < c.entries.size(); ++k)
          EXPECT_EQ(w.ItemText(SeriesDataChoice::kIdDataSeg, static_cast<int>(k)), c.entries[k]);
        EXPECT_EQ(w.ItemCount(SeriesDataChoice::kIdChannel), 8);
        EXPECT_EQ(w.GetSel(SeriesDataChoice::kIdChannel), 7);
        // Position 1 exists only with two or more entries. Technique 4 has an empty list, so the
        // stored 1 selects nothing and reads back as -1.
        EXPECT_EQ(w.GetSel(SeriesDataChoice::kIdDataSeg), c.entries.size() > 1 ? 1 : -1);
        // Only the channel is moved, from 7 to 2, so the check after OK can tell a value read back
        // from the list from the one stored before.
        w.SetSel(SeriesDataChoice::kIdChannel, 2);
        w.Command(platform::kIdcOk);
      });
      ASSERT_EQ(d->DoModal(), platform::kIdOk) << host->LastBoxText();
      // The channel and segment fields are reached through SeriesDataChoice, which TableDialog
      // does not expose. The reference form of the cast throws if a dialog lacks that part.
      const auto& choice = dynamic_cast<const SeriesDataChoice&>(*d);
      EXPECT_EQ(choice.m_channel, 2);
      EXPECT_EQ(choice.m_dataSeg, c.entries.size() > 1 ? 1 : -1);
    }
  }
  // Made without a caller: no choice, CV with one segment.
  CModify35 fresh;
  EXPECT_EQ(fresh.m_channel, -1);
  EXPECT_EQ(fresh.m_dataSeg, -1);
  EXPECT_EQ(fresh.m_technique, 0);
  EXPECT_EQ(fresh.m_segmentCount, 1);
}

TEST(ProcSeries, SecmValueChange) {
  platform::ScopedHeadlessHost host;
  CModifySECM d;
  // The original value must be set before DoModal, since the script already finds it as text in a
  // disabled field.
  d.m_original = 2.5e-9f;
  host->dialogScripts.push_back([](Dialog& w) {
    EXPECT_EQ(w.GetText(CModifySECM::kIdOriginal), "2.5e-009");
    EXPECT_FALSE(w.IsEnabled(CModifySECM::kIdOriginal));
    w.SetText(CModifySECM::kIdChangeTo, "3e-9");
    w.Command(platform::kIdcOk);
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_FLOAT_EQ(d.m_changeTo, 3e-9f);
}

TEST(ProcSeries, EightChannelMathOperation) {
  platform::ScopedHeadlessHost host;
  CMathop35 d;
  host->dialogScripts.push_back([](Dialog& w) {
    EXPECT_EQ(w.Control(1111).text, "All Y Data");
    EXPECT_EQ(w.Control(1215).text, "Y&3 Data Array");
    EXPECT_EQ(w.CheckedRadio(210), 1);  // "&Y1 Data Array", the kept y array
    // The radio calls take the group's first id and a zero-based position, and OK stores that
    // position unchanged in m_array.
    w.CheckRadio(210, 9);
    w.SetText(CMathOp::kIdMul, "2");
    w.Command(platform::kIdcOk);
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_EQ(d.m_array, 9);
  EXPECT_FLOAT_EQ(d.m_mul, 2.0f);
}

TEST(ProcSeries, BackgroundFileChooser) {
  platform::ScopedHeadlessHost host;
  CBkgndSub d;
  EXPECT_EQ(d.m_override, 0);
  host->fileAnswers.push_back({"/data/blank.bin"});
  host->fileCheckAnswers.push_back({true});
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_EQ(d.GetPathName(), "/data/blank.bin");
  EXPECT_EQ(d.m_override, 1);
  ASSERT_EQ(host->fileDialogs.size(), 1u);
  // This refers to an element of the host's own list, so it is read before the next DoModal, which
  // may add an entry and move the elements.
  const platform::FileDialogSpec& spec = host->fileDialogs[0];
  EXPECT_TRUE(spec.fileMustExist);
  ASSERT_EQ(spec.filters.size(), 1u);
  EXPECT_EQ(spec.filters[0].pattern, "*.bin");
  EXPECT_EQ(spec.filters[0].description, "Data Files (*.bin) ");
  ASSERT_EQ(spec.checkBoxes.size(), 1u);
  // The record holds the box as it was opened, from m_override 0, and not the true answered later.
  EXPECT_FALSE(spec.checkBoxes[0].second);  // shown clear
  // An empty answer stands for cancelling. The override stays 1 from the accepted run, so a
  // cancelled chooser does not reset it.
  host->fileAnswers.push_back({});
  EXPECT_EQ(d.DoModal(), platform::kIdCancel);
  EXPECT_EQ(d.m_override, 1);
}

}  // namespace
