"""The decompositions as objects: each made once with its options, then
applied to any number of signals, one at a time (decompose) or many at once
across the cores (decompose_many)."""
from abc import ABC, abstractmethod
from typing import Any, Callable, Dict, List, Optional, Sequence, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _arguments as check
from . import _native
from .decompose import (Checked, Count, Stop, check_complex_fixed, check_complex_stop, check_emd,
                        finish, run)
from .decomposition import Decomposition
from .ensemble import check_ensemble, run_ensemble
from .masks import Frequencies, check_mask_sift, run_mask_sift
from .multivariate import memd

__all__ = ["EMD", "ComplexEMD", "EEMD", "CEEMDAN", "MEMD", "MaskSift", "decompose_many"]

Progress = Union[bool, Callable[[int, int], Any], None]
Signals = Union[np.ndarray, Sequence[ArrayLike]]


class _Method(ABC):
    """What the four classes share: decompose() and decompose_many() over
    a function's checks."""

    name = ""
    # Warnings are raised from the engine's results, three calls below the
    # caller of decompose() and decompose_many().
    _caller = 4

    @abstractmethod
    def _check(self, x: ArrayLike, t: Optional[ArrayLike], threads: Optional[int] = None) -> Checked:
        """x and t checked with the options, for `threads` (None: the object's)."""

    def _check_sampled(self, x: ArrayLike, t: Optional[ArrayLike], fs: Optional[float],
                       threads: Optional[int] = None) -> Checked:
        """_check of a signal sampled at t or at the rate fs: the evenly
        spaced samples need no instants."""
        return self._check(x, _time(self.name, t, fs), threads)

    def _run(self, checked: Checked):
        return run(checked, stacklevel=self._caller)

    @abstractmethod
    def _run_many(self, checked: List[Checked], threads: int, progress: Optional[Callable[[int, int], Any]]):
        """The rows of every checked signal, on `threads` threads."""

    @property
    def options(self) -> Dict[str, Any]:
        """The options the object was made with."""
        return dict(self._options)

    def __repr__(self) -> str:
        return f"{type(self).__name__}({', '.join(f'{k}={v!r}' for k, v in self._options.items())})"

    def decompose(self, x: ArrayLike, t: Optional[ArrayLike] = None, fs: Optional[float] = None) -> Decomposition:
        """The decomposition of the signal x, sampled at the instants t
        (None: 0, 1, ..., n - 1) or at the rate fs (samples per second:
        times and frequencies are then in seconds and Hz)."""
        checked = self._check_sampled(x, t, fs)
        rows, iterations = self._run(checked)
        return self._result(checked, rows, iterations, fs)

    def decompose_many(self, X: Signals, threads: int = 0, progress: Progress = None, fs: Optional[float] = None
                       ) -> List[Decomposition]:
        """The decompositions of many signals: the rows of a (signals, n)
        array, or a list of arrays of any lengths (a 1-D array is one
        signal). The signals run side by side on `threads` threads (0: the
        cores available), each whole on one thread, so that each gives the
        bits of decompose(). progress: a callable taking (done, total), or
        True for a tqdm bar. The interpreter's lock is released throughout;
        Ctrl-C stops the batch with KeyboardInterrupt."""
        _time("decompose_many", None, fs)
        signals = list(X) if not isinstance(X, np.ndarray) or X.ndim != 1 else [X]
        checked = []
        for i, x in enumerate(signals):
            try:
                checked.append(self._check_sampled(x, None, fs, threads=1))
            except (TypeError, ValueError) as e:
                raise type(e)(f"decompose_many: signal {i}: {e}") from None
        workers = check.threads(check.Rejection("decompose_many"), threads)
        with _reporter(progress, len(checked)) as report:
            results = self._run_many(checked, workers, report)
        return [self._result(c, rows, iterations, fs) for c, (rows, iterations) in zip(checked, results)]

    def _result(self, checked: Checked, rows: np.ndarray, iterations: np.ndarray, fs: Optional[float]):
        return Decomposition.from_rows(rows, iterations, t=checked.t, fs=fs, signal=checked.x, method=self.name,
                                       options=self.options)


def _time(name: str, t: Optional[ArrayLike], fs: Optional[float]) -> Optional[ArrayLike]:
    """The instants the engine gets: t, or none with fs (the samples are
    evenly spaced, whatever their unit)."""
    return t if check.sampling_rate(check.Rejection(name), fs, t) is None else None


