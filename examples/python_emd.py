#!/usr/bin/env python3
"""Decompose the built-in example signal (a chirp, a tone and a slow trend)
with the emd_c module and draw the signal, its IMFs and the residue, then
the Hilbert spectrum of the IMFs.

    python3 examples/python_emd.py [PICTURE.png [SPECTRUM.png]]
        (defaults python-emd.png, and the first name with -spectrum added)
"""
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import emd_c  # noqa: E402


def draw_spectrum(t, imfs, picture: str) -> None:
    figure = emd_c.plot_spectrum(imfs, t, time_unit="s",
                                 title="Hilbert spectrum: the chirp from 20 to 50 Hz and the 4 Hz tone")
    figure.savefig(picture, dpi=100)
    print(f"wrote {picture}")


def main(picture: str, spectrum_picture: str) -> int:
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
    draw_spectrum(t, imfs, spectrum_picture)
    return 0 if error < 1e-12 and len(iterations) >= 2 else 1


if __name__ == "__main__":
    first = Path(sys.argv[1] if len(sys.argv) > 1 else "python-emd.png")
    second = sys.argv[2] if len(sys.argv) > 2 else str(first.with_name(f"{first.stem}-spectrum{first.suffix}"))
    sys.exit(main(str(first), second))
