"""Empirical Mode Decomposition of real and complex signals.

    import emd_c
    imfs, iterations = emd_c.emd(x)            # rows: the IMFs, then the residue
    imfs, iterations = emd_c.cemd2(z, nbphases=8)
    imfs, iterations = emd_c.ceemdan(x, ensemble=50, seed=1)
    amplitude, frequency = emd_c.hht(imfs)
    S, taxis, faxis, marginal = emd_c.hilbert_spectrum(imfs)
    emd_c.white_noise_test(imfs).significant    # which IMFs are more than noise
"""
from ._native import __version__
from .decompose import cemd, cemd2, cemd2_fix, cemd_fix, emd, emd_fix
from .ensemble import ceemdan, eemd
from .multivariate import memd
from .signals import example_signal, read_signal
from .plotting import plot_spectrum
from .significance import WhiteNoiseTest, white_noise_test
from .spectrum import hht, hilbert_spectrum

__all__ = ["emd", "emd_fix", "cemd", "cemd_fix", "cemd2", "cemd2_fix", "eemd", "ceemdan", "memd", "hht",
           "hilbert_spectrum", "plot_spectrum", "white_noise_test", "WhiteNoiseTest", "read_signal", "example_signal"]
