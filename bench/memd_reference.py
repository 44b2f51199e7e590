"""A straightforward vectorised numpy/scipy multivariate sifting, the
reference the native one is timed against: 64 unit directions (any spread
costs the same), the extrema of each projection by numpy comparisons, the
end samples taken as knots, scipy's natural cubic splines through every
channel at once, the mean of the envelope curves over the directions.

    python3 bench/memd_reference.py [channels n]   (default 16 100000)

Prints the seconds of one IMF of 10 siftings with 64 directions, those of
emd_c.memd on one thread and on all cores on the same signal (the best of
three each, interleaved), and the ratios."""
import sys
import time

import numpy as np
from scipy.interpolate import CubicSpline


def directions(N, count):
    rng = np.random.default_rng(0)
    v = rng.standard_normal((count, N))
    return v / np.linalg.norm(v, axis=1, keepdims=True)


def envelope(t, z, at):
    # Knots at the extrema, with each end sample as a knot as well.
    at = np.unique(np.concatenate(([0], at, [len(t) - 1])))
    return CubicSpline(t[at], z[:, at], axis=1, bc_type="natural")(t)


def local_mean(t, z, dirs):
    total = np.zeros_like(z)
    used = 0
    for v in dirs:
        p = v @ z
        inner = p[1:-1]
        maxima = np.flatnonzero((inner >= p[:-2]) & (inner >= p[2:])) + 1
        minima = np.flatnonzero((inner <= p[:-2]) & (inner <= p[2:])) + 1
        if len(maxima) + len(minima) < 7:
            continue
        total += envelope(t, z, maxima) + envelope(t, z, minima)
        used += 1
    return total / (2 * used)


def main():
    N, n = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) > 2 else (16, 100000)
    i = np.arange(n)
    x = np.stack([np.sin(0.15 * i + c) + (1 + c % 3) * np.sin(0.011 * i * (1 + 0.1 * c)) for c in range(N)])
    t = i.astype(float)
    dirs = directions(N, 64)
    start = time.perf_counter()
    z = x.copy()
    for _ in range(10):
        z -= local_mean(t, z, dirs)
    reference = time.perf_counter() - start
    import emd_c
    best = {1: float("inf"), 0: float("inf")}
    for _ in range(3):
        for threads in best:
            start = time.perf_counter()
            emd_c.memd(x, ndirs=64, nb_imfs=1, threads=threads)
            best[threads] = min(best[threads], time.perf_counter() - start)
    one, native = best[1], best[0]
    print(f"{N} channels x {n} samples, 64 directions, 10 siftings: numpy/scipy {reference:.2f} s, "
          f"emd_c.memd {one:.3f} s on one thread ({reference / one:.0f}x), {native:.3f} s on all "
          f"({reference / native:.0f}x, {one / native:.1f}x over one)")


if __name__ == "__main__":
    main()
