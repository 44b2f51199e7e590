"""A slow tone with bursts of a fast one: plain EMD mixes the two in its
first IMFs, where the bursts are absent; the ensembles' noise keeps each
tone in an IMF of its own."""
import matplotlib.pyplot as plt
import numpy as np

import emd_c

fs = 500.0
t = np.arange(1500) / fs
burst = (np.abs(t - 0.75) < 0.25) | (np.abs(t - 2.25) < 0.25)
slow, fast = np.sin(2 * np.pi * 4 * t), 0.3 * np.sin(2 * np.pi * 60 * t) * burst
x = slow + fast

methods = [emd_c.EMD(), emd_c.EEMD(ensemble=40, nb_imfs=6, seed=1), emd_c.CEEMDAN(ensemble=40, nb_imfs=6, seed=1)]
figure, axes = plt.subplots(3, len(methods), sharex=True, sharey="row", figsize=(10, 5))
for column, method in zip(axes.T, methods):
    d = method.decompose(x, fs=fs)
    # The IMF that holds most of each tone.
    shown = [int(np.argmax(np.abs(d.imfs @ tone))) for tone in (fast, slow)]
    rows = [("signal", x)] + [(f"IMF {k + 1}", d.imfs[k]) for k in shown]
    for ax, (label, row) in zip(column, rows):
        ax.plot(t, row, linewidth=0.6)
        ax.set_ylabel(label)
    column[0].set_title(method.name)
    column[-1].set_xlabel("t (s)")
figure.tight_layout()
