// Element impedances and the reduction of drawn networks, checked against a nodal analysis
// written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "circuit_fixture.h"
#include "circuitsim/impsim_internal.h"
#include "platform/headless/headless_host.h"

using namespace circuit_test;

namespace {

// A netlist: element type and value, and the nodes of its left and right terminals.
// Node 0 is the circuit's left terminal, node 1 its right terminal.
struct Part {
  int type;
  float value, value2;
  int left, right;
  float value3 = 0;
};

// Solves the node equations for the impedance between nodes 0 and 1 (node 1 grounded).
Complex NodalImpedance(const std::vector<Part>& parts, const std::vector<Complex>& z) {
  int nodes = 2;
  for (const Part& p : parts) nodes = std::max({nodes, p.left + 1, p.right + 1});
  // Unknowns: every node but node 1.
  auto index = [](int node) { return node == 0 ? 0 : node - 1; };
  const int n = nodes - 1;
  std::vector<std::vector<Complex>> a(static_cast<size_t>(n), std::vector<Complex>(static_cast<size_t>(n + 1)));
  for (size_t k = 0; k < parts.size(); ++k) {
    const Complex y = 1.0 / z[k];
    const int u = parts[k].left, v = parts[k].right;
    if (u != 1) a[index(u)][index(u)] += y;
    if (v != 1) a[index(v)][index(v)] += y;
    if (u != 1 && v != 1) a[index(u)][index(v)] -= y, a[index(v)][index(u)] -= y;
  }
  a[0][n] = 1.0;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    std::swap(a[p], a[c]);
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const Complex f = a[r][c] / a[c][c];
      for (int k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
    }
  }
  return a[0][n] / a[0][0];
}

// Draws the netlist in the engine: elements placed on a grid, every node's terminals linked
// in a chain (each to the first one it may be joined to).
void Draw(CImpSimEngine& e, const std::vector<Part>& parts) {
  for (size_t k = 0; k < parts.size(); ++k) {
    const int n = e.PlaceElement(parts[k].type, 1000 + 1500 * static_cast<int>(k % 5), 2000 + 1500 * static_cast<int>(k / 5));
    ASSERT_EQ(n, static_cast<int>(k) + 3);
    e.Element(n).value[0] = parts[k].value;
    e.Element(n).value[1] = parts[k].value2;
    e.Element(n).value[2] = parts[k].value3;
  }
  int nodes = 2;
  for (const Part& p : parts) nodes = std::max({nodes, p.left + 1, p.right + 1});
  for (int node = 0; node < nodes; ++node) {
    std::vector<int> refs;
    if (node == 0) refs.push_back(+1);
    if (node == 1) refs.push_back(-2);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (parts[k].left == node) refs.push_back(-static_cast<int>(k + 3));
      if (parts[k].right == node) refs.push_back(static_cast<int>(k + 3));
    }
    auto allowed = [](int a, int b) {
      return !((a == 1 && b > 0) || (b == 1 && a > 0) || (a == -2 && b < 0) || (b == -2 && a < 0));
    };
    std::vector<int> joined;
    std::vector<int> waiting(refs.begin(), refs.end());
    if (!waiting.empty()) joined.push_back(waiting.front()), waiting.erase(waiting.begin());
    for (int guard = 0; !waiting.empty() && guard < 100; ++guard)
      for (size_t i = 0; i < waiting.size(); ++i) {
        auto hub = std::find_if(joined.begin(), joined.end(), [&](int j) { return allowed(j, waiting[i]); });
        if (hub == joined.end()) continue;
        ASSERT_TRUE(e.Connect(*hub, waiting[i])) << e.m_lastMessage;
        joined.push_back(waiting[i]);
        waiting.erase(waiting.begin() + static_cast<long>(i));
        break;
      }
    ASSERT_TRUE(waiting.empty()) << "node " << node;
  }
}

struct Topology {
  const char* name;
  std::vector<Part> parts;
};