class _reporter:
    """progress as the compiled batch calls it: None, the callable given, or
    a tqdm bar's update when progress is True (and tqdm is installed)."""

    def __init__(self, progress: Progress, total: int) -> None:
        self.bar = None
        self.call = None
        if progress is True:
            try:
                from tqdm.auto import tqdm
            except ImportError:
                return
            self.bar = tqdm(total=total, unit="signal")
            self.call = lambda done, _total: self.bar.update(done - self.bar.n)
        elif callable(progress):
            self.call = progress
        elif progress not in (None, False):
            raise TypeError(f"decompose_many: progress must be a callable, True or None, got {progress!r}")

    def __enter__(self):
        return self.call

    def __exit__(self, *exc):
        if self.bar is not None:
            self.bar.close()
        return False


def _plain_many(checked: List[Checked], threads: int, progress) -> list:
    """The batch of the six decompositions: every signal has the same plan."""
    if not checked:
        return []
    plan = checked[0].plan
    raw = _native.decompose_many([c.x for c in checked], [c.t for c in checked], plan.kind, plan.ending,
                                 plan.threshold, plan.tolerance, plan.iterations, plan.nb_imfs, plan.nbphases,
                                 plan.unsifted_ends, plan.spline, plan.criterion, plan.sd, plan.s_number,
                                 plan.max_iterations, threads, progress)
    return [finish(c.reject, *r, stacklevel=_Method._caller) for c, r in zip(checked, raw)]


def _unsifted_ends(checked: Checked, ends: bool) -> Checked:
    """checked with its plan ending the decomposition at a residue that
    passes the stopping test unsifted, when ends is true."""
    return checked._replace(plan=checked.plan._replace(unsifted_ends=bool(ends)))


class EMD(_Method):
    """Empirical mode decomposition of a real signal.

    stop: the stopping test's threshold, or (threshold, tolerance), each in
    [0, 1); iterations: instead of the stopping test, a fixed number of
    sifting iterations per IMF, at least 1 (fewer when the extrema run
    out); nb_imfs: most IMFs, 0 for no limit; unsifted_ends: with the
    stopping test, a residue that already passes it before any sifting ends
    the decomposition, as in earlier versions (by default it is kept as an
    IMF with 0 iterations, a tone being one); criterion, sd, s_number,
    max_iterations: how the stopping test ends an IMF, as emd_c.emd takes
    them; threads: the engine's threads for one decomposition (0: the cores
    available; the rows are the same for any count); spline: the envelopes'
    curve, "natural" (emdc's), "not-a-knot", "pchip" or "akima".
    """

    name = "EMD"

    def __init__(self, stop: Stop = check.STOP, iterations: Optional[int] = None, nb_imfs: Count = check.NB_IMFS, *,
                 unsifted_ends: bool = False, criterion: str = "threshold", sd: Optional[float] = None,
                 s_number: Optional[int] = None, max_iterations: int = check.MAX_ITERATIONS,
                 threads: int = check.THREADS, spline: str = check.SPLINE) -> None:
        self._options = dict(stop=stop, iterations=iterations, nb_imfs=nb_imfs, unsifted_ends=unsifted_ends,
                             criterion=criterion, sd=sd, s_number=s_number, max_iterations=max_iterations,
                             threads=threads, spline=spline)

    def _check(self, x, t, threads=None):
        o = self._options
        workers = o["threads"] if threads is None else threads
        # iterations alone is the fixed ending, as emd_fix takes it.
        criterion = "fixed" if o["iterations"] is not None and o["criterion"] == "threshold" else o["criterion"]
        checked = check_emd("EMD", x, t, o["stop"], o["nb_imfs"], workers, o["spline"], criterion, o["sd"],
                            o["s_number"], o["max_iterations"], o["iterations"])
        return _unsifted_ends(checked, o["unsifted_ends"]) if criterion != "fixed" else checked

    _run_many = staticmethod(_plain_many)


def _side_by_side(run_one, checked, threads, progress) -> list:
    """run_one over the checked signals on `threads` threads (0: the cores
    available), each signal on one; the engine releases the interpreter's
    lock, so that the signals do run side by side."""
    from concurrent.futures import ThreadPoolExecutor

    results = [None] * len(checked)
    with ThreadPoolExecutor(max_workers=threads or None) as pool:
        futures = {pool.submit(run_one, c): k for k, c in enumerate(checked)}
        for done, future in enumerate(futures, 1):
            results[futures[future]] = future.result()
            if progress is not None:
                progress(done, len(checked))
    return results


