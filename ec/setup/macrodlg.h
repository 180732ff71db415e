// Control > Macro Command's dialog "Macro Command" (template 164): the macro
// text, and "Run &Macro", which closes the dialog like OK with the run flag set.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dialog.h"

class CMacro : public platform::Dialog {
 public:
  static constexpr int kTextId = 1000;
  static constexpr int kRunId = 1001;
  CMacro();
  void DoDataExchange(platform::DataExchange& dx) override;

  std::string m_text;
  std::int32_t m_model = 0;
  std::string m_directory;
  std::int32_t m_run = 0;  // set by "Run &Macro"; cleared again when the exchange refuses
};
