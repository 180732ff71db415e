// The word table of the macro interpreter, shared by its parts.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "app/ecdoc.h"

// The operation code of "wlin1"; the other five input-line waits follow it in word order.
constexpr std::int32_t kWaitLineCode = 20;

// Adds the option, probe, filter, open-circuit and action words (ecdoc_macrowords.cpp).
void AddMacroOptionWords(std::map<std::string, CEcDoc::MacroWordHandler>& table);

// Every word of the interpreter but the five that read the raw argument (note, header,
// folder, save, tsave), lower case, with its handler.
const std::map<std::string, CEcDoc::MacroWordHandler>& MacroWordTable();
