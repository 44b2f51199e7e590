"""Checks of the arguments.

The ranges and defaults of the options are the library's (its table of
option rules, through _native); what is only Python's is here: turning
values into arrays, and messages that name the argument as Python calls it
and show what was given ("iterations must be at least 1, got 0"). A value
of the wrong type raises TypeError, a value out of range ValueError, each
with the function's name in front. The checks run in the commands' order:
t, x (or imfs), the lengths, the other arguments in their positions, and
last the order of t.
"""
import numpy as np

from . import _native

Rule = _native.Argument
INT_MAX = 2147483647
_REAL_KINDS = "iuf"


def _default(rule):
    return _native.option_default(rule)


# The library's defaults, as the functions' signatures show them.
STOP = (_default(Rule.threshold), _default(Rule.tolerance))
ITERATIONS = int(_default(Rule.iterations))
NB_IMFS = int(_default(Rule.nb_imfs))
NBPHASES = int(_default(Rule.nbphases))
NOISE = _default(Rule.noise)
ENSEMBLE = int(_default(Rule.ensemble))
ENSEMBLE_NB_IMFS = int(_default(Rule.ensemble_nb_imfs))
SEED = int(_default(Rule.seed))
THREADS = int(_default(Rule.threads))
NB_FREQ = int(_default(Rule.nb_freq))
NB_TIME = int(_default(Rule.nb_time))
ALPHA = _default(Rule.alpha)
# The envelopes' curves by name, in the order of the library's emd_spline.
SPLINES = ("natural", "not-a-knot", "pchip", "akima")
SPLINE = SPLINES[int(_default(Rule.spline))]
ENSEMBLE_SPLINE = SPLINES[int(_default(Rule.ensemble_spline))]
MAX_ITERATIONS = int(_default(Rule.max_iterations))
CRITERIA = ("threshold", "cauchy", "s_number", "fixed")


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


def _kind(value):
    """What a value is, for a message: its dtype or its Python type."""
    return str(value.dtype) if isinstance(value, np.ndarray) else type(value).__name__


def _vector_view(a):
    """A row, a column or a scalar as a 1-D array (a view where possible);
    None for any other shape."""
    if a.ndim <= 1 or (a.ndim == 2 and 1 in a.shape):
        return a.reshape(-1)
    return None


def _samples(reject, name, value, what, complex_allowed):
    """value as a 1-D array: TypeError for no numbers (or complex ones where
    they are not allowed), ValueError for no element or another shape."""
    a = _array(value)
    if a is None:
        raise reject.type(f"{name} must be an array of {what}, got {_kind(value)}")
    if a.dtype.kind == "c" and not complex_allowed:
        raise reject.type(f"{name} must be real, got {a.dtype}")
    if a.size == 0:
        raise reject.value(f"{name} is empty")
    v = _vector_view(a)
    if v is None:
        raise reject.value(f"{name} must be a 1-D array of {what}, got shape {a.shape}")
    return v


def signal(reject, x, complex_signal):
    """x as a contiguous 1-D float64 (real) or complex128 (complex) array.
    A complex function also takes a real signal (imaginary part 0)."""
    v = _samples(reject, "x", x, "samples", complex_signal)
    return np.ascontiguousarray(v, dtype=np.complex128 if complex_signal else np.float64)


def real_or_complex_signal(reject, x):
    """x as a contiguous 1-D float64 or complex128 array, after its dtype."""
    v = _samples(reject, "x", x, "samples", True)
    return np.ascontiguousarray(v, dtype=np.complex128 if v.dtype.kind == "c" else np.float64)


def instants(reject, t):
    """t as a 1-D float64 array, or None when absent or empty (the instants
    are then 0, 1, ..., n - 1)."""
    if t is None:
        return None
    a = _array(t)
    if a is not None and a.size == 0 and a.dtype.kind != "c":
        return None
    return _samples(reject, "t", t, "instants", False)


def same_length(reject, t, x):
    if t is not None and t.size != x.size:
        raise reject.value(f"x and t must have the same length, got {x.size} and {t.size}")


def increasing(reject, t):
    """Contiguous float64 instants, finite, each greater than the one before."""
    if t is None:
        return None
    t = np.ascontiguousarray(t, dtype=np.float64)
    if not np.all(np.isfinite(t)) or (t.size > 1 and not np.all(t[1:] > t[:-1])):
        raise reject.value("t must be finite and strictly increasing")
    return t


