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
import numpy as np  # noqa: E402

import emd_c  # noqa: E402


def main(picture: str, spectrum_picture: str) -> int:
    t, x = emd_c.example_signal()
    d = emd_c.EMD().decompose(x, fs=1000.0)
    error = np.abs(d.reconstruct() - x).max()
    print(f"{d.n_imfs} IMFs, sifting iterations {d.iterations.tolist()}, reconstruction error {error:.3g}")

    figure = d.plot()
    figure.suptitle("EMD of the built-in example: a chirp, a 4 Hz tone and a slow trend")
    figure.savefig(picture, dpi=100)
    print(f"wrote {picture}")
    figure = d.plot_spectrum(title="Hilbert spectrum: the chirp from 20 to 50 Hz and the 4 Hz tone")
    figure.savefig(spectrum_picture, dpi=100)
    print(f"wrote {spectrum_picture}")
    return 0 if error < 1e-12 and d.n_imfs >= 2 else 1


if __name__ == "__main__":
    first = Path(sys.argv[1] if len(sys.argv) > 1 else "python-emd.png")
    second = sys.argv[2] if len(sys.argv) > 2 else str(first.with_name(f"{first.stem}-spectrum{first.suffix}"))
    sys.exit(main(str(first), second))
