// The table from technique start code to data-stream generator. Each technique's
// acquisition work adds its generator here: a function that reads the start
// block, steps the cell with Instrument::cell(), sends each point in the widths
// the program's loop reads, paces itself with Instrument::Pace (which honours the
// stop, pause, resume and reverse bytes) and returns when done or stopped.
#include "sim.h"

namespace qevsim {

void RegisterBuiltinStreams() {
  // RegisterStream(13, &SweepStream);  -- one line per technique, added with its loop
}

}  // namespace qevsim