std::vector<Topology> Topologies() {
  using namespace circuit;
  return {
      {"one resistor", {{kResistor, 47, 0, 0, 1}}},
      {"R in series with R parallel C", {{kResistor, 10, 0, 0, 2}, {kResistor, 200, 0, 2, 1}, {kCapacitor, 1e-5f, 0, 2, 1}}},
      {"Randles with CPE and Warburg",
       {{kResistor, 100, 0, 0, 2}, {kConstantPhase, 2e-5f, 0.9f, 2, 1}, {kResistor, 1000, 0, 2, 3}, {kWarburg, 0.0047f, 0, 3, 1}}},
      {"Wheatstone bridge (a triangle)",
       {{kResistor, 100, 0, 0, 2}, {kCapacitor, 1e-6f, 0, 0, 3}, {kResistor, 330, 0, 2, 3}, {kInductor, 0.01f, 0, 2, 1},
        {kResistor, 47, 0, 3, 1}}},
      {"ladder of three sections",
       {{kResistor, 10, 0, 0, 2}, {kCapacitor, 1e-6f, 0, 2, 1}, {kResistor, 100, 0, 2, 3}, {kCapacitor, 1e-5f, 0, 3, 1},
        {kResistor, 1000, 0, 3, 4}, {kCapacitor, 1e-4f, 0, 4, 1}}},
      {"complete graph of four nodes",
       {{kResistor, 10, 0, 0, 2}, {kResistor, 20, 0, 0, 3}, {kCapacitor, 2e-6f, 0, 0, 1}, {kResistor, 50, 0, 2, 3},
        {kInductor, 0.002f, 0, 2, 1}, {kConstantPhase, 1e-4f, 0.7f, 3, 1}}},
      {"complete bipartite graph K3,3 (no series, parallel or triangle)",
       {{kResistor, 10, 0, 0, 1}, {kResistor, 22, 0, 0, 4}, {kResistor, 33, 0, 0, 5}, {kResistor, 47, 0, 2, 1},
        {kCapacitor, 1e-5f, 0, 2, 4}, {kResistor, 68, 0, 2, 5}, {kResistor, 82, 0, 3, 1}, {kResistor, 100, 0, 3, 4},
        {kInductor, 0.01f, 0, 3, 5}}},
      {"distributed elements",
       {{kColeCole, 500, 0.8f, 0, 2, 0.01f}, {kColeDavidson, 300, 0.6f, 2, 1, 0.1f}, {kOpenFiniteDiffusion, 0.01f, 2, 0, 3},
        {kFiniteDiffusion, 0.02f, 1, 3, 1}, {kGerischer, 0.005f, 5, 2, 1}}},
  };
}

}  // namespace

TEST(CircuitNetwork, ReducedImpedanceMatchesNodalAnalysis) {
  platform::ScopedHeadlessHost host;
  for (const Topology& t : Topologies()) {
    CImpSimEngine e;
    Draw(e, t.parts);
    if (::testing::Test::HasFatalFailure()) return;
    double worst = 0;
    for (int i = 0; i <= 90; ++i) {
      const double f = 1e-3 * std::pow(10.0, i / 15.0);  // 1 mHz to 1 MHz
      const double w = 2 * M_PI * f;
      std::vector<Complex> z;
      for (size_t k = 0; k < t.parts.size(); ++k) {
        e.ComputeElementImpedance(static_cast<int>(k) + 3, w, std::sqrt(w));
        z.push_back(e.ElementImpedance(static_cast<int>(k) + 3));
      }
      e.ReduceNetwork();
      const Complex want = NodalImpedance(t.parts, z), got = e.NetworkImpedance();
      worst = std::max(worst, std::abs(got - want) / std::abs(want));
    }
    EXPECT_LT(worst, 1e-9) << t.name;
  }
}

