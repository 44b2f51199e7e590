#!/usr/bin/env python3
"""Decompose the built-in example signal (a chirp, a tone and a slow trend)
with the emd_c module and draw the signal, its IMFs and the residue.

    python3 examples/python_emd.py [PICTURE.png]     (default python-emd.png)
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import emd_c  # noqa: E402


def main(picture: str) -> int:
    t, x = emd_c.example_signal()
    imfs, iterations = emd_c.emd(x, t)
    error = np.abs(imfs.sum(axis=0) - x).max()
    print(f"{len(iterations)} IMFs, sifting iterations {iterations.tolist()}, reconstruction error {error:.3g}")

    rows = [("signal", x)] + [(f"IMF {k + 1}", imf) for k, imf in enumerate(imfs[:-1])] + [("residue", imfs[-1])]
    figure, axes = plt.subplots(len(rows), 1, sharex=True, figsize=(9, 1.6 * len(rows)))
    for ax, (label, row) in zip(axes, rows):
        ax.plot(t, row, linewidth=0.8)
        ax.set_ylabel(label)
    axes[-1].set_xlabel("t (s)")
    figure.suptitle("EMD of the built-in example: a chirp, a 4 Hz tone and a slow trend")
    figure.tight_layout()
    figure.savefig(picture, dpi=100)
    print(f"wrote {picture}")
    return 0 if error < 1e-12 and len(iterations) >= 2 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "python-emd.png"))
