#include "app/resources.h"

#include <map>

using platform::MenuDef;
using platform::MenuItem;
using platform::ToolbarDef;

namespace {

MenuItem Sep() { return MenuItem{}; }
MenuItem Cmd(const char* caption, int id) { return MenuItem{caption, id, {}}; }
MenuItem Pop(const char* caption, std::vector<MenuItem> items) { return MenuItem{caption, 0, std::move(items)}; }

MenuItem HelpMenu() {
  return Pop("&Help", {Cmd("&Help Topics", 57667), Cmd("&Old Help", 32999), Sep(), Cmd("&About QEV...", 57664)});
}

MenuDef BuildFrameMenu() {
  MenuDef m;
  m.resourceId = 128;
  m.items = {
      Pop("&File", {Cmd("&New\tCtrl+N", 57600), Cmd("&Open...\tCtrl+O", 57601), Sep(),
                    Cmd("&Import Text File...", 32971), Cmd("&Update Instrument Program...", 32970), Sep(),
                    Cmd("P&rint Setup...", 57606), Sep(), Cmd("E&xit", 57665)}),
      Pop("&View", {Cmd("&Toolbar", 59392), Cmd("&Status Bar", 59393), Cmd("&Customize...", 33000)}),
      HelpMenu(),
  };
  return m;
}

MenuDef BuildDocumentMenu() {
  MenuDef m;
  m.resourceId = 738;
  m.items = {
      Pop("&File", {Cmd("&New\tCtrl+N", 57600), Cmd("&Open...\tCtrl+O", 57601), Cmd("&Close", 57602),
                    Cmd("Save &As...\tCtrl+S", 57604), Cmd("&Retrieve", 32968), Sep(),
                    Cmd("&Delete...", 32847), Cmd("Con&vert to Text...", 32842),
                    Cmd("&Import Text File...", 32971), Cmd("&List Data File...", 32841),
                    Cmd("&Text File Format...", 32843), Sep(), Cmd("&Print...\tCtrl+P", 57607),
                    Cmd("Print Pre&view", 57609), Cmd("Print &Multiple Files...", 32848),
                    Cmd("P&rint Setup...", 57606), Sep(), Cmd("&Update Instrument Program...", 32970), Sep(),
                    Cmd("E&xit", 57665)}),
      Pop("&Setup", {Cmd("&Technique...", 32789), Cmd("&Parameters...", 32790), Sep(), Cmd("&System...", 32791),
                     Cmd("&Hardware Test", 32792)}),
      Pop("&Control", {Cmd("&Run Experiment\tF5", 32793), Cmd("&Pause / Resume", 32794), Cmd("&Stop Run", 32795),
                       Cmd("Re&verse Scan", 32796), Cmd("&Zero Current", 32981), Cmd("Zero &Time", 32984), Sep(),
                       Cmd("Run St&atus...", 32798), Cmd("Repetitive R&uns...", 32797),
                       Cmd("&Multiplexer...", 32972), Cmd("&Macro Command...", 32799), Sep(),
                       Cmd("&Open Circuit Potential", 32800), Cmd("Pre&conditioning...", 32804),
                       Cmd("Rotating &Disk Electrode...", 32805), Cmd("Stripping Mo&de...", 32806),
                       Cmd("Step &Functions...", 32844), Sep(), Cmd("i&R Compensation...", 32801),
                       Cmd("Ce&ll...", 32803),
                       Cmd("Fi&lter Setting...", 32846), Cmd("SECM Pro&be...", 32929), Cmd("Ot&her...", 32987)}),
      Pop("&Graphics", {Cmd("Present &Data Plot", 32807), Cmd("&Overlay Plots...", 32808),
                        Cmd("&Add Data to Overlay...", 32812), Cmd("&Parallel Plots...", 32809),
                        Cmd("Add Data to Para&llel...", 32810), Sep(), Cmd("&Zoom In", 32813), Sep(),
                        Cmd("&Manual Results", 32814), Cmd("Pea&k Definition...", 32815), Sep(),
                        Cmd("&X-Y Plot...", 32816), Cmd("Peak Pa&rameter Plot", 32817),
                        Cmd("S&emilog Plot", 32818), Cmd("&Special Plots...", 32930), Sep(),
                        Cmd("&Graph Options...", 32819), Cmd("&Color and Legend", 32820), Cmd("&Font...", 32821),
                        Sep(), Cmd("Copy to Clip&board", 32822)}),
      Pop("&DataProc", {Cmd("&Smooth...", 32823), Cmd("&Derivatives...", 32824), Cmd("&Integration...", 32825),
                        Cmd("Semiinteg and Semi&deriv...", 32826), Cmd("Inter&polation...", 32827),
                        Cmd("&Linear Baseline Correction...", 32828),
                        Cmd("Baseline &Fitting && Subtraction...", 32974), Cmd("Data Point &Removing...", 32829),
                        Cmd("Data Point &Modifying...", 32830), Cmd("&Background Subtraction...", 32831),
                        Cmd("Signal &Averaging...", 32832), Cmd("Mat&hematical Operation...", 32833),
                        Cmd("&Fourier Spectrum...", 32834)}),
      Pop("&Analysis", {Cmd("&Calibration Curve...", 32931), Cmd("&Standard Addition...", 32932),
                        Cmd("&Data File Report...", 32933), Cmd("&Time Dependence...", 32934),
                        Cmd("Special &Analysis...", 32935)}),
      Pop("S&im", {Cmd("&Mechanism...", 32835), Cmd("CV &Simulate", 32836), Cmd("CV &Fitting", 32998)}),
      Pop("&View", {Cmd("Data &Information...", 32837), Cmd("Data &Listing...", 32838),
                    Cmd("&Equations...", 32839), Cmd("&Clock...", 32840), Sep(), Cmd("&Toolbar", 59392),
                    Cmd("&Status Bar", 59393), Cmd("&Customize...", 33000)}),
      Pop("&Window", {Cmd("&New Window", 57648), Cmd("&Windows...", 216)}),
      HelpMenu(),
  };
  return m;
}

// Prompts ("status text\ntooltip") of the commands whose toolbar buttons show text.
const std::map<int, std::string>& Prompts() {
  static const std::map<int, std::string> p = {
      {32792, "Test the instrument hardware\nHardware Test"},
      {32798, "Set the run status options\nRun Status"},
      {32799, "Edit, check and run macro commands\nMacro"},
      {32800, "Read the open circuit potential\nOCP"},
      {32804, "Set the preconditioning steps\nPrecondition"},
      {32831, "Subtract a background data file\nBackground"},
      {32832, "Average signals of several data files\nAverage"},
      {32835, "Enter the reaction mechanism\nMechanism"},
      {32836, "Simulate a cyclic voltammogram\nSimulate"},
      {32837, "Show the information of the data\nInfo"},
      {32843, "Choose what text files hold\nText Format"},
      {32844, "Set the step functions\nStep"},
      {32987, "Other instrument controls\nOther"},
      {32998, "Fit the mechanism to the present voltammogram\nCV Fitting"},
      {33000, "Customize the toolbars\nCustomize"},
  };
  return p;
}

void CollectCaptions(const std::vector<MenuItem>& items, std::map<int, std::string>& out) {
  for (const auto& it : items) {
    if (it.IsPopup()) {
      CollectCaptions(it.popup, out);
    } else if (it.id) {
      std::string s = it.caption.substr(0, it.caption.find('\t'));
      std::string clean;  // "&" marks the access key; "&&" stands for "&" itself
      for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') clean.push_back(s[i]);
        else if (i + 1 < s.size() && s[i + 1] == '&') clean.push_back('&'), ++i;
      }
      out.emplace(it.id, clean);
    }
  }
}

}  // namespace