TEST(CircuitNetwork, ElementImpedancesFollowTheirModels) {
  platform::ScopedHeadlessHost host;
  using namespace circuit;
  const double w = 2 * M_PI * 37.0, s = std::sqrt(w);
  const Complex jw(0, w);
  struct Case {
    int type;
    float p1, p2, p3;
    Complex want;
  };
  const Case cases[] = {
      {kResistor, 470, 0, 0, 470},
      {kCapacitor, 2e-6f, 0, 0, 1.0 / (jw * 2e-6)},
      {kInductor, 0.05f, 0, 0, jw * 0.05},
      {kWarburg, 0.004f, 0, 0, Complex(1, -1) / (0.004 * std::sqrt(2.0) * s)},
      {kConstantPhase, 3e-5f, 0.8f, 0, 1.0 / (3e-5 * std::pow(jw, 0.8))},
      {kColeCole, 1000, 0.7f, 0.02f, 1000.0 / (1.0 + std::pow(jw * 0.02, 0.7))},
      {kColeDavidson, 1000, 0.7f, 0.02f, 1000.0 / std::pow(1.0 + jw * 0.02, 0.7)},
      {kOpenFiniteDiffusion, 0.003f, 0.4f, 0, std::tanh(0.4 * std::sqrt(jw)) / (0.003 * std::sqrt(jw))},
      {kFiniteDiffusion, 0.003f, 0.4f, 0, 1.0 / std::tanh(0.4 * std::sqrt(jw)) / (0.003 * std::sqrt(jw))},
      {kGerischer, 0.002f, 50, 0, 1.0 / (0.002 * std::sqrt(50.0 + jw))},
  };
  CImpSimEngine e;
  for (const Case& c : cases) {
    const int k = e.PlaceElement(c.type, 2000, 2000 + 600 * (c.type - 1));
    CircuitElement& el = e.Element(k);
    el.value[0] = c.p1, el.value[1] = c.p2, el.value[2] = c.p3;
    e.ComputeElementImpedance(k, w, s);
    // The parameters are floats: compare with the model of the values held.
    const Complex got = e.ElementImpedance(k);
    EXPECT_LT(std::abs(got - c.want) / std::abs(c.want), 1e-6) << "type " << c.type << " got " << got << " want " << c.want;
    EXPECT_FLOAT_EQ(el.zRe, static_cast<float>(got.real()));
  }
}

TEST(CircuitNetwork, ImpedanceSentinelsAndLimits) {
  platform::ScopedHeadlessHost host;
  using namespace circuit;
  CImpSimEngine e;
  auto z = [&](int type, float p1, float p2, float p3, double w) {
    const int k = e.PlaceElement(type, 2000, 2000);
    e.Element(k).value[0] = p1, e.Element(k).value[1] = p2, e.Element(k).value[2] = p3;
    e.ComputeElementImpedance(k, w, std::sqrt(w));
    const Complex r = e.ElementImpedance(k);
    e.DeleteElement(k);
    return r;
  };
  const double open = kOpen;  // 1e20 as a float
  EXPECT_EQ(z(kCapacitor, 1e-21f, 0, 0, 10), Complex(0, -open));
  EXPECT_EQ(z(kCapacitor, 1e-6f, 0, 0, 0), Complex(0, -open));
  EXPECT_EQ(z(kWarburg, 0, 0, 0, 10), Complex(open, -open));
  EXPECT_EQ(z(kConstantPhase, 0, 0.5f, 0, 10), Complex(open, -open));
  EXPECT_EQ(z(kColeCole, 250, 0.5f, 0, 10), Complex(250, 0));
  EXPECT_NEAR(z(kColeDavidson, 250, 0.5f, 0, 10).real(), 250, 1e-9);
  // A very thick diffusion layer: tanh and coth are 1 without overflow, the Warburg form.
  const double w = 1e4;
  const double y0 = 0.01f;
  const Complex warburg = Complex(1, -1) / (y0 * std::sqrt(w) * std::sqrt(2.0));
  EXPECT_LT(std::abs(z(kOpenFiniteDiffusion, 0.01f, 1000, 0, w) - warburg) / std::abs(warburg), 1e-9);
  EXPECT_LT(std::abs(z(kFiniteDiffusion, 0.01f, 1000, 0, w) - warburg) / std::abs(warburg), 1e-9);

  const int k = e.PlaceElement(kResistor, 2000, 2000);
  e.Element(k).value[1] = 7, e.Element(k).lower[1] = 3;
  e.SetTypeLimits(k);
  EXPECT_EQ(e.Element(k).paramCount, 1);
  EXPECT_FLOAT_EQ(e.Element(k).lower[0], 0.001f);
  EXPECT_FLOAT_EQ(e.Element(k).upper[0], 999999995904.0f);
  EXPECT_EQ(e.Element(k).value[1], 7);
  EXPECT_EQ(e.Element(k).lower[1], 3);
}

