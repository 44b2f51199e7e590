#!/usr/bin/env python3
"""The instantaneous frequency of emd_c.hht against scipy's hilbert + unwrap
+ gradient on the same rows: 8 IMFs of 10^6 samples (tones of periods
7.3 x 1.6^r, amplitude 2^-r, as bench/hht_bench's hht_threads).

    build/python-venv/bin/python bench/hht_vs_scipy.py [N]

Prints the best of five runs of each, interleaved, and the ratios: scipy
over emd_c on all threads, scipy over emd_c on one thread, and emd_c's
speed-up from one thread to all. Ratios, not times, are the figures to
compare between machines.
"""
import sys
import time

import numpy as np
from scipy.signal import hilbert

import emd_c


def scipy_frequency(rows):
    out = np.empty_like(rows)
    for k, row in enumerate(rows):
        phase = np.unwrap(np.angle(hilbert(row)))
        out[k] = np.gradient(phase) / (2 * np.pi)
    return out


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10**6
    i = np.arange(n)
    rows = np.vstack([2.0**-r * np.sin(2 * np.pi * i / (7.3 * 1.6**r)) for r in range(8)] + [np.zeros(n)])
    best = {"scipy": np.inf, "emd_c, all threads": np.inf, "emd_c, one thread": np.inf}
    runs = {"scipy": lambda: scipy_frequency(rows[:-1]),
            "emd_c, all threads": lambda: emd_c.hht(rows[:-1]),
            "emd_c, one thread": lambda: emd_c.hht(rows[:-1], threads=1)}
    for _ in range(5):
        for name, run in runs.items():
            start = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - start)
    for name, seconds in best.items():
        print(f"{name:20s} {seconds * 1e3:8.1f} ms  ({seconds / rows[:-1].size * 1e9:.1f} ns per sample and IMF)")
    print(f"scipy / emd_c on all threads: {best['scipy'] / best['emd_c, all threads']:.2f}")
    print(f"scipy / emd_c on one thread:  {best['scipy'] / best['emd_c, one thread']:.2f}")
    print(f"emd_c speed-up, one thread to all: {best['emd_c, one thread'] / best['emd_c, all threads']:.2f}")
    # The same frequencies, away from the ends.
    middle = slice(n // 10, 9 * n // 10)
    gap = np.abs(scipy_frequency(rows[:1])[0, middle] - emd_c.hht(rows[:1])[1][0, middle]).max()
    print(f"largest difference of the first row's frequency, middle eight tenths: {gap:.1e} cycles per sample")


if __name__ == "__main__":
    main()
