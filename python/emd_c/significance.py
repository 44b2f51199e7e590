"""Which IMFs are more than noise: the white-noise test of IMFs, named
imf_significance in the engine and the toolbox.

EMD splits white noise into IMFs whose energy E (mean square) and mean
period T (in samples, from the zero crossings) keep ln E + ln T nearly
constant. The first IMF, which holds the highest frequencies, is taken as
noise and sets that constant; an IMF lies above the spread of noise when
its energy exceeds what white noise of the same length gives at its period
with chance alpha. docs/hilbert-analysis.md derives the spread and shows
its check on many noise draws.
"""
from collections import namedtuple

import numpy as np
from numpy.typing import ArrayLike

from . import _arguments as check
from . import _native

__all__ = ["white_noise_test", "WhiteNoiseTest"]

WhiteNoiseTest = namedtuple("WhiteNoiseTest", ["energy", "period", "bound", "significant"])
WhiteNoiseTest.__doc__ = """Per IMF: energy (mean square), period (mean period in samples),
bound (the energy white noise stays below at that period but with chance
alpha) and significant (energy above bound; never the first IMF, the
reference)."""


def white_noise_test(imfs: ArrayLike, alpha: float = check.ALPHA) -> "WhiteNoiseTest":
    """WhiteNoiseTest of every row of imfs but the last (the residue), as
    the decompositions return them; real rows of at least 3 samples."""
    reject = check.Rejection("white_noise_test")
    rows = check.imf_rows(reject, imfs)
    if rows.dtype.kind == "c":
        raise reject.type("imfs must be real: the test compares the energies of real IMFs")
    level = check.alpha(reject, alpha)
    if rows.shape[0] < 2:
        raise reject.value(f"imfs must hold at least one IMF and the residue, got {rows.shape[0]} row")
    if rows.shape[1] < 3:
        raise reject.value(f"imfs must have rows of at least 3 samples, got {rows.shape[1]}")
    imf_part = rows[:-1]
    if not np.all(np.isfinite(imf_part)):
        raise reject.value("imfs must be finite")
    if not np.any(imf_part[0]):
        raise reject.value("the first IMF has no energy to set the noise level")
    return WhiteNoiseTest(*_native.imf_significance(np.ascontiguousarray(imf_part), level))