TEST(CircuitNetwork, OpenShortedAndDanglingParts) {
  platform::ScopedHeadlessHost host;
  using namespace circuit;
  auto at = [](CImpSimEngine& e, double w) {
    for (int k = 3; k <= e.LastElement(); ++k) e.ComputeElementImpedance(k, w, std::sqrt(w));
    e.ReduceNetwork();
    return e.NetworkImpedance();
  };
  {
    // The left terminal joined straight to the right one: no impedance, also with an element beside.
    CImpSimEngine e;
    const int r = e.PlaceElement(kResistor, 3000, 5000);
    e.Connect(1, -r);
    e.Connect(r, -2);
    // The terminals may not be linked directly; an element whose ends are linked to each
    // other joins them all the same.
    EXPECT_FALSE(e.Connect(1, -2));
    EXPECT_EQ(e.m_lastMessage, "Can not Allow!");
    const int s = e.PlaceElement(kResistor, 3000, 7000);
    e.Connect(-s, -r);
    e.Connect(s, r);
    e.Connect(-s, s);
    EXPECT_EQ(at(e, 100), Complex(0, 0));
    e.MarkShortedElements();
    EXPECT_TRUE(e.IsShorted(s));
    EXPECT_TRUE(e.IsShorted(r));
  }
  {
    // A terminal without connections: open at every frequency.
    CImpSimEngine e;
    const int r = e.PlaceElement(kResistor, 3000, 5000);
    e.Connect(1, -r);
    EXPECT_EQ(at(e, 1), Complex(1e37, 1e37));
    EXPECT_EQ(at(e, 1e5), Complex(1e37, 1e37));
  }
  {
    // An element hanging by one terminal changes nothing; one shorted by its own link neither.
    CImpSimEngine e;
    const int r = e.PlaceElement(kResistor, 3000, 5000);
    const int c = e.PlaceElement(kCapacitor, 5000, 7000);
    const int q = e.PlaceElement(kResistor, 5000, 3000);
    e.Connect(1, -r);
    e.Connect(r, -2);
    e.Connect(r, -c);
    e.Connect(-q, q);
    e.Connect(-q, r);
    e.Element(r).value[0] = 82;
    EXPECT_EQ(at(e, 10), Complex(82, 0));
    e.MarkShortedElements();
    EXPECT_TRUE(e.IsShorted(q));
    EXPECT_FALSE(e.IsShorted(c));
  }
  {
    // An inductor and a capacitor whose reactances cancel exactly: the parallel pair is open.
    CImpSimEngine e;
    const int l = e.PlaceElement(kInductor, 3000, 6000);
    const int c = e.PlaceElement(kCapacitor, 3000, 4000);
    e.Connect(1, -l);
    e.Connect(1, -c);
    e.Connect(l, -2);
    e.Connect(c, -2);
    e.Element(l).value[0] = 0.25f;
    e.Element(c).value[0] = 4.0f;  // w L = 1/(w C) at w = 1
    EXPECT_EQ(at(e, 1), Complex(kOpen, 0));
  }
}

