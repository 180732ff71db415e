// Chronopotentiometry against the simulated instrument.
#include "acq_fixture.h"
