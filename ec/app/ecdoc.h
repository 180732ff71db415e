// The document: one data set with its parameters, results and plot state.
#pragma once
#include <string>

#include "platform/app.h"

class CEcDoc : public platform::Document {
 public:
  CEcDoc();
  ~CEcDoc() override;
  // Runs a macro file named on the command line.
  void RunMacroFile(const std::string& path);
  int32_t m_runRequested = 0;
  int32_t m_technique = 0;
};
