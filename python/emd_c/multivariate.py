"""Multivariate EMD: many channels decomposed together, so that IMF k is the
same scale in every channel, and its noise-assisted form.

memd returns (imfs, iterations): imfs of shape (rows, channels, n), one row
per IMF in the order found and the residue last; iterations holds the
sifting iterations of each IMF (one entry fewer than the rows). The rows are
the same bits for any threads. The interpreter's lock is released during
the decomposition, and Ctrl-C stops it with KeyboardInterrupt.
"""
import numpy as np

from . import _arguments as check
from . import _native

__all__ = ["memd"]


def _channels(reject, X):
    """X as a C-contiguous float64 (channels, n) array of finite samples."""
    if isinstance(X, (list, tuple)) and X and all(np.ndim(row) == 1 for row in X):
        lengths = sorted({len(row) for row in X})
        if len(lengths) > 1:
            raise reject.value(f"X: the channels have different lengths ({', '.join(map(str, lengths))})")
    try:
        a = np.asarray(X)
    except (TypeError, ValueError):
        raise reject.type("X must be a real array of shape (channels, n)") from None
    if a.dtype.kind not in "iuf":
        raise reject.type(f"X must be a real array of shape (channels, n), not of {a.dtype}")
    if a.ndim == 1:
        a = a.reshape(1, -1)
    if a.ndim != 2:
        raise reject.value(f"X must have shape (channels, n), got {a.ndim} dimensions")
    if a.shape[0] < 1:
        raise reject.value("X must hold at least 1 channel, got 0")
    if a.shape[1] < 1:
        raise reject.value("X must hold at least 1 sample per channel, got 0")
    a = np.ascontiguousarray(a, dtype=np.float64)
    finite = np.isfinite(a).all(axis=1)
    if not finite.all():
        raise reject.value(f"X: channel {int(np.argmin(finite))} holds NaN or infinite samples")
    return a


def _count(reject, rule, name, value):
    """A whole number under the library's rule for it."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise reject.value(f"{name} must be a whole number, got {value!r}")
    message = _native.option_refusal(rule, float(value), name)
    if message is not None:
        raise reject.value(message)
    return int(value)


def _criterion(reject, criterion):
    """None (a fixed number of iterations) or threshold, or (threshold,
    tolerance): 0 < threshold < 1, 0 <= tolerance < 1."""
    if criterion is None:
        return None
    values = np.atleast_1d(np.asarray(criterion, dtype=object))
    if values.size not in (1, 2) or not all(
            isinstance(v, (int, float, np.integer, np.floating)) and not isinstance(v, bool) for v in values):
        raise reject.value(f"criterion must be threshold or (threshold, tolerance), got {criterion!r}")
    threshold = float(values[0])
    tolerance = float(values[1]) if values.size == 2 else 0.05
    for rule, name, v in [(check.Rule.threshold, "threshold", threshold), (check.Rule.tolerance, "tolerance", tolerance)]:
        message = _native.option_refusal(rule, v, f"criterion: {name}")
        if message is not None:
            raise reject.value(message)
    return threshold, tolerance


def memd(X, t=None, ndirs=None, iterations=10, nb_imfs=0, noise_channels=0, seed=0, *, criterion=None,
         max_iterations=1000, noise=1.0, threads=0):
    """Multivariate EMD of X, shape (channels, n) (a 1-D X is one channel).

    Each sifting projects the candidate on ndirs directions of the
    channels' space (None: max(64, 2 * (channels + noise_channels))) and
    takes the mean of the envelope curves through the candidate at each
    projection's extrema. Sifting ends after `iterations` siftings, or, with
    criterion = threshold or (threshold, tolerance), when at most n *
    tolerance samples have a mean norm above threshold times the envelopes'
    amplitude (at most max_iterations siftings). nb_imfs: most IMFs, 0 for
    no limit. noise_channels > 0 adds that many channels of white noise
    (standard deviation noise times X's RMS, drawn from seed) to the
    decomposition and leaves them out of the rows: noise-assisted MEMD.
    t: the sampling instants, strictly increasing (None: 0, 1, ..., n - 1).
    """
    reject = check.Rejection("memd")
    x = _channels(reject, X)
    if t is not None:
        t = np.ascontiguousarray(np.asarray(t, dtype=np.float64).reshape(-1))
        if t.size != x.shape[1]:
            raise reject.value(f"t must hold one instant per sample ({x.shape[1]}), got {t.size}")
        if not (np.isfinite(t).all() and (t.size < 2 or np.all(t[1:] > t[:-1]))):
            raise reject.value("t must be finite and strictly increasing")
    Rule = check.Rule
    directions = 0 if ndirs is None else _count(reject, Rule.ndirs, "ndirs", ndirs)
    count = _count(reject, Rule.multivariate_iterations, "iterations", iterations)
    most = _count(reject, Rule.nb_imfs, "nb_imfs", nb_imfs)
    extra = _count(reject, Rule.noise_channels, "noise_channels", noise_channels)
    start = check.seed(reject, seed)
    stop = _criterion(reject, criterion)
    longest = _count(reject, Rule.max_iterations, "max_iterations", max_iterations)
    if not isinstance(noise, (int, float, np.integer, np.floating)) or isinstance(noise, bool):
        raise reject.value(f"noise must be a number, got {noise!r}")
    message = _native.option_refusal(Rule.channel_noise, float(noise), "noise")
    if message is not None:
        raise reject.value(message)
    workers = check.threads(reject, threads)
    ending = _native.FIXED_ITERATIONS if stop is None else _native.STOPPING_TEST
    threshold, tolerance = stop if stop is not None else (0.05, 0.05)
    try:
        imfs, counts, _ = _native.multivariate(t, x, ending, threshold, tolerance, longest, count, most, directions,
                                               extra, float(noise), start, workers)
    except ValueError as e:
        raise reject.value(str(e)) from None
    # The engine counts the residue's row too (0).
    return imfs.reshape(imfs.shape[0], x.shape[0], x.shape[1]), counts[:-1].copy()
