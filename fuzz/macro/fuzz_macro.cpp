// Fuzz target of the macro file reader and the macro checker: a macro file (as *.mcr
// and as text) is read and every line checked; errors are answered, never run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "macro/macrocheck.h"
#include "macro/macrofile.h"
#include "platform/headless/headless_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::HeadlessHost host;
  static bool set = (platform::SetHost(&host), true);
  (void)set;
  host.boxes.clear();
  static const std::string path = "/tmp/qev-fuzz-macro-" + std::to_string(getpid());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (const char* ext : {"mcr", "txt"}) {
    std::string text, why;
    if (!macro::ReadMacroFile(path, ext, text, &why)) continue;
    CMacroChecker check;
    check.m_text = text;
    check.m_folder = "/tmp";
    check.m_baseDir = "/tmp";
    check.CheckMacro();
  }
  return 0;
}