class MaskSift(_Method):
    """Masked sifting of a real signal, against mode mixing: IMF k the mean
    of the IMFs of the residue with the mask a_k sin(2 pi f_k t + 2 pi p /
    phases) added, p = 0 .. phases - 1; masks, amplitude and phases as
    emd_c.mask_sift takes them (masks None: the automatic rule), in Hz when
    decompose() is given fs. The other options as EMD's.
    """

    name = "MaskSift"

    def __init__(self, masks: Frequencies = None, amplitude: Frequencies = None, *, phases: int = check.MASK_PHASES,
                 stop: Stop = check.STOP, iterations: Optional[int] = None, nb_imfs: Count = check.NB_IMFS,
                 criterion: str = "threshold", sd: Optional[float] = None, s_number: Optional[int] = None,
                 max_iterations: int = check.MAX_ITERATIONS, threads: int = check.THREADS,
                 spline: str = check.SPLINE) -> None:
        self._options = dict(masks=masks, amplitude=amplitude, phases=phases, stop=stop, iterations=iterations,
                             nb_imfs=nb_imfs, criterion=criterion, sd=sd, s_number=s_number,
                             max_iterations=max_iterations, threads=threads, spline=spline)

    def _check(self, x, t, threads=None, fs=None):
        o = self._options
        workers = o["threads"] if threads is None else threads
        criterion = "fixed" if o["iterations"] is not None and o["criterion"] == "threshold" else o["criterion"]
        return check_mask_sift(self.name, x, t, fs, o["masks"], o["amplitude"], o["phases"], o["stop"],
                               o["nb_imfs"], criterion, o["sd"], o["s_number"], o["max_iterations"],
                               o["iterations"], o["spline"], workers)

    def _check_sampled(self, x, t, fs, threads=None):
        # The masks' frequencies are in Hz with fs: the rate goes to the engine.
        return self._check(x, t, threads, fs)

    def _run(self, checked):
        return run_mask_sift(checked, stacklevel=self._caller)

    def _run_many(self, checked, threads, progress):
        return _side_by_side(self._run, checked, threads, progress)


class ComplexEMD(_Method):
    """Empirical mode decomposition of a complex signal (a curve in the
    plane; a real signal is taken as complex).

    kind: "projections", the local mean from the real envelopes of the
    signal's projections on nbphases directions, or "curves", from
    envelope curves on those directions. The other options as EMD's
    (criterion, sd, s_number and max_iterations as emd_c.cemd takes them;
    spline: the curve of each coordinate); nbphases: the directions, at
    least 1.
    """

    name = "ComplexEMD"
    KINDS = {"projections": _native.COMPLEX_PROJECTIONS, "curves": _native.COMPLEX_CURVES}

    def __init__(self, kind: str = "projections", stop: Stop = check.STOP, iterations: Optional[int] = None,
                 nb_imfs: Count = check.NB_IMFS, nbphases: Count = check.NBPHASES, *, unsifted_ends: bool = False,
                 criterion: str = "threshold", sd: Optional[float] = None, s_number: Optional[int] = None,
                 max_iterations: int = check.MAX_ITERATIONS, threads: int = check.THREADS,
                 spline: str = check.SPLINE) -> None:
        if kind not in self.KINDS:
            raise ValueError(f"ComplexEMD: kind must be 'projections' or 'curves', got {kind!r}")
        self._options = dict(kind=kind, stop=stop, iterations=iterations, nb_imfs=nb_imfs, nbphases=nbphases,
                             unsifted_ends=unsifted_ends, criterion=criterion, sd=sd, s_number=s_number,
                             max_iterations=max_iterations, threads=threads, spline=spline)

    def _check(self, x, t, threads=None):
        o = self._options
        workers = o["threads"] if threads is None else threads
        kind = self.KINDS[o["kind"]]
        criterion = o["criterion"]
        # iterations alone, or criterion "fixed", is the fixed ending.
        if o["iterations"] is None and criterion != "fixed":
            checked = check_complex_stop("ComplexEMD", kind, x, t, o["stop"], o["nb_imfs"], o["nbphases"], workers,
                                         o["spline"], criterion, o["sd"], o["s_number"], o["max_iterations"])
            return _unsifted_ends(checked, o["unsifted_ends"])
        if criterion not in ("threshold", "fixed"):
            raise ValueError(f"ComplexEMD: iterations applies to criterion='fixed', got criterion={criterion!r}")
        iterations = check.ITERATIONS if o["iterations"] is None else o["iterations"]
        return check_complex_fixed("ComplexEMD", kind, x, t, iterations, o["nb_imfs"], o["nbphases"], workers,
                                   o["spline"])

    _run_many = staticmethod(_plain_many)


