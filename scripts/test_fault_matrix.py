#!/usr/bin/env python3
"""The fault matrix's own reckoning, without a run: the clean table's levels, and which points came
whole before a stall, from a small trace of the simulator's side of the line."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_matrix as fm  # noqa: E402

# Two handshake bytes and their answers, a command of two bytes answered with one, then the
# sweep's start command (13) and three paced 2-byte readings (the program sends a byte of receipt
# after the second), the stop bytes, one more answer.
TRACE = r'''write(1, "\x2f\x64\x65\x76\x0a", 5) = 5
read(3, "\xa5", 1) = 1
write(3, "\xa5", 1) = 1
read(3, "\x4b", 1) = 1
write(3, "\x5a", 1) = 1
read(3, "\x08\x00", 2) = 2
write(3, "\x00", 1) = 1
read(3, "\x0d\x00\x01\x00\x00\x00", 6) = 6
write(3, "\x10", 1) = 1
write(3, "\x7f", 1) = 1
read(3, 0x7ffd0, 1) = -1 EAGAIN (Resource temporarily unavailable)
write(3, "\x11", 1) = 1
write(3, "\x7f", 1) = 1
read(3, "\x00", 1) = 1
write(3, "\x12", 1) = 1
write(3, "\x7f", 1) = 1
read(3, "\x1b\x1b\xa5", 3) = 3
write(3, "\xa5", 1) = 1
'''


def main():
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append(f"{what}: {got!r}, not {want!r}")

    expect("level 25%", fm.clean_level("25%"), (0.25 * fm.SENSITIVITY, fm.SENSITIVITY))
    expect("level overload", fm.clean_level("overload"), (0.0, fm.OVERLOAD_SENSITIVITY))
    expect("level 1e-7", fm.clean_level("1e-7"), (1e-7, fm.SENSITIVITY))
    expect("no level", fm.clean_level("loud"), None)
    with tempfile.NamedTemporaryFile("w", suffix=".trace", delete=False) as f:
        f.write(TRACE)
    try:
        line = fm.line_trace(f.name)
    finally:
        os.unlink(f.name)
    expect("bytes sent", line["sent"], 10)
    expect("data bursts", line["data"], [5, 7, 9])
    # A point a burst: byte 6 holds one point whole, the tail after the last reading all of them;
    # a technique not sent a point at a time is placed only after its last byte of data.
    for tech, at, want in [("cv", 4, 0), ("cv", 6, 1), ("cv", 7, 2), ("cv", 10, 2), ("ftacv", 8, None),
                           ("ftacv", 9, 2)]:
        expect(f"{tech} whole after {at} bytes", fm.whole_points(tech, line, 2, at), want)
    for f in failures:
        print("fault matrix:", f)
    if not failures:
        print("fault matrix: every case as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
