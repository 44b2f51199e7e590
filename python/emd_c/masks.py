"""Masked sifting of a real signal, against mode mixing: each IMF is the
mean of the IMFs sifted from the residue with a tone (the mask) added at
several phases, so that the tone cancels and what lies well below its
frequency stays out of the IMF. See mask_sift."""
from typing import Optional, Sequence, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _arguments as check
from . import _native
from .decompose import Checked, Count, Rows, Stop, check_emd, finish

__all__ = ["mask_sift"]

Frequencies = Union[float, Sequence[float], np.ndarray, None]


class MaskPlan:
    """The checked masks of one call: frequencies (None: automatic),
    amplitudes (None: the residue's deviation), fs (0: none), phases."""

    def __init__(self, masks, amplitudes, fs, phases):
        self.masks, self.amplitudes, self.fs, self.phases = masks, amplitudes, fs, phases


def check_mask_sift(fname, x, t, fs, masks, amplitude, phases, stop, nb_imfs, criterion, sd, s_number,
                    max_iterations, iterations, spline, threads) -> Checked:
    reject = check.Rejection(fname)
    rate = check.sampling_rate(reject, fs, t)
    checked = check_emd(fname, x, t, stop, nb_imfs, threads, spline, criterion, sd, s_number, max_iterations,
                        iterations)
    frequencies = check.mask_frequencies(reject, masks, check.nyquist(checked.x.size, checked.t, rate))
    amplitudes = check.mask_amplitudes(reject, amplitude, frequencies)
    count = check.mask_phases(reject, phases)
    return checked._replace(plan=(checked.plan, MaskPlan(frequencies, amplitudes, rate or 0.0, count)))


def run_mask_sift(checked: Checked, stacklevel: int = 3) -> Rows:
    reject, t, x, (plan, masks) = checked
    try:
        rows, counts, too_many = _native.mask_sift(t, x, masks.masks, masks.amplitudes, masks.fs, masks.phases,
                                                   plan.ending, plan.threshold, plan.tolerance, plan.iterations,
                                                   plan.nb_imfs, plan.threads, plan.spline, plan.criterion,
                                                   plan.sd, plan.s_number, plan.max_iterations)
    except ValueError as e:
        raise reject.value(str(e)) from None
    return finish(reject, rows, counts, too_many, stacklevel + 1)


def mask_sift(x: ArrayLike, t: Optional[ArrayLike] = None, fs: Optional[float] = None, masks: Frequencies = None,
              amplitude: Frequencies = None, *, phases: int = check.MASK_PHASES, stop: Stop = check.STOP,
              nb_imfs: Count = check.NB_IMFS, criterion: str = "threshold", sd: Optional[float] = None,
              s_number: Optional[int] = None, max_iterations: int = check.MAX_ITERATIONS,
              iterations: Optional[int] = None, spline: str = check.SPLINE, threads: int = check.THREADS) -> Rows:
    """Masked sifting of a real signal; returns (imfs, iterations) as emd.

    IMF k is the mean of the IMFs of r + a_k sin(2 pi f_k t + 2 pi p / P),
    p = 0 .. P - 1 (P = phases, default 2: the mask and its opposite), r
    the residue, each sifted with the options of emd (stop, criterion, sd,
    s_number, max_iterations, iterations, spline); r less IMF k is the next
    residue, and the rows add up to x.

    masks: the frequencies f_k, one per IMF in order, in cycles per unit of
    t, or in Hz with fs (the samples 1/fs apart; not with t); each above 0
    and at most the Nyquist frequency (fs / 2, or half the mean sampling
    rate of t). Once they run out the decomposition goes on by ordinary
    sifting, as emd from that residue (nb_imfs=len(masks): the masked IMFs
    and the residue alone). None or empty: the automatic rule, f_1 the
    zero-crossing frequency (crossings / (2 duration)) of an ordinary
    first IMF, each next mask half that of the masked IMF just found.

    amplitude: None (each mask the standard deviation of the residue it is
    added to), one number for every mask, or one per mask; in the unit of
    x, each finite and at least 0. iterations: the siftings of each IMF
    summed over its phases."""
    return run_mask_sift(check_mask_sift("mask_sift", x, t, fs, masks, amplitude, phases, stop, nb_imfs, criterion,
                                         sd, s_number, max_iterations, iterations, spline, threads))
