#!/usr/bin/env python3
"""Writes the ParametricFuzzer seeds into tests/fuzz/seeds/parametric/.

An input is what the harness reads, little-endian: int8 amplitude count, int8 frequency count,
int8 transient count, uint8 flags (1, 2, 4: pass null for the amplitude, frequency, transient
array; 8: loop), double frequency minimum, double frequency maximum, then each array as
max(count, 0) + 1 doubles (the harness reads one more than the count). Counts are in doubles:
(time, value) pairs for amplitudes and frequencies, (time, gain, unused) triples for transients.

Run it again after changing the cases: python3 tests/fuzz/seeds/make_parametric_seeds.py
"""
import math
import os
import struct

NULL_AMPLITUDES, NULL_FREQUENCIES, NULL_TRANSIENTS, LOOP = 1, 2, 4, 8


def seed(amplitudes, frequencies, transients, fmin=60.0, fmax=320.0, flags=0, counts=None):
    counts = counts or (len(amplitudes), len(frequencies), len(transients))
    out = struct.pack("<bbbB", *counts, flags) + struct.pack("<dd", fmin, fmax)
    for values, count in zip((amplitudes, frequencies, transients), counts):
        values = list(values) + [0.0] * (max(count, 0) + 1 - len(values))
        out += struct.pack("<%dd" % len(values), *values)
    return out


CASES = {
    # A ramp up and down with a frequency sweep and two transients, looping.
    "ramp_loop": seed([0, 0, 0.1, 1, 0.3, 0.2, 0.5, 0], [0, 80, 0.5, 300], [0.05, 1, 0, 0.25, 0.5, 0], flags=LOOP),
    # Times that do not start at 0 are shifted in place.
    "late_start": seed([0.4, 0.2, 0.9, 1.0], [0.4, 100, 0.9, 200], []),
    # Counts that leave half a pair or a partial triple.
    "odd_counts": seed([0, 0.5, 0.2, 1, 0.4], [0, 100, 0.3], [0.1, 0.8, 0, 0.2]),
    # No arrays at all, and counts with them.
    "null_arrays": seed([0, 1, 1, 0], [0, 100], [0.1, 1, 0], flags=NULL_AMPLITUDES | NULL_FREQUENCIES | NULL_TRANSIENTS),
    "empty": seed([], [], []),
    "negative_counts": seed([0, 1], [0, 100], [0.1, 1, 0], counts=(-1, -128, -3)),
    # Times out of order, repeated and negative; a range given backwards.
    "unordered_times": seed([0.3, 1, 0.1, 0.5, 0.1, 0.2, -0.2, 0.7], [0.2, 90, 0.1, 250], [0.3, 1, 0, -0.1, 2, 0],
                            fmin=320.0, fmax=60.0),
    # Values that are not finite.
    "not_finite": seed([0, math.nan, 0.1, math.inf, math.inf, 0.5], [0, -math.inf, 0.2, math.nan],
                       [math.nan, 1, 0, 0.1, math.inf, 0], fmin=math.nan, fmax=math.inf, flags=LOOP),
    # Long: the largest counts the harness reads.
    "long": seed([i * 0.01 if k == 0 else (i % 7) / 7 for i in range(63) for k in (0, 1)][:126],
                 [i * 0.02 if k == 0 else 60 + 4 * i for i in range(63) for k in (0, 1)][:126],
                 [i * 0.03 if k == 0 else (0.5 if k == 1 else 0) for i in range(42) for k in (0, 1, 2)][:126],
                 counts=(126, 126, 126)),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "parametric")
os.makedirs(folder, exist_ok=True)
for name, data in CASES.items():
    with open(os.path.join(folder, name + ".bin"), "wb") as f:
        f.write(data)
