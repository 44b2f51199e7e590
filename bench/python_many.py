#!/usr/bin/env python3
"""Speed-up of emd_c.decompose_many over one thread: 64 signals of 2·10^4
samples (two tones and noise on a slow trend), EMD with the stopping test,
on 1, 2, 4, 8 and all the cores. The thread counts are run in turns, ROUNDS
times, and each count keeps its best time, so that a machine busy with other
work shows in every column alike; the figures are ratios to threads=1. The
last column is the processor time the batch had over its wall time, the
cores it was given: on a machine shared with other work, a speed-up below
the thread count with fewer cores given is the machine's, not the batch's.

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
    best = {c: (float("inf"), 0.0) for c in counts}
    reference = [d.rows.tobytes() for d in emd_c.decompose_many(X, threads=1)]
    for _ in range(rounds):
        for c in counts:
            start, processor = time.perf_counter(), time.process_time()
            result = emd_c.decompose_many(X, threads=c)
            wall = time.perf_counter() - start
            best[c] = min(best[c], (wall, (time.process_time() - processor) / wall))
            assert [d.rows.tobytes() for d in result] == reference, "the rows depend on the thread count"
    print(f"decompose_many: {signals} signals of {samples} samples, EMD, best of {rounds}, {cores} cores")
    print("threads  signals/s  speed-up  per thread  cores given")
    for c in counts:
        wall, given = best[c]
        speed_up = best[1][0] / wall
        print(f"{c:7d}  {signals / wall:9.1f}  {speed_up:8.2f}  {speed_up / c:10.2f}  {given:11.1f}")
    return 0


if __name__ == "__main__":
    args = [int(a) for a in sys.argv[1:4]]
    sys.exit(main(*(args + [64, 20000, 5][len(args):])))
