// A test's stand-in for some of the document's services (app/docservices.h): each member a test
// sets answers in place of the service; the others go to the services that were in use when the
// stand-in was made, which are back in use once it is gone.
#pragma once
#include <functional>
#include <string>

#include "app/docservices.h"

class StubServices final : public DocServices {
 public:
  // The functions are declared before m_next, so they are already constructed and empty when
  // Install makes this object reachable.
  StubServices() : m_next(DocServices::Install(this)) {}
  ~StubServices() override { DocServices::Install(m_next); }
  // A copy's destructor would reinstall m_next while the first object is still meant to answer.
  StubServices(const StubServices&) = delete;
  StubServices& operator=(const StubServices&) = delete;

  std::function<int(RunnerSettings&, RunnerResults&, platform::DrawContext*)> runRunner;
  std::function<float(const RunnerSettings&)> readOcp;
  std::function<std::int32_t(std::int32_t)> queryAccessory;
  std::function<void(CEcDoc&)> sendStopByte;
  std::function<int(CEcDoc&, std::int32_t, std::int32_t&)> switchMultiplexer;
  std::function<bool(CEcDoc&)> repeatDialog, multiplexDialog;
  std::function<int(CEcDoc&, int, const std::string&, int, int, float)> runPrompt;
  std::function<bool(CEcDoc&, const std::string&)> saveDataTo;
  std::function<bool(const std::string&, ReportData&)> readReportData;
  std::function<void(CEcDoc&)> runMacro;

  // The test's function is not given the RunControl; only the forwarded call receives it.
  int RunRunner(RunControl& control, RunnerSettings& s, RunnerResults& out, platform::DrawContext* dc) override {
    return runRunner ? runRunner(s, out, dc) : m_next->RunRunner(control, s, out, dc);
  }
  float ReadOcp(RunControl& control, const RunnerSettings& s) override {
    return readOcp ? readOcp(s) : m_next->ReadOcp(control, s);
  }
  std::int32_t QueryAccessory(std::int32_t model) override {
    return queryAccessory ? queryAccessory(model) : m_next->QueryAccessory(model);
  }
  void SendStopByte(CEcDoc& doc) override { sendStopByte ? sendStopByte(doc) : m_next->SendStopByte(doc); }
  // reply goes by reference, so what the test's function writes there reaches the caller.
  int SwitchMultiplexer(CEcDoc& doc, std::int32_t word, std::int32_t& reply) override {
    return switchMultiplexer ? switchMultiplexer(doc, word, reply) : m_next->SwitchMultiplexer(doc, word, reply);
  }
  bool RepeatDialog(CEcDoc& doc) override { return repeatDialog ? repeatDialog(doc) : m_next->RepeatDialog(doc); }
  bool MultiplexDialog(CEcDoc& doc) override {
    return multiplexDialog ? multiplexDialog(doc) : m_next->MultiplexDialog(doc);
  }
  int RunPrompt(CEcDoc& doc, int kind, const std::string& base, int next, int total, float interval) override {
    return runPrompt ? runPrompt(doc, kind, base, next, total, interval)
                     : m_next->RunPrompt(doc, kind, base, next, total, interval);
  }
  bool SaveDataTo(CEcDoc& doc, const std::string& path) override {
    return saveDataTo ? saveDataTo(doc, path) : m_next->SaveDataTo(doc, path);
  }
  bool ReadReportData(const std::string& path, ReportData& out) override {
    return readReportData ? readReportData(path, out) : m_next->ReadReportData(path, out);
  }
  void RunMacro(CEcDoc& doc) override { runMacro ? runMacro(doc) : m_next->RunMacro(doc); }

 private:
  DocServices* m_next;
};
