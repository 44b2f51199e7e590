"""Four channels that share a 12 Hz tone, each with its own amplitude and
phase, and each with a slow tone of its own. MEMD sifts the channels
together, so the shared tone lands in the same IMF of every channel."""
import numpy as np

import emd_c

fs = 250.0
t = np.arange(1000) / fs
rng = np.random.default_rng(1)
X = np.stack([(1.0 + 0.4 * c) * np.sin(2 * np.pi * 12 * t + 0.6 * c)
              + 1.5 * np.sin(2 * np.pi * (1.5 + 0.7 * c) * t + c)
              + 0.05 * rng.standard_normal(t.size) for c in range(4)])

d = emd_c.MEMD(nb_imfs=3).decompose(X, fs=fs)
d.plot()
