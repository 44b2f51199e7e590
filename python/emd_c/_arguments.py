"""Checks of the arguments, with the commands' own rules.

Each check raises TypeError for a value of the wrong type and ValueError for
a value out of range, with the text the command gives, the argument named as
in Python (x, t, stop, nb_imfs, nbphases, noise, imfs, nb_freq, ...) and the
function's name in front. The checks run in the commands' order: t, x (or
imfs), the lengths, the other arguments in their positions, and last the
order of t.
"""
import math

import numpy as np

INT_MAX = 2147483647
_REAL_KINDS = "iuf"


class Rejection:
    """Raises the errors of one function, its name in front of every message."""

    def __init__(self, fname):
        self.fname = fname

    def type(self, text):
        return TypeError(f"{self.fname}: {text}")

    def value(self, text):
        return ValueError(f"{self.fname}: {text}")


def _array(value):
    """value as a numpy array, without a copy when it already is one; None
    when numpy cannot make a numeric array of it."""
    try:
        a = np.asarray(value)
    except (TypeError, ValueError):
        return None
    return a if a.dtype.kind in _REAL_KINDS + "c" else None


def _vector_view(a):
    """A row, a column or a scalar as a 1-D array (a view where possible);
    None for any other shape."""
    if a.ndim <= 1:
        return a.reshape(-1)
    if a.ndim == 2 and 1 in a.shape:
        return a.reshape(-1)
    return None


def signal(reject, x, complex_signal):
    """x as a contiguous 1-D float64 (real) or complex128 (complex) array.
    A complex function also takes a real signal (imaginary part 0)."""
    if complex_signal:
        type_text = "x must be a double precision complex vector."
        shape_text = "x must be  a double precision complex vector.."
    else:
        type_text = "x must be  a double precision real vector."
        shape_text = "x must be  a double precision real vector.."
    a = _array(x)
    if a is None or (a.dtype.kind == "c" and not complex_signal):
        raise reject.type(type_text)
    v = _vector_view(a) if a.size else None
    if v is None:
        raise reject.value(shape_text)
    return np.ascontiguousarray(v, dtype=np.complex128 if complex_signal else np.float64)


def instants(reject, t):
    """t as a 1-D float64 array, or None when absent or empty (the instants
    are then 0, 1, ..., n - 1)."""
    text = "t must be either empty or a double precision real vector."
    if t is None:
        return None
    a = _array(t)
    if a is None or a.dtype.kind == "c":
        raise reject.type(text)
    if a.size == 0:
        return None
    v = _vector_view(a)
    if v is None:
        raise reject.value(text)
    return v


def same_length(reject, t, x):
    if t is not None and t.size != x.size:
        raise reject.value("x and t must have the same length.")


def increasing(reject, t):
    """Contiguous float64 instants, each greater than the one before (a NaN
    never is)."""
    if t is None:
        return None
    t = np.ascontiguousarray(t, dtype=np.float64)
    if t.size > 1 and not np.all(t[1:] > t[:-1]):
        raise reject.value("Values in t must be non decreasing")
    return t


def _scalar(reject, value, type_text, many_text=None):
    """One real number, or None for None or an empty value; many_text (a
    ValueError) for more than one number, type_text (a TypeError) for
    anything that is not real numbers."""
    if value is None:
        return None
    a = _array(value)
    if a is None or a.dtype.kind == "c":
        raise reject.type(type_text)
    if a.size == 0:
        return None
    if a.size > 1:
        raise reject.value(many_text or type_text)
    return float(a.reshape(-1)[0])


def _whole_in(v, low, high):
    return math.isfinite(v) and v == math.trunc(v) and low <= v <= high


