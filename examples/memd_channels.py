"""Writes four channels that share a 12 Hz tone (with its own amplitude
and phase in each), each with a slow tone of its own, a little noise and a
drift, sampled at 250 Hz for 4 s, as a CSV of one column per channel: the
input of the multivariate picture in docs/.

    python3 examples/memd_channels.py channels.csv
    build/release/tools/emd/emd --command memd --nb-imfs 4 channels.csv --plot docs/memd-example.png
"""
import sys

import numpy as np


def channels(n=1000, rate=250.0):
    t = np.arange(n) / rate
    rng = np.random.default_rng(1)
    columns = []
    for c in range(4):
        shared = (1.0 + 0.4 * c) * np.sin(2 * np.pi * 12 * t + 0.6 * c)
        own = 1.5 * np.sin(2 * np.pi * (1.5 + 0.7 * c) * t + c)
        columns.append(shared + own + 0.05 * rng.standard_normal(n) + 0.3 * c * t)
    return np.stack(columns, axis=1)


if __name__ == "__main__":
    np.savetxt(sys.argv[1] if len(sys.argv) > 1 else "channels.csv", channels(), delimiter=",",
               header="Fz,Cz,Pz,Oz", comments="", fmt="%.17g")