def _scalar(reject, name, value):
    """One real number, or None for None or an empty value."""
    if value is None:
        return None
    a = _array(value)
    if a is None or a.dtype.kind == "c":
        raise reject.type(f"{name} must be a real number, got {_kind(value)}")
    if a.size == 0:
        return None
    if a.size > 1:
        raise reject.value(f"{name} must be a single number, got shape {a.shape}")
    return float(a.reshape(-1)[0])


def _checked(reject, rule, name, v):
    """v when the library's rule takes it."""
    message = _native.option_refusal(rule, v, name)
    if message is not None:
        raise reject.value(message)
    return v


def _count(reject, rule, name, value):
    """A whole number under rule, the rule's default for None or empty."""
    v = _scalar(reject, name, value)
    return int(_default(rule) if v is None else _checked(reject, rule, name, v))


def stop(reject, value, whole_is_nb_imfs=False):
    """(threshold, tolerance, nb_imfs): one number is a threshold, two are
    both, None or an empty value the defaults. With whole_is_nb_imfs (emd,
    no nb_imfs given), one whole number from 1 to 2147483647 is the most
    IMFs instead, as emdc takes it; nb_imfs is None otherwise."""
    threshold, tolerance = STOP
    if value is None:
        return threshold, tolerance, None
    a = _array(value)
    if a is None or a.dtype.kind == "c":
        raise reject.type(f"stop must be a threshold or (threshold, tolerance), got {_kind(value)}")
    if a.size == 0:
        return threshold, tolerance, None
    if a.size > 2:
        raise reject.value(f"stop must be a threshold or (threshold, tolerance), got {a.size} values")
    values = [float(v) for v in a.reshape(-1)]
    as_count = whole_is_nb_imfs and len(values) == 1
    if as_count and _native.option_refusal(Rule.stop_nb_imfs, values[0], "stop") is None:
        return threshold, tolerance, int(values[0])
    threshold = _checked(reject, Rule.threshold, "threshold", values[0])
    if len(values) == 2:
        tolerance = _checked(reject, Rule.tolerance, "tolerance", values[1])
    return threshold, tolerance, None


def iterations(reject, value):
    """Sifting iterations per IMF: at least 1."""
    return _count(reject, Rule.iterations, "iterations", value)


def nb_imfs(reject, value):
    """The most IMFs: 0 (no limit) up; past 2147483647 held as 2147483647."""
    return min(_count(reject, Rule.nb_imfs, "nb_imfs", value), INT_MAX)


def nbphases(reject, value):
    """The directions of a complex local mean: 1 up."""
    return _count(reject, Rule.nbphases, "nbphases", value)


def threads(reject, value):
    """Engine threads: 0 = the cores available, 1 = the calling thread."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise reject.type(f"threads must be an integer, got {_kind(value)}")
    return int(_checked(reject, Rule.threads, "threads", float(value)))


def spline(reject, value):
    """The envelopes' curve by name, as the engine numbers it."""
    if not isinstance(value, str):
        raise reject.type(f"spline must be a string, got {_kind(value)}")
    code = _native.spline_from_name(value)
    if code < 0:
        raise reject.value(f"spline must be one of {', '.join(SPLINES)}, got {value!r}")
    return code
class Criterion:
    """The checked ending of a real decomposition: the engine's ending and
    criterion, and the bounds it reads."""

    def __init__(self, ending, criterion, sd, s_number, max_iterations):
        self.ending, self.criterion = ending, criterion
        self.sd, self.s_number, self.max_iterations = sd, s_number, max_iterations


