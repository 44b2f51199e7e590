"""The Hilbert spectrum of rows, named after the commands hhtc and
hhspectrumc.

Both analyse every row they are given (real or complex; a vector is one
row), or the IMFs of a Decomposition, whose residue they leave out. The
instants are t (None: 0, 1, ..., n - 1) or the sampling rate fs; the
frequencies are in cycles per unit of t, in Hz with fs. A complex row's
frequency is signed (counter-clockwise positive).
"""
from typing import Optional, Tuple, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _arguments as check
from . import _native
from .decomposition import Decomposition

__all__ = ["hht", "hilbert_spectrum"]

Rows = Union[ArrayLike, Decomposition]


def _rows(reject, imfs, t, fs):
    """(t, rows, fs): a Decomposition's IMFs and time, or checked rows."""
    if isinstance(imfs, Decomposition):
        if t is not None or fs is not None:
            raise reject.value("t and fs come from the decomposition: give neither")
        t, fs, imfs = imfs.t, imfs.fs, imfs.imfs
        if imfs.shape[0] == 0:
            return check.instants(reject, t), imfs, fs
    fs = check.sampling_rate(reject, fs, t)
    t = check.instants(reject, t)
    rows = check.imf_rows(reject, imfs)
    check.rows_length(reject, t, rows)
    return t, rows, fs


def _engine(reject, call, *args):
    try:
        return call(*args)
    except ValueError as e:
        raise reject.value(str(e)) from None


def hht(imfs: Rows, t: Optional[ArrayLike] = None, method: str = "hilbert", *, threads: int = 0,
        fs: Optional[float] = None) -> Tuple[np.ndarray, np.ndarray]:
    """(amplitude, frequency): the instantaneous amplitude and frequency of
    every row at every sample, each rows x n float64.

    method, for real rows (a complex row is its own analytic signal):
    "hilbert", the analytic signal by the discrete Hilbert transform;
    "nht", the analytic signal of the carrier left by dividing each row by
    its empirical envelope (a spline through the crests of its absolute
    value) until the carrier's magnitude is at most 1, the amplitude being
    that envelope; "dq", direct quadrature of the same carrier, for waves
    whose frequency changes within a cycle; "zc", a quarter period from each
    interval between zero crossings and extrema. The rows are the same bits
    on any number of threads."""
    reject = check.Rejection("hht")
    t, rows, fs = _rows(reject, imfs, t, fs)
    if rows.shape[0] == 0:
        return np.zeros(rows.shape), np.zeros(rows.shape)
    code = check.hht_method(reject, method, rows)
    workers = check.threads(reject, threads)
    t = check.increasing(reject, t)
    amplitude, frequency = _engine(reject, _native.hht, t, rows, code, workers)
    if fs is not None:
        frequency *= fs
    return amplitude, frequency


def hilbert_spectrum(imfs: Rows, t: Optional[ArrayLike] = None, nb_freq: int = check.NB_FREQ,
                     fmin: Optional[float] = None, fmax: Optional[float] = None, nb_time: int = check.NB_TIME,
                     log_frequency: bool = False, energy: bool = False, method: str = "hilbert", *,
                     threads: int = 0, fs: Optional[float] = None
                     ) -> Tuple[np.ndarray, np.ndarray, np.ndarray, np.ndarray]:
    """(S, taxis, faxis, marginal): every sample of every row adds its
    amplitude (energy: its square) to the cell of its instant and frequency.
    S has nb_freq rows, the lowest frequency first, and nb_time columns (0:
    one per sample, at most 1024); taxis and faxis are the bins' centres,
    marginal S summed over time. The frequencies run over [fmin, fmax],
    given together, or by default up to half the mean sampling rate, from 0
    for real rows and from minus that for complex ones; log_frequency cuts
    them in bins equal in log f (then fmin > 0). method and threads as in
    hht."""
    reject = check.Rejection("hilbert_spectrum")
    t, rows, fs = _rows(reject, imfs, t, fs)
    bins = check.nb_freq(reject, nb_freq)
    low, high = check.frequency_range(reject, fmin, fmax)
    t = check.increasing(reject, t)
    columns = check.nb_time(reject, nb_time)
    if log_frequency and high != 0 and low <= 0:
        raise reject.value("fmin must be positive on a logarithmic frequency axis")
    if fs is not None:
        low, high = low / fs, high / fs
    # The engine leaves the last row out (a residue): a row of zeros adds nothing.
    rows = np.concatenate([rows.reshape(-1, rows.shape[-1]), np.zeros((1, rows.shape[-1]), rows.dtype)])
    code = check.hht_method(reject, method, rows)
    workers = check.threads(reject, threads)
    S, taxis, faxis, marginal = _engine(reject, _native.hilbert_spectrum, t, rows, bins, low, high, columns,
                                        bool(log_frequency), bool(energy), code, workers)
    if fs is not None:
        taxis, faxis = taxis / fs, faxis * fs
    return S, taxis, faxis, marginal
