"""The noise-assisted decompositions, named after the commands eemdc and
ceemdanc, with the same defaults.

Each returns (imfs, iterations): imfs has nb_imfs rows of IMFs (ceemdan:
fewer when the residue runs out of extrema) and the residue as its last row,
float64 for a real x and complex128 for a complex one; iterations holds the
sifting iterations of each IMF summed over the members. The noise of every
member depends only on seed, so the rows are the same bits for any threads.
The interpreter's lock is released during the run, and Ctrl-C stops it with
KeyboardInterrupt.
"""
from typing import NamedTuple, Optional

from numpy.typing import ArrayLike

from . import _arguments as check
from . import _native
from .decompose import Checked, Count, Rows, finish

__all__ = ["eemd", "ceemdan"]


class EnsemblePlan(NamedTuple):
    """The checked options of one ensemble decomposition."""
    method: int
    noise: float
    ensemble: int
    iterations: int
    nb_imfs: int
    seed: int
    nbphases: int
    threads: int
    spline: int


def check_ensemble(fname, method, x, t, noise, ensemble, iterations, nb_imfs, seed, nbphases, threads,
                   spline=check.ENSEMBLE_SPLINE) -> Checked:
    reject = check.Rejection(fname)
    t = check.instants(reject, t)
    x = check.real_or_complex_signal(reject, x)
    check.same_length(reject, t, x)
    amplitude = check.noise(reject, noise)
    members = check.ensemble(reject, ensemble)
    count = check.iterations(reject, iterations)
    most = check.ensemble_imfs(reject, nb_imfs)
    start = check.seed(reject, seed)
    phases = check.ensemble_nbphases(reject, nbphases, x.dtype.kind == "c")
    workers = check.threads(reject, threads)
    curve = check.spline(reject, spline)
    t = check.increasing(reject, t)
    return Checked(reject, t, x, EnsemblePlan(method, amplitude, members, count, most, start, phases, workers, curve))


def run_ensemble(checked: Checked, stacklevel: int = 3) -> Rows:
    """The ensemble decomposition of one checked signal."""
    reject, t, x, plan = checked
    try:
        rows, counts, too_many = _native.ensemble(plan.method, t, x, plan.noise, plan.ensemble, plan.iterations,
                                                  plan.nb_imfs, plan.seed, plan.nbphases, plan.threads, plan.spline)
    except ValueError as e:
        # What the engine refuses beyond these checks (a signal too long
        # for the records).
        raise reject.value(str(e)) from None
    return finish(reject, rows, counts, too_many, stacklevel + 1)


def eemd(x: ArrayLike, t: Optional[ArrayLike] = None, noise: float = check.NOISE, ensemble: Count = check.ENSEMBLE,
         iterations: Count = check.ITERATIONS, nb_imfs: Count = check.ENSEMBLE_NB_IMFS, seed: int = check.SEED,
         nbphases: Count = check.NBPHASES, *, threads: int = check.THREADS,
         spline: str = check.ENSEMBLE_SPLINE) -> Rows:
    """Ensemble EMD: the mean over `ensemble` members of the decompositions
    of x + noise * sd(x) * w into nb_imfs IMFs (0: floor(log2 n) - 1) with
    `iterations` sifting iterations each, the noises w in pairs (+w, -w).
    A complex x gets circular complex noise and the local mean of its
    projections on nbphases directions (a real x takes no nbphases).
    spline: the members' envelopes, as emd's; the default not-a-knot bends
    the ends of slow modes least ("natural" gives eemdc's rows). A complex
    x's members draw each coordinate's curve with it as cemd2 does."""
    return run_ensemble(check_ensemble("eemd", _native.EEMD, x, t, noise, ensemble, iterations, nb_imfs, seed,
                                       nbphases, threads, spline))


def ceemdan(x: ArrayLike, t: Optional[ArrayLike] = None, noise: float = check.NOISE, ensemble: Count = check.ENSEMBLE,
            iterations: Count = check.ITERATIONS, nb_imfs: Count = check.ENSEMBLE_NB_IMFS, seed: int = check.SEED,
            nbphases: Count = check.NBPHASES, *, threads: int = check.THREADS,
            spline: str = check.ENSEMBLE_SPLINE) -> Rows:
    """Improved complete EEMD with adaptive noise: each IMF the residue
    less the members' mean local mean of the residue with the noises' own
    IMF of that order added; the rows add up to x. Arguments as eemd."""
    return run_ensemble(check_ensemble("ceemdan", _native.CEEMDAN, x, t, noise, ensemble, iterations, nb_imfs,
                                       seed, nbphases, threads, spline))
