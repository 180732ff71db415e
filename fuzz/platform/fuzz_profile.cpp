// Fuzz target of the profile reader (qev.ini): keys are looked up and written back in
// any text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/qev-fuzz-profile-" + std::to_string(getpid()) + ".ini";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  platform::Profile p(path);
  for (const char* section : {"Program", "Instrument", "Ports", "Startup", "Macro"}) {
    for (const std::string& key : p.Keys(section)) (void)p.GetString(section, key);
    (void)p.GetInt(section, "Model", 0);
  }
  p.WriteString("Instrument", std::string("Model"), std::string("2360"));
  (void)p.GetString("Instrument", "Model");
  return 0;
}
