"""The six decompositions, named after the commands emdc, emdc_fix, cemdc,
cemdc_fix, cemdc2 and cemdc2_fix, with the same defaults.

Each returns (imfs, iterations): imfs has one row per IMF in the order found
and the residue as its last row (float64 for emd and emd_fix, complex128 for
the others); iterations holds the sifting iterations of each IMF, one
entry fewer than the rows, as the commands' second result. The interpreter's lock is released during the decomposition, and
Ctrl-C stops it with KeyboardInterrupt.
"""
import warnings
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _arguments as check
from . import _native

__all__ = ["emd", "emd_fix", "cemd", "cemd_fix", "cemd2", "cemd2_fix", "envelopes"]

Rows = Tuple[np.ndarray, np.ndarray]


class Plan(NamedTuple):
    """The checked options of one decomposition, as the engine takes them;
    what the ending or the kind does not read (iterations of a stopping
    test, nbphases of a real signal) is 0."""
    kind: int
    ending: int
    threshold: float
    tolerance: float
    iterations: int
    nb_imfs: int
    nbphases: int
    threads: int
    # A residue that passes the stopping test before any sifting ends the
    # decomposition, as in earlier versions (else it is an IMF).
    unsifted_ends: bool = False
    spline: int = 0  # the envelopes' curve (complex: of each coordinate), as the engine numbers it
    # How a stopping test ends an IMF (emd_criterion), its bounds, and the
    # most siftings of one IMF under either ending.
    criterion: int = _native.THRESHOLD
    sd: float = check._default(check.Rule.sd)
    s_number: int = int(check._default(check.Rule.s_number))
    max_iterations: int = check.MAX_ITERATIONS


class Checked(NamedTuple):
    """A signal and its instants checked for one function, and its plan."""
    reject: check.Rejection
    t: Optional[np.ndarray]
    x: np.ndarray
    plan: Any


def finish(reject, rows, counts, too_many, stacklevel=3) -> Rows:
    """The engine's tuple as the functions return it."""
    if too_many:
        warnings.warn("Too many extrema, interpolation may be unreliable", RuntimeWarning, stacklevel=stacklevel)
    # The engine counts the residue's row too (0): the commands do not.
    return rows, counts[:-1].copy()


def run(checked: Checked, stacklevel: int = 3) -> Rows:
    """The decomposition of one checked signal."""
    reject, t, x, plan = checked
    try:
        rows, counts, too_many = _native.decompose(plan.kind, t, x, plan.ending, plan.threshold, plan.tolerance,
                                                   plan.iterations, plan.nb_imfs, plan.nbphases, plan.threads,
                                                   plan.unsifted_ends, plan.spline, plan.criterion, plan.sd,
                                                   plan.s_number, plan.max_iterations)
    except ValueError as e:
        # What the engine refuses beyond these checks (a signal too long
        # for the records).
        raise reject.value(str(e)) from None
    return finish(reject, rows, counts, too_many, stacklevel + 1)


def _is_zero(value):
    return isinstance(value, (int, float, np.integer, np.floating)) and value == 0


def check_emd(fname, x, t, stop, nb_imfs, threads, spline=check.SPLINE, criterion="threshold", sd=None,
              s_number=None, max_iterations=check.MAX_ITERATIONS, iterations=None) -> Checked:
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=False)
    check.same_length(reject, t, x)
    threshold, tolerance, most = check.stop(reject, stop, whole_is_nb_imfs=_is_zero(nb_imfs))
    if most is None:
        most = check.nb_imfs(reject, nb_imfs)
    workers = check.threads(reject, threads)
    curve = check.spline(reject, spline)
    ending = check.criterion(reject, criterion, sd, s_number, max_iterations)
    if iterations is not None and criterion != "fixed":
        raise reject.value(f"iterations applies to criterion='fixed', got criterion={criterion!r}")
    count = check.iterations(reject, iterations) if criterion == "fixed" else 0
    t = check.increasing(reject, t)
    return Checked(reject, t, x, Plan(_native.REAL, ending.ending, threshold, tolerance, count, most, 0,
                                      workers, spline=curve, criterion=ending.criterion, sd=ending.sd,
                                      s_number=ending.s_number, max_iterations=ending.max_iterations))