def stop(reject, value, whole_is_nb_imfs=False):
    """(threshold, tolerance, nb_imfs): one number is a threshold (tolerance
    0.05), two are both, None or an empty value the defaults. With
    whole_is_nb_imfs (emd, no nb_imfs given), one whole number from 1 to
    2147483647 is the most IMFs instead, as emdc takes it; nb_imfs is None
    otherwise."""
    text = "stop must be a real vector of 1 or 2 elements."
    threshold, tolerance = 0.05, 0.05
    if value is None:
        return threshold, tolerance, None
    a = _array(value)
    if a is None or a.dtype.kind == "c":
        raise reject.type(text)
    if a.size == 0:
        return threshold, tolerance, None
    if a.size > 2:
        raise reject.value(text)
    values = [float(v) for v in a.reshape(-1)]
    if whole_is_nb_imfs and len(values) == 1 and _whole_in(values[0], 1.0, INT_MAX):
        return threshold, tolerance, int(values[0])
    threshold = values[0]
    if len(values) == 2:
        tolerance = values[1]
    # Ordered comparisons, as the commands make them: a NaN passes.
    if threshold <= 0:
        raise reject.value("threshold must be a positive number")
    if threshold >= 1:
        raise reject.value("threshold should be lower than 1")
    if tolerance < 0 or tolerance >= 1:
        raise reject.value("tolerance must be a real number in [O,1]")
    # The comparisons above let a NaN through; the engine does not take it.
    if math.isnan(threshold):
        raise reject.value("threshold must be a positive number")
    if math.isnan(tolerance):
        raise reject.value("tolerance must be a real number in [O,1]")
    return threshold, tolerance, None


def real_iterations(reject, value):
    """The iterations of emd_fix: a whole number that fits 32 bits; 0 and
    negative counts mean no sifting."""
    text = "The number of iterations must be a positive integer."
    v = _scalar(reject, value, text)
    if v is None:
        return 10
    if not _whole_in(v, -2147483648.0, 2147483647.0):
        raise reject.value("The number of iterations must be a positive integer")
    return int(v)


def _truncated_or_zero(v):
    return int(v) if -2147483649.0 < v < 2147483648.0 else 0


def complex_iterations(reject, value):
    """The iterations of the complex _fix functions: a whole number from 0
    to 4294967295, beyond 2147483647 held as 2147483647."""
    v = _scalar(reject, value, "The number of iterations must be a positive integer.",
                "The number of iterations must be a positive integer..")
    if v is None:
        return 10
    if not _whole_in(v, 0.0, 4294967295.0):
        raise reject.value(f"{_truncated_or_zero(v)}: The number of iterations must be a positive integer")
    return min(int(v), INT_MAX)


def nb_imfs(reject, value):
    """A whole number from 0 (no limit) to 4294967295, beyond 2147483647
    held as 2147483647."""
    v = _scalar(reject, value, "nb_imfs must be a positive integer.")
    if v is None:
        return 0
    if not _whole_in(v, 0.0, 4294967295.0):
        raise reject.value("nb_imfs must be a positive integer")
    return min(int(v), INT_MAX)


def nbphases(reject, value):
    """The directions of a complex local mean: a whole number from 1 to
    2147483647."""
    v = _scalar(reject, value, "nbphases must be a positive integer.")
    if v is None:
        return 4
    if not _whole_in(v, 1.0, 2147483647.0):
        raise reject.value("nbphases must be a positive integer")
    return int(v)


def threads(reject, value):
    """Engine threads: 0 = the cores available, 1 = the calling thread."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)) or not 0 <= value <= INT_MAX:
        raise reject.value("threads must be a whole number from 0 (the cores available)")
    return int(value)


# ---- The ensembles (eemd, ceemdan) ----

def real_or_complex_signal(reject, x):
    """x as a contiguous 1-D float64 or complex128 array, after its dtype."""
    text = "x must be a double precision real or complex vector."
    a = _array(x)
    if a is None:
        raise reject.type(text)
    v = _vector_view(a) if a.size else None
    if v is None:
        raise reject.value(text)
    return np.ascontiguousarray(v, dtype=np.complex128 if a.dtype.kind == "c" else np.float64)


def noise(reject, value):
    """The noise amplitude relative to the signal's deviation: finite, > 0."""
    v = _scalar(reject, value, "noise must be a positive number.")
    if v is None:
        return 0.2
    if not (math.isfinite(v) and v > 0):
        raise reject.value("noise must be a positive number")
    return v


def positive_count(reject, value, text, default):
    """A whole number from 1 to 2147483647; None or empty: default."""
    v = _scalar(reject, value, text + ".")
    if v is None:
        return default
    if not _whole_in(v, 1.0, INT_MAX):
        raise reject.value(text)
    return int(v)


def ensemble_imfs(reject, value):
    """The IMFs of an ensemble: 0 (the default, floor(log2 n) - 1) or a
    whole number from 1 to 2147483647."""
    if _is_number(value, 0):
        return 0
    return positive_count(reject, value, "nb_imfs must be a positive integer", 0)


