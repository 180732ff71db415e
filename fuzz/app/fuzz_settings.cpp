// Fuzz target of the settings file reader (qev.cfg): any bytes give the file's values or
// the defaults, never a partial read or a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/settings.h"
#include "base/simsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/qev-fuzz-settings-" + std::to_string(getpid()) + ".cfg";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  SimSettings sim;
  std::string mechanism;
  float simValue = 0, qcm = 0;
  CfgDocPart part{&sim, &mechanism, &simValue, &qcm};
  ReadSettingsFile(path, part);
  SettingsFileBytes(part);  // what was read can be written again
  return 0;
}