// The spectrum and the fit's error are evaluated a block of frequencies at a time: they give what
// the reduction gives point by point, at any number of points (blocks partly filled), and the
// error is the one the fit's error function reads off that spectrum, to the bit.
TEST(CircuitNetwork, SpectrumAndFitErrorAgreeWithThePointByPointReduction) {
  platform::ScopedHeadlessHost host;
  for (const Topology& t : Topologies())
    for (int n : {2, 5, 32, 33, 91}) {
      CImpSimEngine e;
      Draw(e, t.parts);
      if (::testing::Test::HasFatalFailure()) return;
      Spectrum s;
      Noise noise(static_cast<std::uint32_t>(n));
      for (double f : LogFrequencies(1e6, 1e-3, n)) {
        const double w = 2 * M_PI * f;
        for (int k = 3; k <= e.LastElement(); ++k) e.ComputeElementImpedance(k, w, std::sqrt(w));
        e.ReduceNetwork();
        const Complex z = e.NetworkImpedance();
        s.f.push_back(static_cast<float>(f));
        s.re.push_back(static_cast<float>(z.real() * (1 + 0.05 * noise.Next())));
        s.im.push_back(static_cast<float>(z.imag() * (1 + 0.05 * noise.Next())));
      }
      // A longer spectrum before leaves its points behind the ones in use.
      const std::vector<float> ones(96, 1.0f);
      e.SetMeasuredSpectrum(ones.data(), ones.data(), ones.data(), 96);
      ASSERT_TRUE(e.PrepareFitData());
      e.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), n);
      ASSERT_TRUE(e.PrepareFitData());
      const float error = e.SpectrumAndError();
      std::vector<float> re(e.m_simRe, e.m_simRe + n), im(e.m_simIm, e.m_simIm + n);
      e.ComputeSpectrum();
      EXPECT_EQ(error, e.FitError()) << t.name << ", " << n << " points";
      for (int i = 0; i < n; ++i) {
        for (int k = 3; k <= e.LastElement(); ++k) e.ComputeElementImpedance(k, e.W()[i], e.SqrtW()[i]);
        e.ReduceNetwork();
        const Complex want = e.NetworkImpedance(), got(re[static_cast<size_t>(i)], im[static_cast<size_t>(i)]);
        ASSERT_LE(std::abs(got - want), 1e-6 * std::abs(want)) << t.name << ", point " << i << " of " << n;
      }
    }
  // An inductor and a capacitor that cancel at one frequency among others: that point alone is
  // open (the parallel rule), its neighbours keep the formula's values.
  CImpSimEngine e;
  const int l = e.PlaceElement(kInductor, 3000, 6000), c = e.PlaceElement(kCapacitor, 3000, 4000);
  e.Connect(1, -l);
  e.Connect(1, -c);
  e.Connect(l, -2);
  e.Connect(c, -2);
  e.Element(l).value[0] = 0.25f;
  e.Element(c).value[0] = 4.0f;  // w L = 1/(w C) at w = 1
  std::vector<float> w;
  for (int i = 0; i < 40; ++i) w.push_back(i == 7 ? 1.0f : 0.5f + 0.1f * static_cast<float>(i));
  e.SetWorkFrequencies(w.data(), 40);
  e.ComputeSpectrum();
  EXPECT_EQ(e.m_simRe[7], kOpen);
  EXPECT_EQ(e.m_simIm[7], 0.0f);
  for (int i : {6, 8, 39}) {
    const double wi = w[static_cast<size_t>(i)], x = wi * 0.25 - 1 / (wi * 4.0);
    const double want = -(wi * 0.25) * (1 / (wi * 4.0)) / x;  // jwL || 1/(jwC)
    EXPECT_EQ(e.m_simRe[i], 0.0f) << i;
    EXPECT_NEAR(e.m_simIm[i], want, 1e-6 * std::abs(want)) << i;
  }
  // The fit's evaluation of the same: the same spectrum and the error of it.
  const std::vector<float> ones(40, 1.0f);
  e.SetMeasuredSpectrum(ones.data(), ones.data(), ones.data(), 40);
  ASSERT_TRUE(e.PrepareFitData());
  e.SetWorkFrequencies(w.data(), 40);
  const std::vector<float> re(e.m_simRe, e.m_simRe + 40), im(e.m_simIm, e.m_simIm + 40);
  const float error = e.SpectrumAndError();
  EXPECT_EQ(std::vector<float>(e.m_simRe, e.m_simRe + 40), re);
  EXPECT_EQ(std::vector<float>(e.m_simIm, e.m_simIm + 40), im);
  EXPECT_EQ(error, e.FitError());
}

// The fit's exp, four values at a time: within one unit in the last place of the library's exp
// over the range of the constant phase element's powers, and the library's own result beyond it.
TEST(CircuitNetwork, ExpOfProductsFollowsTheLibrary) {
  std::vector<double> x;
  Noise noise(7);
  for (int i = 0; i < 4000; ++i) x.push_back(20 * noise.Next());
  for (double v : {0.0, -0.0, 1e-300, -1e-17, 700.0, 709.0, 710.0, -745.0, -750.0, HUGE_VAL, -HUGE_VAL, std::nan("")})
    x.push_back(v);
  std::vector<double> out(x.size());
  for (double a : {1.0, -1.0, 0.9, 0.5, 0.0}) {
    ExpOfProducts(a, x.data(), out.data(), static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
      const double want = std::exp(a * x[i]), got = out[i];
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << a << " " << x[i];
        continue;
      }
      const bool near = got == want || got == std::nextafter(want, HUGE_VAL) || got == std::nextafter(want, -HUGE_VAL);
      EXPECT_TRUE(near) << a << " " << x[i] << ": " << got << " against " << want;
    }
  }
}
