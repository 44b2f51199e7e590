"""The host commands run through the simulated host and libemd_c
(ctypes), to hold the module's rows and messages against."""
import ctypes
import re
import os
from pathlib import Path

import numpy as np

REPO = Path(__file__).resolve().parents[2]


def build_dir() -> Path:
    return Path(os.environ.get("EMD_BUILD_DIR", REPO / "build" / "release"))


class Host:
    def __init__(self, build: Path):
        host_path, lib_path = build / "host/sim/libemd_host.so", build / "libemd_c.so"
        if not host_path.is_file() or not lib_path.is_file():
            raise RuntimeError(f"the release build is missing ({host_path}); build it first or set EMD_BUILD_DIR")
        # The host first, its symbols global: the library finds the host operations there.
        self.h = ctypes.CDLL(str(host_path), mode=ctypes.RTLD_GLOBAL)
        self.lib = ctypes.CDLL(str(lib_path))
        h = self.h
        gateway = ctypes.CFUNCTYPE(ctypes.c_int)
        dp = ctypes.POINTER(ctypes.c_double)
        h.emdh_set_gateway.argtypes = [gateway]
        h.emdh_push_double.argtypes = [ctypes.c_int, ctypes.c_int, dp]
        h.emdh_push_complex.argtypes = [ctypes.c_int, ctypes.c_int, dp, dp]
        h.emdh_push_string.argtypes = [ctypes.c_char_p]
        h.emdh_run.argtypes = [ctypes.c_char_p, ctypes.c_int]
        h.emdh_error_text.restype = ctypes.c_char_p
        h.emdh_output.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(dp), ctypes.POINTER(dp)]
        self._entry = gateway(("emd_c_", self.lib))
        h.emdh_set_gateway(self._entry)

    def _push(self, value):
        if isinstance(value, str):
            self.h.emdh_push_string(value.encode())
            return
        a = np.asarray(value)
        if a.ndim < 2:
            a = a.reshape(1, -1) if a.size else a.reshape(0, 0)
        rows, cols = a.shape
        dp = ctypes.POINTER(ctypes.c_double)
        # The host takes matrices column by column.
        re = np.ascontiguousarray(a.real.T, dtype=np.float64)
        if np.iscomplexobj(a):
            im = np.ascontiguousarray(a.imag.T, dtype=np.float64)
            self.h.emdh_push_complex(rows, cols, re.ctypes.data_as(dp), im.ctypes.data_as(dp))
        else:
            self.h.emdh_push_double(rows, cols, re.ctypes.data_as(dp))

    def _output(self, k):
        rows, cols = ctypes.c_int(), ctypes.c_int()
        re, im = ctypes.POINTER(ctypes.c_double)(), ctypes.POINTER(ctypes.c_double)()
        self.h.emdh_output(k, ctypes.byref(rows), ctypes.byref(cols), ctypes.byref(re), ctypes.byref(im))
        shape = (cols.value, rows.value)
        if rows.value == 0 or cols.value == 0:
            return np.zeros((rows.value, cols.value))
        # Column by column on the host: the transpose is the row-major matrix.
        real = np.ctypeslib.as_array(re, shape=shape).T
        if not im:
            return real.copy()
        out = np.empty(real.shape, dtype=np.complex128)
        out.real, out.imag = real, np.ctypeslib.as_array(im, shape=shape).T
        return out

    def results(self, command, *args, lhs=2):
        """The lhs results of command(args) as matrices, or the message it
        rejected them with (a str). None in args stands for an empty matrix."""
        self.h.emdh_reset()
        for a in args:
            self._push([] if a is None else a)
        self.h.emdh_run(command.encode(), lhs)
        if self.h.emdh_error_count():
            return self.h.emdh_error_text(0).decode()
        return [self._output(k) for k in range(1, lhs + 1)]

    def run(self, command, *args):
        """(imfs, iterations) of a decomposition command, or (None, message)
        when it rejected the arguments."""
        got = self.results(command, *args)
        if isinstance(got, str):
            return None, got
        imfs, counts = got
        return imfs, counts.reshape(-1).astype(np.int64)


# The arguments as the commands' messages name them, and as Python does.
_HOST_NAMES = {"X": "x", "T": "t", "STOP": "stop", "threshold": "threshold", "tolerance": "tolerance",
               "iterations": "iterations", "NB_IMFS": "nb_imfs", "NBPHASES": "nbphases", "NOISE": "noise",
               "ENSEMBLE": "ensemble", "SEED": "seed", "IMF": "imfs", "NB_FREQ": "nb_freq", "FMIN": "fmin",
               "FMAX": "fmax"}


def refused_alike(fname, host_message, python_message):
    """Python's message refuses the argument the command's message names,
    in Python's words: the function and the argument first, no doubled
    space or period."""
    found = [(m.start(), name) for host, name in _HOST_NAMES.items()
             for m in [re.search(rf"\b{host}\b", host_message)] if m]
    argument = min(found)[1]
    return (python_message.startswith(f"{fname}: {argument} ") and "  " not in python_message
            and ".." not in python_message and not python_message.endswith("."))
