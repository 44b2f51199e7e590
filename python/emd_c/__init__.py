"""Empirical Mode Decomposition of real and complex signals.

    import emd_c
    d = emd_c.EMD().decompose(x, fs=1000.0)    # d.imfs, d.residue, d.iterations
    d.plot(); d.plot_spectrum()
    amplitude, frequency = d.hht()             # in Hz, the IMFs only
    X = [x, x[::2], x[:1000]]                  # signals of any lengths
    many = emd_c.EEMD(seed=1).decompose_many(X, progress=True)

The functions named after the host commands stay, and return the rows with
the residue last:

    imfs, iterations = emd_c.emd(x)
    imfs, iterations = emd_c.cemd2(z, nbphases=8)
    imfs, iterations = emd_c.ceemdan(x, ensemble=50, seed=1)
    imfs, iterations = emd_c.mask_sift(x, fs=1000.0, masks=[20.0])   # against mode mixing
    amplitude, frequency = emd_c.hht(imfs[:-1])
    S, taxis, faxis, marginal = emd_c.hilbert_spectrum(imfs[:-1])
    emd_c.white_noise_test(imfs).significant    # which IMFs are more than noise
"""
from ._native import __version__
from .decompose import cemd, cemd2, cemd2_fix, cemd_fix, emd, emd_fix, envelopes
from .decomposition import Decomposition
from .ensemble import ceemdan, eemd
from .masks import mask_sift
from .multivariate import memd
from .methods import CEEMDAN, EEMD, EMD, MEMD, ComplexEMD, MaskSift, decompose_many
from .signals import example_signal, read_signal
from .plotting import plot_spectrum
from .significance import WhiteNoiseTest, white_noise_test
from .spectrum import hht, hilbert_spectrum

__all__ = ["EMD", "EEMD", "CEEMDAN", "ComplexEMD", "MEMD", "MaskSift", "Decomposition", "decompose_many", "emd", "emd_fix", "cemd",
           "cemd_fix", "cemd2", "cemd2_fix", "envelopes", "mask_sift", "eemd", "ceemdan", "memd", "hht", "hilbert_spectrum", "plot_spectrum",
           "white_noise_test", "WhiteNoiseTest", "read_signal", "example_signal"]
