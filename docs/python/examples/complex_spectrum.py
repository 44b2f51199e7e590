"""A complex signal turning both ways on a slow drift: a 5 Hz rotation
counter-clockwise and a weaker 15 Hz one clockwise. ComplexEMD parts them,
and the Hilbert spectrum of the complex IMFs shows each at its signed
frequency."""
import numpy as np

import emd_c

fs = 100.0
t = np.arange(2000) / fs
z = np.exp(2j * np.pi * 5 * t) + 0.5 * np.exp(-2j * np.pi * 15 * t) + t / 20

d = emd_c.ComplexEMD(nbphases=8).decompose(z, fs=fs)
d.plot_spectrum(nb_freq=80, fmin=-25.0, fmax=25.0)