def check_emd_fix(fname, x, t, iterations, nb_imfs, threads, spline=check.SPLINE) -> Checked:
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=False)
    check.same_length(reject, t, x)
    count = check.iterations(reject, iterations)
    most = check.nb_imfs(reject, nb_imfs)
    workers = check.threads(reject, threads)
    curve = check.spline(reject, spline)
    t = check.increasing(reject, t)
    return Checked(reject, t, x, Plan(_native.REAL, _native.FIXED_ITERATIONS, 0, 0, count, most, 0, workers,
                                      spline=curve))


def check_complex_stop(fname, kind, x, t, stop, nb_imfs, nbphases, threads, spline=check.SPLINE,
                       criterion="threshold", sd=None, s_number=None, max_iterations=check.MAX_ITERATIONS) -> Checked:
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=True)
    check.same_length(reject, t, x)
    threshold, tolerance, _ = check.stop(reject, stop)
    most = check.nb_imfs(reject, nb_imfs)
    phases = check.nbphases(reject, nbphases)
    curve = check.spline(reject, spline)
    ending = check.criterion(reject, criterion, sd, s_number, max_iterations)
    if ending.ending != _native.STOPPING_TEST:
        raise reject.value(f"criterion must be threshold, cauchy or s_number for a stopping test, got {criterion!r} "
                           "(a fixed number of iterations is the _fix function's)")
    t = check.increasing(reject, t)
    return Checked(reject, t, x, Plan(kind, _native.STOPPING_TEST, threshold, tolerance, 0, most, phases,
                                      check.threads(reject, threads), spline=curve, criterion=ending.criterion,
                                      sd=ending.sd, s_number=ending.s_number, max_iterations=ending.max_iterations))


def check_complex_fixed(fname, kind, x, t, iterations, nb_imfs, nbphases, threads, spline=check.SPLINE) -> Checked:
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=True)
    check.same_length(reject, t, x)
    count = check.iterations(reject, iterations)
    most = check.nb_imfs(reject, nb_imfs)
    phases = check.nbphases(reject, nbphases)
    curve = check.spline(reject, spline)
    t = check.increasing(reject, t)
    workers = check.threads(reject, threads)
    return Checked(reject, t, x, Plan(kind, _native.FIXED_ITERATIONS, 0, 0, count, most, phases, workers,
                                      spline=curve))


Stop = Union[float, Sequence[float], None]
Count = Union[int, float, None]


def emd(x: ArrayLike, t: Optional[ArrayLike] = None, stop: Stop = check.STOP, nb_imfs: Count = check.NB_IMFS, *,
        spline: str = check.SPLINE, criterion: str = "threshold", sd: Optional[float] = None, s_number: Optional[int] = None,
        max_iterations: int = check.MAX_ITERATIONS, iterations: Optional[int] = None,
        threads: int = check.THREADS) -> Rows:
    """EMD of a real signal, each IMF sifted until the stopping test is met
    (at most max_iterations iterations). stop: threshold, or (threshold,
    tolerance), each in [0, 1); nb_imfs: most IMFs, 0 for no limit; t: the
    sampling instants, strictly increasing (None: 0, 1, ..., n - 1). As with
    emdc, a stop of one whole number from 1 up, with nb_imfs 0, is the
    number of IMFs.

    criterion: "threshold" (the test of stop, the default), "cauchy" (the
    normalised squared change between successive candidates below sd,
    default 0.2), "s_number" (s_number siftings in a row, default 4, that
    keep the counts of extrema and zero crossings, which differ by at most
    one) or "fixed" (iterations siftings, default 10, as emd_fix).

    spline: the envelopes' curve, one of "natural" (emdc's), "not-a-knot",
    "pchip" or "akima"."""
    return run(check_emd("emd", x, t, stop, nb_imfs, threads, spline, criterion, sd, s_number, max_iterations,
                         iterations))


def emd_fix(x: ArrayLike, t: Optional[ArrayLike] = None, iterations: Count = check.ITERATIONS,
            nb_imfs: Count = check.NB_IMFS, *, threads: int = check.THREADS, spline: str = check.SPLINE) -> Rows:
    """EMD of a real signal with a fixed number of sifting iterations per
    IMF, at least 1 (fewer when the extrema run out); spline as emd."""
    return run(check_emd_fix("emd_fix", x, t, iterations, nb_imfs, threads, spline))


