"""Pictures of a decomposition with matplotlib: plot_spectrum draws the
Hilbert spectrum on a decibel scale, as the shell tool does; plot_rows
draws rows one panel each on a shared time axis.

matplotlib is imported when a picture is drawn, so that the package itself
needs only numpy.
"""
from typing import TYPE_CHECKING, Any, Optional, Sequence, Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import _arguments as check
from .decomposition import Decomposition
from .spectrum import hht, hilbert_spectrum

if TYPE_CHECKING:
    from matplotlib.figure import Figure

__all__ = ["plot_spectrum", "plot_rows"]


def _carried_range(imfs, t, method, log_frequency):
    """(fmin, fmax) where the IMFs' amplitude is: up to a little above the
    frequency that all but the strongest half percent of the samples with
    a twentieth of the largest amplitude or more stay below, at most half
    the sampling rate; both signs for complex rows, and on a log axis from
    a little below the weakest half percent. imfs: a Decomposition."""
    amplitude, frequency = hht(imfs, method=method)
    n = imfs.residue.shape[0]
    span = (t[-1] - t[0]) if t is not None and n > 1 else n - 1
    nyquist = 0.5 * (n - 1) / span if n > 1 else 0.5
    strong = amplitude >= 0.05 * amplitude.max() if amplitude.size else np.zeros((0, n), bool)
    carried = np.abs(frequency[strong & np.isfinite(frequency)])
    top = nyquist
    if carried.size:
        high = 1.2 * np.quantile(carried, 0.995, method="lower")
        if 0 < high < nyquist:
            top = high
    if log_frequency:
        positive = carried[carried > 0]
        low = top / 1000
        if positive.size:
            low = max(low, np.quantile(positive, 0.005, method="lower") / 1.2)
        return min(low, top / 2), top
    return (-top if imfs.residue.dtype.kind == "c" else 0.0), top


def plot_spectrum(imfs: ArrayLike, t: Optional[ArrayLike] = None, *, method: str = "hilbert", nb_freq: int = 120,
                  fmin: Optional[float] = None, fmax: Optional[float] = None, log_frequency: bool = False,
                  db_range: float = 40.0, title: Optional[str] = None, time_unit: Optional[str] = None,
                  unit: Optional[str] = None, figure: Optional["Figure"] = None, marginal: bool = True) -> "Figure":
    """The Hilbert spectrum of imfs (as the decompositions return them, the
    residue last) drawn into figure, or a new one: time across, frequency
    up, the mean amplitude of each cell as colour in dB below the largest
    cell, white at db_range below it and under, so that a weak component
    shows as well as a strong one. The frequencies run over [fmin, fmax]
    (each chosen where the IMFs' amplitude is when absent); marginal adds
    the marginal spectrum at the right. title, time_unit (s gives Hz) and
    unit (the signal's) label the picture. Returns the matplotlib Figure."""
    reject = check.Rejection("plot_spectrum")
    rows = check.imf_rows(reject, imfs)
    if isinstance(db_range, bool) or not isinstance(db_range, (int, float, np.integer, np.floating)):
        raise reject.type(f"db_range must be a positive number of decibels, got {db_range!r}")
    if not 0 < db_range < np.inf:
        raise reject.value(f"db_range must be a positive number of decibels, got {db_range!r}")
    instants = check.instants(reject, t)
    # The IMFs alone: the residue, last, is left out.
    imfs_only = Decomposition.from_rows(rows, np.zeros(rows.shape[0] - 1, np.int32), t=instants)
    low, high = _carried_range(imfs_only, instants, method, log_frequency)
    low = low if fmin is None else fmin
    high = high if fmax is None else fmax
    if fmin is not None and fmax is None and not low < high:
        raise reject.value(f"fmin must be below the frequencies the IMFs carry ({high:.4g}); give fmax too")
    S, taxis, faxis, margin = hilbert_spectrum(imfs_only, nb_freq=nb_freq, fmin=low, fmax=high,
                                               nb_time=min(rows.shape[1], 800), log_frequency=log_frequency,
                                               method=method)
    import matplotlib.pyplot as plt

    if figure is None:
        figure = plt.figure(figsize=(10, 4.8))
    grid = figure.add_gridspec(1, 2 if marginal else 1, width_ratios=[5, 1] if marginal else [1])
    ax = figure.add_subplot(grid[0, 0])
    per_bin = rows.shape[1] / S.shape[1]
    mean = S / per_bin
    top = mean.max()
    decibels = np.full(mean.shape, -np.inf)
    if top > 0:
        np.log10(mean / top, out=decibels, where=mean > 0)
        decibels = np.where(mean > 0, 20 * decibels, -np.inf)
    shown = np.ma.masked_less(decibels, -db_range)
    cmap = plt.get_cmap("magma_r").copy()
    cmap.set_bad("white")
    edges_f = np.geomspace(low, high, len(faxis) + 1) if log_frequency else np.linspace(low, high, len(faxis) + 1)
    step = taxis[1] - taxis[0] if len(taxis) > 1 else 1.0
    edges_t = np.concatenate([taxis - step / 2, [taxis[-1] + step / 2]])
    image = ax.pcolormesh(edges_t, edges_f, shown, cmap=cmap, vmin=-db_range, vmax=0, shading="flat")
    if log_frequency:
        ax.set_yscale("log")
    if low < 0 < high:
        ax.axhline(0, color="0.45", linestyle="--", linewidth=0.8)
    time_label = f"t ({time_unit})" if time_unit else "t"
    frequency_unit = "Hz" if time_unit == "s" else (f"cycles per {time_unit}" if time_unit else "cycles per unit of t")
    ax.set_xlabel(time_label)
    ax.set_ylabel(f"frequency ({frequency_unit})")
    ax.set_title(title if title is not None else f"Hilbert spectrum ({rows.shape[0] - 1} IMFs, {method})")
    amplitude_unit = f" {unit}" if unit else ""
    figure.colorbar(image, ax=ax, label=f"amplitude (dB re {top:.3g}{amplitude_unit})")
    if marginal:
        side = figure.add_subplot(grid[0, 1], sharey=ax)
        side.plot(margin / max(margin.max(), np.finfo(float).tiny), faxis, linewidth=0.8)
        side.set_xlabel("marginal (relative)")
        side.tick_params(labelleft=False)
    return figure


def plot_rows(time: np.ndarray, rows: Sequence[Tuple[str, np.ndarray]], time_label: str, title: str,
              **figure: Any) -> "Figure":
    """One panel per (label, row), on a shared time axis; a complex row's
    real part solid and its imaginary part dashed; a multichannel row
    (channels, n) one line per channel, in the same colour in every panel."""
    import matplotlib.pyplot as plt
    figure.setdefault("figsize", (9, 1.4 * len(rows) + 0.6))
    fig, axes = plt.subplots(len(rows), 1, sharex=True, squeeze=False, **figure)
    for ax, (label, row) in zip(axes[:, 0], rows):
        # matplotlib draws one line per column: channels become columns.
        ax.plot(time, row.real.T, linewidth=0.8)
        if np.iscomplexobj(row):
            ax.plot(time, row.imag.T, linewidth=0.8, linestyle="--")
        ax.set_ylabel(label)
    if rows and np.ndim(rows[0][1]) == 2:
        axes[0, 0].legend(["channel %d" % (c + 1) for c in range(len(rows[0][1]))], loc="upper right",
                          fontsize="small", ncol=len(rows[0][1]))
    axes[-1, 0].set_xlabel(time_label)
    fig.suptitle(title)
    fig.tight_layout()
    return fig
