// The program's connections between its subsystems (ec/app/wiring.cpp).
#pragma once

// Installs every hook through which a lower layer calls a higher one (platform::Hook; the
// optional ones that no work fills yet stay unset). The program calls it once before the
// application object starts; tests that run the document with its neighbours call it too, and
// may call it again to undo their own stand-ins.
void InstallRunnerHooks();
