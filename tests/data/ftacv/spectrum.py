#!/usr/bin/env python3
"""Writes spectrum.txt: a sampled FT A.C. voltammetry current and the spectrum its Spectrum plot
kind must show, the magnitudes of numpy's rfft of the baseline-corrected signal divided by the
transform length.

The current: 256 samples, 16 per sine period, on a rising baseline (a straight line, which the
baseline correction removes), with a D.C. wave in the middle of the sweep and the A.C. response
at the fundamental and its second and third harmonics. The samples are stored as single-precision
values (9 significant digits give them back exactly); the correction and the transform are made
from those values in double precision.

Baseline correction: a = mean of the first P samples, b = mean of the last P of the M samples,
y[i] - a - i (b - a) / M.

Needs numpy (Debian: python3-numpy). Run from this folder: python3 spectrum.py
"""
import numpy as np

P = 16   # points per sine
M = 256  # total data points (also the number of samples)

i = np.arange(M, dtype=np.float64)
current = (1.0e-6 + 4.0e-9 * i                            # baseline: a straight line
           + 3.0e-7 * np.exp(-((i - 128.0) / 40.0) ** 2)  # D.C. wave
           + 5.0e-7 * np.sin(2 * np.pi * i / P)           # fundamental
           + 1.0e-7 * np.sin(2 * np.pi * 2 * i / P + 0.4)  # second harmonic
           + 3.0e-8 * np.sin(2 * np.pi * 3 * i / P + 0.9))  # third harmonic
y = current.astype(np.float32).astype(np.float64)

a = y[:P].mean()
b = y[M - P:].mean()
corrected = y - a - i * (b - a) / M
magnitude = np.abs(np.fft.rfft(corrected)) / M

with open("spectrum.txt", "w") as out:
    out.write("# FT A.C. voltammetry, plot kind Spectrum: a sampled current and its spectrum.\n")
    out.write("# Made by spectrum.py (numpy rfft of the baseline-corrected current, / length).\n")
    out.write("points_per_sine %d\n" % P)
    out.write("total_points %d\n" % M)
    out.write("current %d\n" % M)
    for v in y:
        out.write("%.9g\n" % v)
    out.write("magnitude %d\n" % len(magnitude))
    for v in magnitude:
        out.write("%.9g\n" % v)
