#!/usr/bin/env python3
"""What the Python module costs on top of the engine, and how Python threads
scale over independent decompositions (the module releases the lock).

    python3 bench/python_overhead.py [BUILD_DIR]      (default build/release)

Run with the interpreter where emd_c is installed (build/python-venv/bin/python).
The work is emd_fix with 10 iterations per IMF on sin(2πi/50) + 0.5 sin(2πi/7.3)
+ 0.25 sin(2πi/400) + 1e-4 i; the engine's time is that of BUILD_DIR/bench/
engine_time, a C program making the same calls. Ratios, not times, are the
figures to compare between machines. One line more sets eemd (ENSEMBLE 100,
one engine thread) against emd_ensemble called through ctypes.
"""
import ctypes
import math
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy as np

import emd_c


def signal(n):
    # The C program's samples, term by term with the same library functions.
    p = 2 * math.pi
    return np.array([math.sin(p * i / 50) + 0.5 * math.sin(p * i / 7.3) + 0.25 * math.sin(p * i / 400) + 1e-4 * i
                     for i in range(n)])


# The option records of include/emd.h, filled by their *_init routines only.
class Options(ctypes.Structure):
    _fields_ = [("size", ctypes.c_size_t), ("ending", ctypes.c_int), ("threshold", ctypes.c_double), ("tolerance", ctypes.c_double),
                ("iterations", ctypes.c_int), ("nb_imfs", ctypes.c_int), ("nbphases", ctypes.c_int),
                ("progress", ctypes.c_void_p), ("progress_user", ctypes.c_void_p), ("unsifted_ends", ctypes.c_int)]


class Result(ctypes.Structure):
    _fields_ = [("imfs", ctypes.c_void_p), ("iterations", ctypes.c_void_p), ("capacity", ctypes.c_int),
                ("rows", ctypes.c_int), ("n", ctypes.c_size_t), ("is_complex", ctypes.c_int),
                ("too_many_extrema", ctypes.c_ulonglong), ("owned", ctypes.c_int)]


class EnsembleOptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_size_t), ("method", ctypes.c_int), ("noise", ctypes.c_double), ("ensemble", ctypes.c_int),
                ("iterations", ctypes.c_int), ("nb_imfs", ctypes.c_int), ("nbphases", ctypes.c_int),
                ("seed", ctypes.c_ulonglong), ("threads", ctypes.c_int), ("progress", ctypes.c_void_p),
                ("progress_user", ctypes.c_void_p)]


def ctypes_ensemble(lib, x):
    """emd_ensemble with its defaults (EEMD, 100 members) on one thread."""
    def call():
        options, result = EnsembleOptions(), Result()
        lib.emd_ensemble_options_init(ctypes.byref(options), 0)
        options.threads = 1
        status = lib.emd_ensemble(None, x.ctypes.data_as(ctypes.c_void_p), ctypes.c_size_t(x.size),
                                  ctypes.byref(options), ctypes.byref(result))
        lib.emd_result_free(ctypes.byref(result))
        assert status == 0
    return call


def ctypes_call(lib, x):
    """The same call made on libemd from this process through ctypes: it
    separates what the module adds from what the process itself costs (its
    heap, its memory layout) beside a small C program."""
    def call():
        workspace = ctypes.c_void_p()
        assert lib.emd_workspace_create(ctypes.byref(workspace), ctypes.c_size_t(x.size), 0, 0, 1) == 0
        options, result = Options(), Result()
        lib.emd_options_init(ctypes.byref(options), 1)
        status = lib.emd_decompose(workspace, None, x.ctypes.data_as(ctypes.c_void_p), ctypes.byref(options),
                                   ctypes.byref(result))
        lib.emd_workspace_free(workspace)
        lib.emd_result_free(ctypes.byref(result))
        assert status == 0
    return call


def best_time(call, repeats):
    best = math.inf
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main(build: Path) -> int:
    engine = build / "bench" / "engine_time"
    if not engine.is_file():
        print(f"python_overhead: build {engine} first (cmake --build --preset release)", file=sys.stderr)
        return 2
    lib = ctypes.CDLL(str(build / "libemd.so"))
    print("module call over the engine (best of several runs, emd_fix, one engine thread):")
    print("  the engine in a C program, and in this process through ctypes")
    for n, repeats in [(10**3, 200), (10**6, 5)]:
        x = signal(n)
        module = best_time(lambda: emd_c.emd_fix(x, threads=1), repeats)
        in_process = best_time(ctypes_call(lib, x), repeats)
        out = subprocess.run([str(engine), str(n), str(repeats)], capture_output=True, text=True, check=True)
        native = float(out.stdout.split()[0])
        print(f"  n = {n:>7}: module {module * 1e3:9.3f} ms, C program {native * 1e3:9.3f} ms "
              f"(ratio {module / native:.3f}), ctypes {in_process * 1e3:9.3f} ms (ratio {module / in_process:.3f})")

    x = signal(10**4)
    module = best_time(lambda: emd_c.eemd(x, threads=1), 5)
    in_process = best_time(ctypes_ensemble(lib, x), 5)
    print(f"eemd, ENSEMBLE 100, n = 10^4: module {module * 1e3:9.3f} ms, ctypes {in_process * 1e3:9.3f} ms "
          f"(ratio {module / in_process:.3f})")

    print("Python threads over 16 independent decompositions of 10^5 samples (speed-up over one thread)")
    x = signal(10**5)
    jobs = 16

    def batch(threads):
        with ThreadPoolExecutor(max_workers=threads) as pool:
            list(pool.map(lambda _: emd_c.emd_fix(x, threads=1), range(jobs)))

    one = best_time(lambda: batch(1), 3)
    for threads in [1, 2, 4]:
        t = one if threads == 1 else best_time(lambda: batch(threads), 3)
        print(f"  {threads} thread(s): {t:7.3f} s, speed-up {one / t:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")))
