"""The six decompositions, named after the commands emdc, emdc_fix, cemdc,
cemdc_fix, cemdc2 and cemdc2_fix, with the same defaults.

Each returns (imfs, iterations): imfs has one row per IMF in the order found
and the residue as its last row (float64 for emd and emd_fix, complex128 for
the others); iterations holds the sifting iterations of each IMF, one
entry fewer than the rows, as the commands' second result. The interpreter's lock is released during the decomposition, and
Ctrl-C stops it with KeyboardInterrupt.
"""
import warnings

import numpy as np

from . import _arguments as check
from . import _native

__all__ = ["emd", "emd_fix", "cemd", "cemd_fix", "cemd2", "cemd2_fix"]


def _run(reject, kind, t, x, ending, threshold, tolerance, iterations, nb_imfs, nbphases, threads):
    # What the ending or the kind does not read (iterations of a stopping
    # test, nbphases of a real signal) is passed as 0.
    try:
        imfs, counts, too_many = _native.decompose(kind, t, x, ending, threshold, tolerance, iterations, nb_imfs,
                                                   nbphases, threads)
    except ValueError as e:
        # What the engine refuses beyond these checks (a signal too long
        # for the records).
        raise reject.value(str(e)) from None
    if too_many:
        warnings.warn("Too many extrema, interpolation may be unreliable", RuntimeWarning, stacklevel=3)
    # The engine counts the residue's row too (0): the commands do not.
    return imfs, counts[:-1].copy()


def _is_zero(value):
    return isinstance(value, (int, float, np.integer, np.floating)) and value == 0


def emd(x, t=None, stop=check.STOP, nb_imfs=check.NB_IMFS, *, threads=check.THREADS):
    """EMD of a real signal, each IMF sifted until the stopping test is met
    (at most 1000 iterations). stop: threshold, or (threshold, tolerance),
    each in [0, 1); nb_imfs: most IMFs, 0 for no limit; t: the sampling
    instants, strictly increasing (None: 0, 1, ..., n - 1). As with emdc, a
    stop of one whole number from 1 up, with nb_imfs 0, is the number of
    IMFs."""
    reject = check.Rejection("emd")
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=False)
    check.same_length(reject, t, x)
    threshold, tolerance, most = check.stop(reject, stop, whole_is_nb_imfs=_is_zero(nb_imfs))
    if most is None:
        most = check.nb_imfs(reject, nb_imfs)
    t = check.increasing(reject, t)
    return _run(reject, _native.REAL, t, x, _native.STOPPING_TEST, threshold, tolerance, 0, most, 0,
                check.threads(reject, threads))


def emd_fix(x, t=None, iterations=check.ITERATIONS, nb_imfs=check.NB_IMFS, *, threads=check.THREADS):
    """EMD of a real signal with a fixed number of sifting iterations per
    IMF, at least 1 (fewer when the extrema run out)."""
    reject = check.Rejection("emd_fix")
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=False)
    check.same_length(reject, t, x)
    count = check.iterations(reject, iterations)
    most = check.nb_imfs(reject, nb_imfs)
    t = check.increasing(reject, t)
    workers = check.threads(reject, threads)
    return _run(reject, _native.REAL, t, x, _native.FIXED_ITERATIONS, 0, 0, count, most, 0, workers)


def _complex_stop(fname, kind, x, t, stop, nb_imfs, nbphases, threads):
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=True)
    check.same_length(reject, t, x)
    threshold, tolerance, _ = check.stop(reject, stop)
    most = check.nb_imfs(reject, nb_imfs)
    phases = check.nbphases(reject, nbphases)
    t = check.increasing(reject, t)
    return _run(reject, kind, t, x, _native.STOPPING_TEST, threshold, tolerance, 0, most, phases,
                check.threads(reject, threads))


def _complex_fixed(fname, kind, x, t, iterations, nb_imfs, nbphases, threads):
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=True)
    check.same_length(reject, t, x)
    count = check.iterations(reject, iterations)
    most = check.nb_imfs(reject, nb_imfs)
    phases = check.nbphases(reject, nbphases)
    t = check.increasing(reject, t)
    workers = check.threads(reject, threads)
    return _run(reject, kind, t, x, _native.FIXED_ITERATIONS, 0, 0, count, most, phases, workers)


def cemd(x, t=None, stop=check.STOP, nb_imfs=check.NB_IMFS, nbphases=check.NBPHASES, *, threads=check.THREADS):
    """EMD of a complex signal (a curve in the plane), the local mean taken
    from envelope curves on nbphases directions, each IMF sifted until the
    stopping test is met. A real x is taken as a complex one."""
    return _complex_stop("cemd", _native.COMPLEX_CURVES, x, t, stop, nb_imfs, nbphases, threads)


def cemd_fix(x, t=None, iterations=check.ITERATIONS, nb_imfs=check.NB_IMFS, nbphases=check.NBPHASES, *, threads=check.THREADS):
    """cemd with a fixed number of sifting iterations per IMF."""
    return _complex_fixed("cemd_fix", _native.COMPLEX_CURVES, x, t, iterations, nb_imfs, nbphases, threads)


def cemd2(x, t=None, stop=check.STOP, nb_imfs=check.NB_IMFS, nbphases=check.NBPHASES, *, threads=check.THREADS):
    """EMD of a complex signal, the local mean taken from the real envelopes
    of its projections on nbphases directions."""
    return _complex_stop("cemd2", _native.COMPLEX_PROJECTIONS, x, t, stop, nb_imfs, nbphases, threads)


def cemd2_fix(x, t=None, iterations=check.ITERATIONS, nb_imfs=check.NB_IMFS, nbphases=check.NBPHASES, *, threads=check.THREADS):
    """cemd2 with a fixed number of sifting iterations per IMF."""
    return _complex_fixed("cemd2_fix", _native.COMPLEX_PROJECTIONS, x, t, iterations, nb_imfs, nbphases,
                          threads)
