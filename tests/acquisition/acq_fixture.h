// The fixture of the acquisition tests: a simulated instrument on a
// pseudo-terminal, a temporary program folder, the loops registered.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "acquisition/acquisition.h"
#include "base/frameflags.h"
#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/run_plot_layout.h"
#include "platform/draw.h"
#include "platform/paths.h"
#include "sim_fixture.h"

class AcqTest : public RunnerSimTest {
 protected:
  // The words of the last packet of a code (block word i + 1 at i); empty when none came.
  // Packets before from are not looked at.
  std::vector<std::uint16_t> LastBlock(int code, std::size_t from = 0) const {
    auto p = sim_->Packets();
    for (std::size_t k = p.size(); k-- > from;)
      if (p[k].code == code) return p[k].words;
    return {};
  }
  // Whether a packet of the code came (from the packet from on).
  bool Sent(int code, std::size_t from = 0) const {
    auto p = sim_->Packets();
    for (std::size_t k = from; k < p.size(); ++k)
      if (p[k].code == code) return true;
    return false;
  }
  std::size_t PacketCount() const { return sim_->Packets().size(); }
  // The 4-byte values appended to the retrieve file after its header.
  std::vector<float> Retrieved() {
    const std::vector<std::uint8_t> bytes = RetrieveBytes();
    std::vector<float> v;
    for (std::size_t at = retrieve::kHeaderBytes; at + 4 <= bytes.size(); at += 4) {
      float f;
      std::memcpy(&f, &bytes[at], 4);
      v.push_back(f);
    }
    return v;
  }
  // Presses Stop once the instrument has taken a start command sent from now on: the run's set-up
  // and its start block without its data (a Stop asked for before the start starts nothing). An
  // instrument held from the start (Options::hold) sends no reading meanwhile.
  void StopOnceStarted() {
    const std::size_t from = sim_->Packets().size();
    host_->onPump = [this, from] {
      const auto p = sim_->Packets();
      for (std::size_t k = from; k < p.size(); ++k)
        if (wire::ShapeOf(p[k].code).after == wire::After::Start) control_.stopRequested = 1;
    };
  }
  // An instrument whose clock stands still: it takes commands, and no reading comes.
  static qevsim::Options Held(double speed = 50.0) {
    qevsim::Options o{speed};
    o.hold = [] { return true; };
    return o;
  }
  // Stop bytes the instrument saw from the given control byte on.
  int StopBytesSince(std::size_t from) const {
    const auto b = sim_->ControlBytes();
    return static_cast<int>(std::count(b.begin() + static_cast<long>(std::min(from, b.size())), b.end(), wire::kStopByte));
  }
  // The instrument at the speed, without noise (a clean run to compare a faulted one with).
  void StartQuiet(double speed = 100) {
    qevsim::Options o{speed};
    o.noise = 0;
    Start(o);
  }
  // The instrument afresh at the speed, without noise, losing bytes at the rate drawn from the
  // seed (its losses strike by the count of bytes sent, never by the clock).
  void RestartLosingBytes(double speed, double drop, unsigned seed) {
    Restart();
    qevsim::Options o{speed};
    o.noise = 0, o.drop = drop, o.seed = seed;
    Start(o);
  }
  void SetUp() override {
    RunnerSimTest::SetUp();
    RegisterAcquisitionLoops();
  }
  static void Common(CRun& r, int technique) {
    r.m_technique = technique;
    r.m_sensIndex = 4, r.m_sensitivity = 1e-5f;  // index i is 10^-(i+1) A/V
    r.m_quietTime = 0.0f;
    r.m_checkConnBeforeRun = 0;
    r.m_calibBeforeRun = 0;
  }
};

// Pane rectangles in test messages.
inline void PrintTo(const LivePaneRect& p, std::ostream* os) {
  *os << "(" << p.x0 << ", " << p.y0 << ", " << p.width << " x " << p.height << ")";
}

// Notes the viewport in force for every pixel of the curve colour drawn (with
// countLines, for every line drawn with the curve's pen too).
class PaneRecorder : public platform::RecordingContext {
 public:
  PaneRecorder() : RecordingContext({640, 480}) {}
  void SetPixel(int x, int y, platform::Color c) override {
    RecordingContext::SetPixel(x, y, c);
    if (c == curve) Note();
  }
  void LineTo(int x, int y) override {
    RecordingContext::LineTo(x, y);
    if (countLines && CurrentPen().color == curve) Note();
  }
  void Note() {
    const platform::Mapping& m = GetMapping();
    const LivePaneRect pane{m.viewportOrg.x, m.viewportOrg.y, m.viewportExt.cx, -m.viewportExt.cy};
    auto at = std::find(panes.begin(), panes.end(), pane);
    if (at == panes.end()) panes.push_back(pane), counts.push_back(1);
    else ++counts[at - panes.begin()];
  }
  int CountIn(const LivePaneRect& pane) const {
    auto at = std::find(panes.begin(), panes.end(), pane);
    return at == panes.end() ? 0 : counts[at - panes.begin()];
  }
  platform::Color curve = RunPlotState().m_curveColor[0];
  bool countLines = false;
  std::vector<LivePaneRect> panes;
  std::vector<int> counts;
};
