"""Bursts of a 60 Hz tone over a 5 Hz one: plain EMD mixes them in its first
two IMFs; masked sifting with a 20 Hz mask keeps each in an IMF of its own.

    build/python-venv/bin/python examples/mask_sift.py docs/mask-sift.png
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

import emd_c

fs = 1000.0
t = np.arange(4000) / fs


def on(a, b):
    return np.where((t >= a) & (t <= b), np.abs(np.sin(np.pi * (t - a) / (b - a))) ** 0.25, 0.0)


fast = 0.8 * (on(0.6, 1.3) + on(2.2, 3.0)) * np.sin(2 * np.pi * 60 * t)
slow = np.sin(2 * np.pi * 5 * t + 0.3)
x = fast + slow

plain, _ = emd_c.emd(x)
masked, _ = emd_c.mask_sift(x, fs=fs, masks=[20.0])
figure, axes = plt.subplots(3, 2, sharex=True, sharey=True, figsize=(8, 4.2))
for column, (title, rows) in zip(axes.T, [("EMD", plain), ("masked sifting, 20 Hz mask", masked)]):
    for ax, (label, row) in zip(column, [("signal", x), ("IMF 1", rows[0]), ("IMF 2", rows[1])]):
        ax.plot(t, row, linewidth=0.5)
        ax.set_ylabel(label)
    column[0].set_title(title)
    column[-1].set_xlabel("t (s)")
figure.tight_layout()
figure.savefig(sys.argv[1] if len(sys.argv) > 1 else "mask-sift.png", dpi=80)
for name, rows in [("EMD", plain), ("masked", masked)]:
    print(f"{name}: IMF 1 ~ burst {np.corrcoef(rows[0], fast)[0, 1]:.3f}, "
          f"IMF 2 ~ slow tone {np.corrcoef(rows[1], slow)[0, 1]:.3f}")
