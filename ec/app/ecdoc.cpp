#include "app/ecdoc.h"

#include "platform/ui.h"

CEcDoc::CEcDoc() { SetTitle("Untitled"); }
CEcDoc::~CEcDoc() = default;

void CEcDoc::RunMacroFile(const std::string& path) { (void)path; }