def _is_number(value, number):
    """value is a plain real number (no bool, no array) equal to number."""
    return isinstance(value, (int, float, np.integer, np.floating)) and not isinstance(value, bool) and value == number


SEED_MOST = 2**53


def seed(reject, value):
    """A whole number from 0 to 2^53; Python and numpy integers are taken
    exactly (2^53 + 1 does not round to 2^53)."""
    text = "seed must be a whole number from 0 to 2^53"
    a = _array(value) if value is not None else None
    if a is not None and a.dtype.kind in "iu" and a.size == 1:
        v = int(a.reshape(-1)[0])
        if not 0 <= v <= SEED_MOST:
            raise reject.value(text)
        return v
    v = _scalar(reject, value, text + ".")
    if v is None:
        return 0
    if not _whole_in(v, 0.0, float(SEED_MOST)):
        raise reject.value(text)
    return int(v)


def ensemble_nbphases(reject, value, complex_signal):
    """The projections' directions of a complex signal; a real one takes
    no other value than the default."""
    if not complex_signal:
        if value is not None and not _is_number(value, 4):
            raise reject.value("nbphases is only for a complex x.")
        return 4
    return positive_count(reject, value, "nbphases must be a positive integer", 4)


# ---- The Hilbert spectrum (hht, hilbert_spectrum) ----

SPECTRUM_MOST_SAMPLES = 2**30


def imf_rows(reject, imfs):
    """imfs as a C-contiguous 2-D float64 or complex128 array (a vector is
    one row); rows x n with n the samples."""
    text = "imfs must be a double precision matrix, one row per IMF and the residue last."
    a = _array(imfs)
    if a is None:
        raise reject.type(text)
    if a.size == 0 or a.ndim > 2:
        raise reject.value(text)
    a = a.reshape(1, -1) if a.ndim < 2 else a
    if a.shape[0] > INT_MAX:
        raise reject.value(text)
    return np.ascontiguousarray(a, dtype=np.complex128 if a.dtype.kind == "c" else np.float64)


def rows_length(reject, t, rows):
    if t is not None and t.size != rows.shape[1]:
        raise reject.value("The rows of imfs and t must have the same length.")
    if rows.shape[1] > SPECTRUM_MOST_SAMPLES:
        raise reject.value("imfs has too many samples for the spectrum.")


def finite_increasing(reject, t):
    if t is None:
        return None
    t = np.ascontiguousarray(t, dtype=np.float64)
    if not np.all(np.isfinite(t)) or (t.size > 1 and not np.all(t[1:] > t[:-1])):
        raise reject.value("Values in t must be finite and strictly increasing.")
    return t


def nb_freq(reject, value):
    text = "nb_freq must be a positive integer."
    v = _scalar(reject, value, text)
    if v is None:
        return 128
    if not _whole_in(v, 1.0, INT_MAX):
        raise reject.value(text)
    return int(v)


def frequency_range(reject, fmin, fmax):
    """(fmin, fmax), both given and fmin < fmax, or (0, 0): the range chosen."""
    bounds = []
    for name, value in [("fmin", fmin), ("fmax", fmax)]:
        text = f"{name} must be a real number."
        v = _scalar(reject, value, text)
        if v is not None and not math.isfinite(v):
            raise reject.value(text)
        bounds.append(v)
    low, high = bounds
    if (low is None) != (high is None):
        raise reject.value("fmin and fmax must be given together.")
    if low is None:
        return 0.0, 0.0
    if not low < high:
        raise reject.value("fmin must be lower than fmax.")
    return low, high


def nb_time(reject, value):
    """Time bins: 0 for one per sample (at most 1024), else that many."""
    text = "nb_time must be a whole number from 0 (one bin per sample, at most 1024)"
    v = _scalar(reject, value, text)
    if v is None:
        return 0
    if not _whole_in(v, 0.0, INT_MAX):
        raise reject.value(text)
    return int(v)


def sampling_rate(reject, fs, t):
    """The sampling rate in samples per second, or None; never with t."""
    if fs is None:
        return None
    if t is not None:
        raise reject.value("give t or fs, not both")
    if isinstance(fs, bool) or not isinstance(fs, (int, float, np.integer, np.floating)) \
            or not math.isfinite(fs) or fs <= 0:
        raise reject.value(f"fs must be a positive number of samples per second, got {fs!r}")
    return float(fs)