def envelopes(x: ArrayLike, t: Optional[ArrayLike] = None, spline: str = check.SPLINE) -> Rows:
    """The upper and lower envelopes of a real signal, (upper, lower), as
    one sifting iteration forms them: curves of the given spline through its
    maxima and minima, extended past the ends by mirrored extrema. A signal
    with too few extrema for a local mean has none (ValueError)."""
    reject = check.Rejection("envelopes")
    t = check.instants(reject, t)
    x = check.signal(reject, x, complex_signal=False)
    check.same_length(reject, t, x)
    curve = check.spline(reject, spline)
    t = check.increasing(reject, t)
    try:
        return _native.envelopes(t, x, curve)
    except ValueError:
        raise reject.value("x has too few extrema for envelopes") from None


def cemd(x: ArrayLike, t: Optional[ArrayLike] = None, stop: Stop = check.STOP, nb_imfs: Count = check.NB_IMFS,
         nbphases: Count = check.NBPHASES, *, threads: int = check.THREADS, spline: str = check.SPLINE,
         criterion: str = "threshold", sd: Optional[float] = None, s_number: Optional[int] = None,
         max_iterations: int = check.MAX_ITERATIONS) -> Rows:
    """EMD of a complex signal (a curve in the plane), the local mean taken
    from envelope curves on nbphases directions, each IMF sifted until the
    stopping test is met (at most max_iterations iterations). A real x is
    taken as a complex one.

    criterion: "threshold" (the test of stop, the default), "cauchy"
    (``sum |h[k-1] - h[k]|**2 / sum |h[k-1]|**2`` over the complex samples
    below sd, default 0.2) or "s_number"
    (s_number siftings in a row that keep, on every direction, the counts
    of extrema and zero crossings of the projection, which differ by at
    most one there; default 4). spline: the curve of each coordinate, as
    emd's ("natural", cemdc's, by default)."""
    return run(check_complex_stop("cemd", _native.COMPLEX_CURVES, x, t, stop, nb_imfs, nbphases, threads, spline,
                                  criterion, sd, s_number, max_iterations))


def cemd_fix(x: ArrayLike, t: Optional[ArrayLike] = None, iterations: Count = check.ITERATIONS,
             nb_imfs: Count = check.NB_IMFS, nbphases: Count = check.NBPHASES, *, threads: int = check.THREADS,
             spline: str = check.SPLINE) -> Rows:
    """cemd with a fixed number of sifting iterations per IMF."""
    return run(check_complex_fixed("cemd_fix", _native.COMPLEX_CURVES, x, t, iterations, nb_imfs, nbphases,
                                   threads, spline))


def cemd2(x: ArrayLike, t: Optional[ArrayLike] = None, stop: Stop = check.STOP, nb_imfs: Count = check.NB_IMFS,
          nbphases: Count = check.NBPHASES, *, threads: int = check.THREADS, spline: str = check.SPLINE,
          criterion: str = "threshold", sd: Optional[float] = None, s_number: Optional[int] = None,
          max_iterations: int = check.MAX_ITERATIONS) -> Rows:
    """EMD of a complex signal, the local mean taken from the real envelopes
    of its projections on nbphases directions; criterion, sd, s_number,
    max_iterations and spline (of each projection's envelopes) as cemd's."""
    return run(check_complex_stop("cemd2", _native.COMPLEX_PROJECTIONS, x, t, stop, nb_imfs, nbphases, threads,
                                  spline, criterion, sd, s_number, max_iterations))


def cemd2_fix(x: ArrayLike, t: Optional[ArrayLike] = None, iterations: Count = check.ITERATIONS,
              nb_imfs: Count = check.NB_IMFS, nbphases: Count = check.NBPHASES, *,
              threads: int = check.THREADS, spline: str = check.SPLINE) -> Rows:
    """cemd2 with a fixed number of sifting iterations per IMF."""
    return run(check_complex_fixed("cemd2_fix", _native.COMPLEX_PROJECTIONS, x, t, iterations, nb_imfs,
                                   nbphases, threads, spline))
