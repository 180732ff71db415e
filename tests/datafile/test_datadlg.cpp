// File dialogs with the "Override" box and the channel assignment dialog, worked
// through the headless host.
#include <gtest/gtest.h>

#include <optional>

#include "datafile/overridedlg.h"
#include "platform/headless/headless_host.h"

namespace {

struct BackgroundCase {
  const char* name;
  std::int32_t overrideIn;
  std::optional<bool> boxLeft;  // state the user leaves; none: as shown
  bool answered;
  std::int32_t overrideOut;
};

// Each row crosses the box state on entry with what the user leaves and whether a file is picked.
// The flag may change only when the dialog is answered: in the fourth row the box is ticked from 0
// but the dialog is cancelled, so 0 must come back.
TEST(OverrideDialog, BackgroundFileChoiceCarriesTheOverrideBox) {
  const BackgroundCase cases[] = {
      {"checked, left alone", 1, std::nullopt, true, 1},
      {"checked, unchecked", 1, false, true, 0},
      {"unchecked, checked", 0, true, true, 1},
      {"cancel keeps the old choice", 0, true, false, 0},
      {"cancel keeps a checked box", 1, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host for each row keeps the queued answers and recorded dialogs of one row out of
    // the next.
    platform::ScopedHeadlessHost h;
    // An empty path list stands for a cancelled dialog.
    h->fileAnswers.push_back(c.answered ? std::vector<std::string>{"/data/bg/blank.bin"}
                                        : std::vector<std::string>{});
    // Queued only when the user touches the box; with nothing queued, the box keeps the state it
    // was shown with.
    if (c.boxLeft) h->fileCheckAnswers.push_back({*c.boxLeft});
    std::int32_t overrideData = c.overrideIn;
    std::string lastDir = "/data/runs";

    const std::string path = ChooseBackgroundFile(overrideData, lastDir);

    ASSERT_EQ(h->fileDialogs.size(), 1u);
    const auto& shown = h->fileDialogs.front();
    EXPECT_EQ(shown.title, "Background Subtraction");
    EXPECT_EQ(shown.initialDir, "/data/runs");
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(shown.filters[0].pattern, "*.bin");
    EXPECT_FALSE(shown.multiSelect);
    ASSERT_EQ(shown.checkBoxes.size(), 1u);
    EXPECT_EQ(shown.checkBoxes[0].first, "Override");
    EXPECT_EQ(shown.checkBoxes[0].second, c.overrideIn != 0);
    // The box answer is used up even when the dialog is cancelled, so the unchanged flag in those
    // rows comes from the cancel and not from an answer that was never applied.
    EXPECT_TRUE(h->fileCheckAnswers.empty());

    EXPECT_EQ(overrideData, c.overrideOut);
    EXPECT_EQ(path, c.answered ? "/data/bg/blank.bin" : "");
    // The remembered folder follows the chosen file, and a cancel leaves it alone.
    EXPECT_EQ(lastDir, c.answered ? "/data/bg" : "/data/runs");
  }
}

TEST(OverrideDialog, MultipleSelectionAndBoxAnswersGoOnlyToDialogsWithBoxes) {
  platform::ScopedHeadlessHost h;
  h->fileAnswers = {{"/d/plain.bin"}, {"/d/a.bin", "/d/b.bin"}};
  h->fileCheckAnswers = {{true}};

  // A file dialog without boxes leaves the box answer for the next one that has a box.
  platform::FileDialogSpec plain;
  ASSERT_TRUE(platform::host().OpenFileDialog(plain));
  EXPECT_TRUE(plain.checkBoxes.empty());
  // Still one entry: had the plain dialog taken it, the override check below would find 0.
  ASSERT_EQ(h->fileCheckAnswers.size(), 1u);

  CCmdlgck2 dlg;
  dlg.m_override = 0;
  ASSERT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(dlg.m_override, 1);
  EXPECT_EQ(dlg.GetPathNames(), (std::vector<std::string>{"/d/a.bin", "/d/b.bin"}));
  const auto& shown = h->fileDialogs.back();
  EXPECT_TRUE(shown.multiSelect);
  EXPECT_TRUE(shown.fileMustExist);
  EXPECT_FALSE(shown.checkBoxes[0].second);
}

TEST(ChannelDialog, ChannelStaysWithinTheEightButtons) {
  struct Case {
    std::int32_t in;
    int shownPos;  // radio position checked when the dialog opens
    int pick;      // radio position the user checks; -1 clears all; -2 cancels
    std::int32_t out;
  };
  // An out-of-range channel shows the first button, but the stored value changes only on OK: 8
  // cancelled stays 8, while 99 with all buttons cleared becomes 0, the position shown. Likewise 5
  // with all cleared stays 5.
  const Case cases[] = {
      {0, 0, 7, 7}, {7, 7, 0, 0}, {3, 3, -2, 3}, {-1, 0, 4, 4}, {8, 0, -2, 8}, {99, 0, -1, 0}, {5, 5, -1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.in << " pick " << c.pick);
    platform::ScopedHeadlessHost h;
    CChan dlg;
    EXPECT_EQ(dlg.m_channel, 0);
    EXPECT_EQ(dlg.Caption(), "Data File Channel Assignment");
    dlg.m_channel = c.in;
    // No button has position -9, so a script that never ran fails the comparison with shownPos.
    int shown = -9;
    // Queued before DoModal, which runs it; it captures locals by reference, so it must run within
    // this iteration.
    h->dialogScripts.push_back([&](platform::Dialog& d) {
      shown = d.CheckedRadio(CChan::kChannel1);
      EXPECT_EQ(d.RadioGroup(CChan::kChannel1).size(), 8u);
      // Channels count from 0 but labels from 1, so offset 7 reads "Channel 8".
      EXPECT_EQ(d.Control(CChan::kChannel1 + 7).text, "Channel 8");
      if (c.pick == -2) {
        d.Command(platform::kIdcCancel);
        return;
      }
      if (c.pick == -1)
        for (int k = 0; k < CChan::kChannels; ++k) d.SetCheck(CChan::kChannel1 + k, 0);
      else
        d.CheckRadio(CChan::kChannel1, c.pick);
      d.Command(platform::kIdcOk);
    });
    const int code = dlg.DoModal();
    EXPECT_EQ(code, c.pick == -2 ? platform::kIdCancel : platform::kIdOk);
    EXPECT_EQ(shown, c.shownPos);
    EXPECT_EQ(dlg.m_channel, c.out);
    EXPECT_EQ(h->dialogsOpened, std::vector<int>{CChan::kTemplateId});
  }
}

}  // namespace