def criterion(reject, name, sd, s_number, max_iterations):
    """One of CRITERIA, sd only with "cauchy" and s_number only with
    "s_number" (None: the library's defaults); max_iterations at least 1."""
    if not isinstance(name, str) or name not in CRITERIA:
        raise reject.value(f"criterion must be one of {', '.join(CRITERIA)}, got {name!r}")
    for given, owner, arg in [(sd, "cauchy", "sd"), (s_number, "s_number", "s_number")]:
        if given is not None and name != owner:
            raise reject.value(f"{arg} applies to criterion='{owner}', got criterion={name!r}")
    bound = _scalar(reject, "sd", sd)
    bound = _default(Rule.sd) if bound is None else _checked(reject, Rule.sd, "sd", bound)
    count = _count(reject, Rule.s_number, "s_number", s_number)
    longest = _count(reject, Rule.max_iterations, "max_iterations", max_iterations)
    ending = _native.FIXED_ITERATIONS if name == "fixed" else _native.STOPPING_TEST
    engine = {"cauchy": _native.CAUCHY, "s_number": _native.S_NUMBER}.get(name, _native.THRESHOLD)
    return Criterion(ending, engine, bound, count, longest)


# ---- The ensembles (eemd, ceemdan) ----

def noise(reject, value):
    """The noise amplitude relative to the signal's deviation: finite, > 0."""
    v = _scalar(reject, "noise", value)
    return NOISE if v is None else _checked(reject, Rule.noise, "noise", v)


def ensemble(reject, value):
    return _count(reject, Rule.ensemble, "ensemble", value)


def _is_number(value, number):
    """value is a plain real number (no bool, no array) equal to number."""
    return isinstance(value, (int, float, np.integer, np.floating)) and not isinstance(value, bool) and value == number


def ensemble_imfs(reject, value):
    """The IMFs of an ensemble: 0 (the default, floor(log2 n) - 1) or a
    whole number from 1 up."""
    if _is_number(value, ENSEMBLE_NB_IMFS):
        return ENSEMBLE_NB_IMFS
    return _count(reject, Rule.ensemble_nb_imfs, "nb_imfs", value)


def seed(reject, value):
    """A whole number from 0 to 2^53; Python and numpy integers are taken
    exactly (2^53 + 1 does not round to 2^53)."""
    a = _array(value) if value is not None else None
    if a is not None and a.dtype.kind in "iu" and a.size == 1:
        v = int(a.reshape(-1)[0])
        high = int(_native.option_bounds(Rule.seed)[1])
        if v > high:  # as a double, 2^53 + 1 would round back into the range
            raise reject.value(f"seed must be at most {high}, got {v}")
        _checked(reject, Rule.seed, "seed", float(v))
        return v
    return _count(reject, Rule.seed, "seed", value)


def ensemble_nbphases(reject, value, complex_signal):
    """The projections' directions of a complex signal; a real one takes
    no other value than the default."""
    if not complex_signal:
        if value is not None and not _is_number(value, NBPHASES):
            raise reject.value(f"nbphases applies to a complex x only, got {value!r} for a real x")
        return NBPHASES
    return nbphases(reject, value)


# ---- The Hilbert spectrum (hht, hilbert_spectrum) ----

SPECTRUM_MOST_SAMPLES = 2**30


def imf_rows(reject, imfs):
    """imfs as a C-contiguous 2-D float64 or complex128 array (a vector is
    one row); rows x n with n the samples."""
    a = _array(imfs)
    if a is None:
        raise reject.type(f"imfs must be an array of rows, got {_kind(imfs)}")
    if a.size == 0:
        raise reject.value("imfs is empty")
    if a.ndim > 2 or (a.ndim == 2 and a.shape[0] > INT_MAX):
        raise reject.value(f"imfs must be a 2-D array, one row per IMF, got shape {a.shape}")
    a = a.reshape(1, -1) if a.ndim < 2 else a
    return np.ascontiguousarray(a, dtype=np.complex128 if a.dtype.kind == "c" else np.float64)


def rows_length(reject, t, rows):
    if t is not None and t.size != rows.shape[1]:
        raise reject.value(f"imfs and t must have the same length, got rows of {rows.shape[1]} and {t.size} "
                           "instants")
    if rows.shape[1] > SPECTRUM_MOST_SAMPLES:
        raise reject.value(f"imfs must have at most {SPECTRUM_MOST_SAMPLES} samples per row, got {rows.shape[1]}")


def nb_freq(reject, value):
    return _count(reject, Rule.nb_freq, "nb_freq", value)


