#!/usr/bin/env python3
"""Speed-up of emd_c.decompose_many over one thread: 64 signals of 2·10^4
samples (two tones and noise on a slow trend), EMD with the stopping test,
on 1, 2, 4, 8 and all the cores. The thread counts are run in turns, ROUNDS
times, and each count keeps its best time, so that a machine busy with other
work shows in every column alike; the figures are ratios to threads=1.

    python3 bench/python_many.py [SIGNALS [SAMPLES [ROUNDS]]]

Run with the interpreter where emd_c is installed (build/python-venv/bin/python).
"""
import os
import sys
import time

import numpy as np

import emd_c


def main(signals: int, samples: int, rounds: int) -> int:
    rng = np.random.default_rng(1)
    i = np.arange(samples)
    X = np.array([np.sin(2 * np.pi * i / rng.uniform(20, 60)) + 0.5 * np.sin(2 * np.pi * i / 7.3)
                  + 0.1 * rng.standard_normal(samples) + i / samples for _ in range(signals)])
    cores = len(os.sched_getaffinity(0))
    counts = sorted({c for c in [1, 2, 4, 8, cores] if c <= cores})
    best = {c: float("inf") for c in counts}
    reference = [d.rows.tobytes() for d in emd_c.decompose_many(X, threads=1)]
    for _ in range(rounds):
        for c in counts:
            start = time.perf_counter()
            result = emd_c.decompose_many(X, threads=c)
            best[c] = min(best[c], time.perf_counter() - start)
            assert [d.rows.tobytes() for d in result] == reference, "the rows depend on the thread count"
    print(f"decompose_many: {signals} signals of {samples} samples, EMD, best of {rounds}, {cores} cores")
    print("threads  signals/s  speed-up  per core")
    for c in counts:
        speed_up = best[1] / best[c]
        print(f"{c:7d}  {signals / best[c]:9.1f}  {speed_up:8.2f}  {speed_up / c:8.2f}")
    return 0


if __name__ == "__main__":
    args = [int(a) for a in sys.argv[1:4]]
    sys.exit(main(*(args + [64, 20000, 5][len(args):])))
