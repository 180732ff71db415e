// The Qt host offscreen, in a fresh program folder, installed as the platform's host for one test.
#pragma once
#include "platform/ui.h"
#include "platform/qt/qt_host.h"
#include "support/temp_home.h"

class QtTestHost {
 public:
  QtTestHost() : host_(argc_, argv_) { platform::SetHost(&host_); }
  ~QtTestHost() { platform::SetHost(nullptr); }
  QtTestHost(const QtTestHost&) = delete;
  QtTestHost& operator=(const QtTestHost&) = delete;

  platform::QtHost& host() { return host_; }
  const TempHome& home() const { return home_; }

 private:
  TempHome home_;
  int argc_ = 1;
  char name_[4] = "qev";
  char* argv_[2] = {name_, nullptr};
  platform::QtHost host_;
};