def frequency_range(reject, fmin, fmax):
    """(fmin, fmax), both given and fmin < fmax, or (0, 0): the range chosen."""
    bounds = []
    for rule, name, value in [(Rule.fmin, "fmin", fmin), (Rule.fmax, "fmax", fmax)]:
        v = _scalar(reject, name, value)
        bounds.append(None if v is None else _checked(reject, rule, name, v))
    low, high = bounds
    if (low is None) != (high is None):
        raise reject.value("fmin and fmax must be given together")
    if low is None:
        return 0.0, 0.0
    if not low < high:
        raise reject.value(f"fmin must be lower than fmax, got {low} and {high}")
    return low, high


def hht_method(reject, value, rows):
    """The engine's code of method ("hilbert", "nht", "dq" or "zc"); real
    rows must have the samples it needs."""
    code = _native.hht_method_from_name(value) if isinstance(value, str) else -1
    if code < 0:
        text = f"method must be 'hilbert', 'nht', 'dq' or 'zc', got {value!r}"
        raise reject.type(text) if not isinstance(value, str) else reject.value(text)
    need = _native.hht_method_min_samples(code)
    if rows.dtype.kind != "c" and rows.shape[1] < need:
        raise reject.value(f"method {value!r} needs rows of at least {need} samples, got {rows.shape[1]}")
    return code


def alpha(reject, value):
    """The white-noise test's level, under the library's rule."""
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise reject.type(f"alpha must be a number, got {_kind(value)}")
    return _checked(reject, Rule.alpha, "alpha", float(value))


def nb_time(reject, value):
    """Time bins: 0 for one per sample (at most 1024), else that many."""
    return _count(reject, Rule.nb_time, "nb_time", value)


def sampling_rate(reject, fs, t):
    """The sampling rate in samples per second, or None; never with t."""
    if fs is None:
        return None
    if t is not None:
        raise reject.value("t and fs must not be given together")
    if isinstance(fs, bool) or not isinstance(fs, (int, float, np.integer, np.floating)):
        raise reject.type(f"fs must be a real number, got {_kind(fs)}")
    return _checked(reject, Rule.fs, "fs", float(fs))


# ---- Masked sifting ----

MASK_PHASES = int(_default(Rule.mask_phases))


def _reals(reject, name, value):
    """value as a 1-D float64 array of real numbers (one number is one
    element), or None for None or an empty value."""
    if value is None:
        return None
    a = _array(value)
    if a is None or a.dtype.kind == "c" or isinstance(value, (bool, str)):
        raise reject.type(f"{name} must be a real number or a sequence of them, got {_kind(value)}")
    if a.size == 0:
        return None
    if a.ndim > 1:
        raise reject.value(f"{name} must be a number or a 1-D sequence, got shape {a.shape}")
    return np.ascontiguousarray(a.reshape(-1), dtype=np.float64)


def nyquist(n, t, fs):
    """The highest mask frequency: fs / 2, or half the mean sampling rate
    of t (of the sample indices without t), as the library takes it."""
    if fs is not None:
        return fs / 2.0
    if t is None:
        return 0.5
    span = float(t[-1]) - float(t[0])
    return (n - 1) / (2.0 * span) if span > 0 else np.inf


def mask_frequencies(reject, masks, top):
    """The masks' frequencies, each > 0 and at most top, or None (the
    automatic rule) for None or an empty value."""
    f = _reals(reject, "masks", masks)
    if f is None:
        return None
    for k, v in enumerate(f):
        name = f"masks[{k}]" if f.size > 1 else "masks"
        _checked(reject, Rule.mask_frequency, name, float(v))
        if v > top:
            raise reject.value(f"{name} must be at most the Nyquist frequency {top!r}, got {float(v)!r}")
    return f


def mask_amplitudes(reject, amplitude, masks):
    """None (the residue's deviation), one amplitude for every mask, or one
    per mask; each finite and at least 0."""
    a = _reals(reject, "amplitude", amplitude)
    if a is None:
        return None
    if a.size > 1 and (masks is None or a.size != masks.size):
        wanted = "one number with automatic masks" if masks is None else f"one number or one per mask ({masks.size})"
        raise reject.value(f"amplitude must be {wanted}, got {a.size}")
    for k, v in enumerate(a):
        _checked(reject, Rule.mask_amplitude, f"amplitude[{k}]" if a.size > 1 else "amplitude", float(v))
    return a


def mask_phases(reject, value):
    return _count(reject, Rule.mask_phases, "phases", value)
