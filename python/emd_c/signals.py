"""Signals to decompose: files in the shell tool's formats, and the tool's
built-in example."""
import math
import os
from typing import Optional, Tuple, Union

import numpy as np

from . import _native

__all__ = ["read_signal", "example_signal"]


def read_signal(path: Union[str, os.PathLike]) -> Tuple[Optional[np.ndarray], np.ndarray]:
    """(t, x) from a table (CSV, TSV or blank separated; 1 column X, 2 T and
    X, or 3 T, real and imaginary part) or a sound file (mono real, stereo
    complex, t in seconds), exactly as the shell tool reads it. t is None
    when the file gives only samples; x is float64 or complex128. A file that
    cannot be opened raises OSError; one that holds no signal, ValueError
    naming the file and line."""
    name = os.fspath(path)
    with open(name, "rb") as f:
        data = f.read()
    return _native.parse_signal(data, name)


def example_signal() -> Tuple[np.ndarray, np.ndarray]:
    """(t, x): the shell tool's built-in example, three seconds at 1 kHz of
    a chirp from 20 to 50 Hz, a 4 Hz tone and a slow exponential trend."""
    # The standard library's sin and exp, term by term as the tool forms them,
    # so that the samples are the tool's to the bit.
    t = [i / 1000.0 for i in range(3000)]
    x = [math.sin(2 * math.pi * (20 * s + 5 * s * s)) + 0.7 * math.sin(2 * math.pi * 4 * s)
         + (0.6 * math.exp(0.5 * s) - 1.2) for s in t]
    return np.array(t), np.array(x)
