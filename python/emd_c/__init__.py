"""Empirical Mode Decomposition of real and complex signals.

    import emd_c
    imfs, iterations = emd_c.emd(x)            # rows: the IMFs, then the residue
    imfs, iterations = emd_c.cemd2(z, nbphases=8)
"""
from .decompose import cemd, cemd2, cemd2_fix, cemd_fix, emd, emd_fix
from .signals import example_signal, read_signal

__all__ = ["emd", "emd_fix", "cemd", "cemd_fix", "cemd2", "cemd2_fix", "read_signal", "example_signal"]
__version__ = "0.1.0"
