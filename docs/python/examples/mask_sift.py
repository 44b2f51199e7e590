"""Bursts of a 60 Hz tone over a 5 Hz one: EMD's first IMF holds the bursts
and the slow tone between them; a 20 Hz mask keeps each in an IMF of its own."""
import matplotlib.pyplot as plt
import numpy as np

import emd_c

fs = 1000.0
t = np.arange(4000) / fs
bursts = (np.abs(t - 0.95) < 0.35) | (np.abs(t - 2.6) < 0.4)
x = 0.8 * bursts * np.sin(2 * np.pi * 60 * t) + np.sin(2 * np.pi * 5 * t + 0.3)

plain, _ = emd_c.emd(x)
masked, _ = emd_c.mask_sift(x, fs=fs, masks=[20.0])
figure, axes = plt.subplots(2, 2, sharex=True, sharey=True, figsize=(9, 3.6))
for column, (title, rows) in zip(axes.T, [("EMD", plain), ("MaskSift, 20 Hz", masked)]):
    for k, ax in enumerate(column):
        ax.plot(t, rows[k], linewidth=0.5)
        ax.set_ylabel(f"IMF {k + 1}")
    column[0].set_title(title)
    column[-1].set_xlabel("t (s)")
figure.tight_layout()
