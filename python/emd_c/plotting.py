"""Pictures of decompositions and spectra, with matplotlib (imported only
when a picture is asked for, so that the package needs it only then)."""
from typing import TYPE_CHECKING, Any, Sequence, Tuple

import numpy as np

if TYPE_CHECKING:
    from matplotlib.figure import Figure

__all__ = ["plot_rows", "plot_spectrum"]


def plot_rows(time: np.ndarray, rows: Sequence[Tuple[str, np.ndarray]], time_label: str, title: str,
              **figure: Any) -> "Figure":
    """One panel per (label, row), on a shared time axis; a complex row's
    real part solid and its imaginary part dashed."""
    import matplotlib.pyplot as plt
    figure.setdefault("figsize", (9, 1.4 * len(rows) + 0.6))
    fig, axes = plt.subplots(len(rows), 1, sharex=True, squeeze=False, **figure)
    for ax, (label, row) in zip(axes[:, 0], rows):
        ax.plot(time, row.real, linewidth=0.8)
        if np.iscomplexobj(row):
            ax.plot(time, row.imag, linewidth=0.8, linestyle="--")
        ax.set_ylabel(label)
    axes[-1, 0].set_xlabel(time_label)
    fig.suptitle(title)
    fig.tight_layout()
    return fig


def plot_spectrum(S: np.ndarray, taxis: np.ndarray, faxis: np.ndarray, marginal: np.ndarray, time_label: str,
                  frequency_label: str, **figure: Any) -> "Figure":
    """The spectrum as an image, amplitudes on a log scale so that the weak
    tail of each ridge shows, and its marginal beside it."""
    import matplotlib.pyplot as plt
    figure.setdefault("figsize", (10, 4.5))
    fig, (ax, side) = plt.subplots(1, 2, sharey=True, gridspec_kw={"width_ratios": [4, 1]}, **figure)
    floor = S[S > 0].min() if S.any() else 1.0
    extent = [taxis[0], taxis[-1], faxis[0], faxis[-1]]
    image = ax.imshow(np.log10(np.maximum(S, floor)), origin="lower", aspect="auto", extent=extent, cmap="magma")
    ax.set_xlabel(time_label)
    ax.set_ylabel(frequency_label)
    fig.colorbar(image, ax=side, label="log10 amplitude")
    side.plot(marginal, faxis, linewidth=0.8)
    side.set_xlabel("marginal")
    fig.tight_layout()
    return fig
