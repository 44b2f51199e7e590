"""The Hilbert spectrum of a decomposition, named after the commands hhtc
and hhspectrumc.

Both take imfs as the decompositions return them (one row per IMF, the
residue last, real or complex) and the instants t (None: 0, 1, ..., n - 1).
Frequencies are in cycles per unit of t; a complex row's is signed
(counter-clockwise positive).
"""
from . import _arguments as check
from . import _native

__all__ = ["hht", "hilbert_spectrum"]


def _rows(reject, imfs, t):
    t = check.instants(reject, t)
    rows = check.imf_rows(reject, imfs)
    check.rows_length(reject, t, rows)
    return t, rows


def _engine(reject, call, *args):
    try:
        return call(*args)
    except ValueError as e:
        raise reject.value(str(e)) from None


def hht(imfs, t=None, method="hilbert", *, threads=0):
    """(amplitude, frequency): the instantaneous amplitude and frequency of
    every row but the residue, at every sample, each (rows - 1) x n float64.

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
    t, rows = _rows(reject, imfs, t)
    code = check.hht_method(reject, method, rows)
    workers = check.threads(reject, threads)
    t = check.increasing(reject, t)
    return _engine(reject, _native.hht, t, rows, code, workers)


def hilbert_spectrum(imfs, t=None, nb_freq=check.NB_FREQ, fmin=None, fmax=None, nb_time=check.NB_TIME,
                     log_frequency=False, energy=False, method="hilbert", *, threads=0):
    """(S, taxis, faxis, marginal): every sample of every IMF adds its
    amplitude (energy: its square) to the cell of its instant and frequency.
    S has nb_freq rows, the lowest frequency first, and nb_time columns (0:
    one per sample, at most 1024); taxis and faxis are the bins' centres,
    marginal S summed over time. The frequencies run over [fmin, fmax],
    given together, or by default up to half the mean sampling rate, from 0
    for real rows and from minus that for complex ones; log_frequency cuts
    them in bins equal in log f (then fmin > 0). method and threads as in
    hht."""
    reject = check.Rejection("hilbert_spectrum")
    t, rows = _rows(reject, imfs, t)
    bins = check.nb_freq(reject, nb_freq)
    low, high = check.frequency_range(reject, fmin, fmax)
    t = check.increasing(reject, t)
    columns = check.nb_time(reject, nb_time)
    if log_frequency and high != 0 and low <= 0:
        raise reject.value("fmin must be positive on a logarithmic frequency axis")
    code = check.hht_method(reject, method, rows)
    workers = check.threads(reject, threads)
    return _engine(reject, _native.hilbert_spectrum, t, rows, bins, low, high, columns, bool(log_frequency),
                   bool(energy), code, workers)