const MenuDef& FrameMenu() {
  static const MenuDef m = BuildFrameMenu();
  return m;
}

const MenuDef& DocumentMenu() {
  static const MenuDef m = BuildDocumentMenu();
  return m;
}

ToolbarDef MainToolbarDef() {
  ToolbarDef t;
  t.resourceId = 358;
  t.controlId = 59392;
  t.title = kStrMainToolbar;
  t.buttons = {57600, 57601, 57604, 57607, 0,     32791, 32789, 32790, 0,     32793, 32794, 32795, 32796,
               32981, 32799, 32801, 32846, 32803, 0,     32807, 32813, 32814, 32815, 32819, 32820, 32821,
               32822, 0,     32823, 32824, 32826, 32974, 0,     32838, 0,     57669, 57664, 0,     33000};
  return t;
}

ToolbarDef SimToolbarDef() {
  ToolbarDef t;
  t.resourceId = 412;
  t.controlId = 412;
  t.title = kStrSimToolbar;
  t.buttons = {32942, 32943, 0,     32944, 0,     32945, 0,     32946, 32947, 0,     32948, 32949,
               32950, 32951, 32952, 32993, 32994, 33041, 33040, 33042, 0,     32953, 32954, 0,
               32955, 0,     32956, 0,     32957, 32958, 0,     32959, 32992, 0,     57669};
  t.visible = false;
  // Buttons show short texts; the tooltips are the commands' own ("Resistance\nResistance").
  static const std::pair<int, const char*> kButtons[] = {
      {32942, "Undo"}, {32943, "Redo"}, {32944, "Rank"}, {32945, "Move"}, {32946, "Clear"}, {32947, "Cut"},
      {32948, "R"}, {32949, "C"}, {32950, "L"}, {32951, "W"}, {32952, "Q"}, {32993, "CC"}, {32994, "CD"},
      {33041, "FD"}, {33040, "OFD"}, {33042, "GI"}, {32953, "Read"}, {32954, "Save"}, {32955, "Param"},
      {32956, "Simulate"}, {32957, "Fitting"}, {32958, "Stop"}, {32959, "Exit"}, {32992, "Bars"}, {57669, "?"}};
  static const std::pair<int, const char*> kTips[] = {
      {32942, "Undo"}, {32943, "Redo"}, {32944, "Rank"}, {32945, "Move"}, {32946, "Clear"}, {32947, "Cut"},
      {32948, "Resistance"}, {32949, "Capacitance"}, {32950, "Inductance"}, {32951, "Warburg Impedance"},
      {32952, "Constant Phase Element"}, {32993, "Cole-Cole"}, {32994, "Cole-Davidson"},
      {33041, "Finite Length Diffusion"}, {33040, "Open Finite Length Diffusion"}, {33042, "Gerischer Impedance"},
      {32953, "Read .imp File"}, {32954, "Save .imp File"}, {32955, "Param"}, {32956, "Simulate"},
      {32957, "Fitting"}, {32958, "Fitting Stop"}, {32959, "Exit"}, {32992, "Switch Toolbars"}, {57669, "Help"}};
  for (const auto& [id, text] : kButtons) t.texts[id] = text;
  for (const auto& [id, tip] : kTips) t.tips[id] = tip;
  // Rank drops down menu 415 (the modes), Move menu 414 (the directions).
  t.dropMenus[32944] = {{"Mode1", 32964}, {"Mode2", 32965}, {"Mode3", 32966}, {"Mode4", 32967}};
  t.dropMenus[32945] = {{"Right", 32960}, {"Left", 32961}, {"Up", 32962}, {"Down", 32963}};
  return t;
}

std::string CommandPrompt(int id) {
  auto& p = Prompts();
  auto it = p.find(id);
  return it == p.end() ? std::string() : it->second;
}

std::string CommandCaption(int id) {
  static const std::map<int, std::string> captions = [] {
    std::map<int, std::string> c;
    CollectCaptions(DocumentMenu().items, c);
    CollectCaptions(FrameMenu().items, c);
    return c;
  }();
  auto it = captions.find(id);
  return it == captions.end() ? std::string() : it->second;
}