class _Ensemble(_Method):
    method = 0

    def __init__(self, noise: float = check.NOISE, ensemble: Count = check.ENSEMBLE,
                 iterations: Count = check.ITERATIONS, nb_imfs: Count = check.ENSEMBLE_NB_IMFS, seed: int = check.SEED,
                 nbphases: Optional[int] = None, *, threads: int = check.THREADS,
                 spline: str = check.ENSEMBLE_SPLINE) -> None:
        self._options = dict(noise=noise, ensemble=ensemble, iterations=iterations, nb_imfs=nb_imfs, seed=seed,
                             nbphases=nbphases, threads=threads, spline=spline)

    def _check(self, x, t, threads=None):
        o = self._options
        workers = o["threads"] if threads is None else threads
        return check_ensemble(self.name, self.method, x, t, o["noise"], o["ensemble"], o["iterations"],
                              o["nb_imfs"], o["seed"], o["nbphases"], workers, o["spline"])

    def _run(self, checked):
        return run_ensemble(checked, stacklevel=self._caller)

    @staticmethod
    def _run_many(checked, threads, progress):
        groups = {}
        for k, c in enumerate(checked):
            groups.setdefault(c.x.dtype.kind == "c", []).append(k)
        results = [None] * len(checked)
        # Real and complex signals are two batches of the compiled half.
        for is_complex, members in groups.items():
            plan = checked[members[0]].plan
            raw = _native.ensemble_many([checked[k].x for k in members], [checked[k].t for k in members],
                                        is_complex, plan.method, plan.noise, plan.ensemble, plan.iterations,
                                        plan.nb_imfs, plan.seed, plan.nbphases, plan.spline, threads,
                                        progress if len(groups) == 1 else None)
            for k, r in zip(members, raw):
                results[k] = finish(checked[k].reject, *r, stacklevel=_Method._caller)
        return results


class EEMD(_Ensemble):
    """Ensemble EMD of a real or complex signal: the mean over `ensemble`
    members of the decompositions of x + noise * sd(x) * w into nb_imfs
    IMFs (0: floor(log2 n) - 1) with `iterations` sifting iterations each,
    the noises w in pairs (+w, -w) drawn from seed (the same rows on every
    run and for any threads). A complex x gets circular complex noise and
    the local mean of its projections on nbphases directions (None: 4).
    """

    name = "EEMD"
    method = _native.EEMD


class CEEMDAN(_Ensemble):
    """Improved complete EEMD with adaptive noise: each IMF the residue less
    the members' mean local mean of the residue with the noises' own IMF of
    that order added; the rows add up to x, and there are fewer than
    nb_imfs when the residue runs out of extrema. Options as EEMD's.
    """

    name = "CEEMDAN"
    method = _native.CEEMDAN


class _Channels:
    """A multichannel signal as MEMD runs it: X (channels, n), t, threads."""

    def __init__(self, x, t, threads):
        self.x, self.t, self.threads = x, t, threads


class MEMD(_Method):
    """Multivariate EMD of signals of shape (channels, n), the options of
    memd. Each Decomposition holds imfs (k, channels, n) and the residue
    (channels, n). decompose_many runs the signals side by side, each on
    one thread (the rows are the same bits as decompose's).
    """

    name = "MEMD"

    def __init__(self, ndirs: Optional[int] = None, iterations: int = 10, nb_imfs: int = 0, noise_channels: int = 0,
                 seed: int = 0, *, criterion=None, max_iterations: int = 1000, noise: float = 1.0,
                 threads: int = check.THREADS) -> None:
        self._options = dict(ndirs=ndirs, iterations=iterations, nb_imfs=nb_imfs, noise_channels=noise_channels,
                             seed=seed, criterion=criterion, max_iterations=max_iterations, noise=noise,
                             threads=threads)

    def _check(self, x, t, threads=None):
        return _Channels(x, t, self._options["threads"] if threads is None else threads)

    def _run(self, checked):
        options = dict(self._options, threads=checked.threads)
        return memd(checked.x, checked.t, **options)

    def _run_many(self, checked, threads, progress):
        return _side_by_side(self._run, checked, threads, progress)

    def _result(self, checked, rows, iterations, fs):
        return Decomposition.from_rows(rows, iterations, t=checked.t, fs=fs, signal=np.asarray(checked.x),
                                       method=self.name, options=self.options)


def decompose_many(X: Signals, threads: int = 0, progress: Progress = None, method: Optional[_Method] = None,
                   fs: Optional[float] = None) -> List[Decomposition]:
    """method.decompose_many(X, threads, progress, fs), method EMD() by default."""
    return (method if method is not None else EMD()).decompose_many(X, threads=threads, progress=progress, fs=fs)
