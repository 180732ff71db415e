// The program's connections between its subsystems (ec/app/wiring.cpp).
#pragma once

// Installs every hook through which a lower layer calls a higher one. The program calls it once
// before the application object starts; tests that run the whole program call it too.
void InstallRunnerHooks();
