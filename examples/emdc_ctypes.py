#!/usr/bin/env python3
"""Drive the library from Python through ctypes and the simulated host.

    python3 examples/emdc_ctypes.py BUILD_DIR

The host library is loaded first, with its symbols global, so that the
library finds the host operations it leaves undefined; then the gateway
entry is handed to the host and emdc runs as a host runs it.
"""
import ctypes
import math
import sys
from pathlib import Path


def main(build: Path) -> int:
    host = ctypes.CDLL(str(build / "host/sim/libemd_host.so"), mode=ctypes.RTLD_GLOBAL)
    lib = ctypes.CDLL(str(build / "libemd_c.so"))

    gateway = ctypes.CFUNCTYPE(ctypes.c_int)
    host.emdh_set_gateway.argtypes = [gateway]
    host.emdh_push_double.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_double)]
    host.emdh_run.argtypes = [ctypes.c_char_p, ctypes.c_int]
    host.emdh_error_text.restype = ctypes.c_char_p
    host.emdh_output.argtypes = [ctypes.c_int] + [ctypes.c_void_p] * 4

    entry = gateway(("emd_c_", lib))
    host.emdh_set_gateway(entry)
    host.emdh_reset()

    n = 400
    x = [math.sin(2 * math.pi * i / 40) + 0.5 * math.sin(2 * math.pi * i / 7) + i / n for i in range(n)]
    host.emdh_push_double(0, 0, None)
    host.emdh_push_double(1, n, (ctypes.c_double * n)(*x))
    host.emdh_run(b"emdc", 2)
    if host.emdh_error_count():
        print("emdc:", host.emdh_error_text(0).decode(), file=sys.stderr)
        return 1

    rows, cols = ctypes.c_int(), ctypes.c_int()
    data = ctypes.POINTER(ctypes.c_double)()
    host.emdh_output(1, ctypes.byref(rows), ctypes.byref(cols), ctypes.byref(data), None)
    imfs = [[data[r + c * rows.value] for c in range(cols.value)] for r in range(rows.value)]
    host.emdh_output(2, None, ctypes.byref(cols), ctypes.byref(data), None)
    iterations = [int(data[k]) for k in range(cols.value)]

    error = max(abs(sum(row[j] for row in imfs) - x[j]) for j in range(n))
    print(f"{len(imfs) - 1} IMFs, sifting iterations {iterations}, reconstruction error {error:.3g}")
    host.emdh_reset()
    return 0 if error < 1e-12 and len(imfs) >= 2 else 1


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")))
