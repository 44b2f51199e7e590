"""The result of a decomposition: its IMFs, its residue and how they were
found, with the analyses and pictures one makes of them."""
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any, Dict, Optional, Sequence, Tuple, Union

import numpy as np

if TYPE_CHECKING:
    from matplotlib.figure import Figure

__all__ = ["Decomposition"]

Select = Union[None, int, slice, Sequence[int], np.ndarray]


@dataclass(frozen=True, eq=False)
class Decomposition:
    """A signal split into IMFs and a residue.

    imfs is (k, n), complex128 for a complex signal; residue (n,);
    iterations (k,) the sifting iterations of each IMF (summed over the
    members for an ensemble); signal the samples decomposed. t holds the
    instants given, fs the sampling rate given (at most one of them); method
    and options say how the rows were found. The signal decomposed is ``imfs.sum(axis=0) + residue`` to
    rounding (exactly, for the ensembles' pairs of noises, when even).
    """

    imfs: np.ndarray
    residue: np.ndarray
    iterations: np.ndarray
    t: Optional[np.ndarray] = None
    fs: Optional[float] = None
    signal: Optional[np.ndarray] = None
    method: str = "EMD"
    options: Dict[str, Any] = field(default_factory=dict)

    @classmethod
    def from_rows(cls, rows: np.ndarray, iterations: np.ndarray, **fields: Any) -> "Decomposition":
        """A decomposition from the functions' rows, the residue last."""
        return cls(imfs=rows[:-1], residue=rows[-1], iterations=iterations, **fields)

    def __repr__(self) -> str:
        timing = f", fs={self.fs}" if self.fs is not None else (", t given" if self.t is not None else "")
        kind = "complex " if np.iscomplexobj(self.residue) else ""
        return f"<Decomposition {self.method}: {self.n_imfs} {kind}IMFs of {self.residue.shape[-1]} samples{timing}>"

    @property
    def n_imfs(self) -> int:
        return self.imfs.shape[0]

    @property
    def time(self) -> np.ndarray:
        """The instant of each sample: t, or sample / fs in seconds, or the
        sample's index."""
        if self.t is not None:
            return self.t
        n = self.residue.shape[-1]
        return np.arange(n) / self.fs if self.fs is not None else np.arange(n, dtype=np.float64)

    @property
    def rows(self) -> np.ndarray:
        """The IMFs and the residue as one matrix, the residue last, as the
        functions return them."""
        return np.concatenate([self.imfs, self.residue[np.newaxis]])

    def energies(self) -> np.ndarray:
        """The energy of each IMF: the sum of ``abs(imf) ** 2`` over its samples."""
        return np.sum(np.abs(self.imfs) ** 2, axis=-1)

    def reconstruct(self, select: Select = None, residue: bool = True) -> np.ndarray:
        """The sum of the IMFs chosen by select (an index, a slice, indices
        or a boolean mask; None: all), with the residue when residue is
        true. The rows are added in their order."""
        chosen = self.imfs if select is None else self.imfs[select]
        chosen = chosen.reshape((-1,) + self.residue.shape)
        total = np.zeros_like(self.residue)
        for row in chosen:
            total += row
        if residue:
            total += self.residue
        return total

    def hht(self, **options: Any) -> Tuple[np.ndarray, np.ndarray]:
        """(amplitude, frequency) of every IMF at every sample, the
        frequency in Hz when fs was given; options as emd_c.hht's."""
        from .spectrum import hht
        return hht(self, **options)

    def spectrum(self, **options: Any) -> Tuple[np.ndarray, np.ndarray, np.ndarray, np.ndarray]:
        """The Hilbert spectrum of the IMFs (S, taxis, faxis, marginal),
        in seconds and Hz when fs was given; options as
        emd_c.hilbert_spectrum's."""
        from .spectrum import hilbert_spectrum
        return hilbert_spectrum(self, **options)

    def plot(self, signal: bool = True, **figure: Any) -> "Figure":
        """A matplotlib Figure: the signal (when signal is true), then one
        panel per IMF and the residue, on a shared time axis (seconds when
        fs was given). A complex decomposition shows the real part solid and
        the imaginary part dashed. figure: passed to matplotlib's figure()."""
        from .plotting import plot_rows
        rows = [("IMF %d" % (k + 1), imf) for k, imf in enumerate(self.imfs)] + [("residue", self.residue)]
        if signal:
            rows.insert(0, ("signal", self.reconstruct() if self.signal is None else self.signal))
        return plot_rows(self.time, rows, self._time_label(), f"{self.method}: {self.n_imfs} IMFs", **figure)

    def plot_spectrum(self, **options: Any) -> "Figure":
        """A matplotlib Figure of the Hilbert spectrum of the IMFs in dB,
        in seconds and Hz when fs was given; options as
        emd_c.plot_spectrum's."""
        from .plotting import plot_spectrum
        timed = self.t is not None or self.fs is not None
        if self.fs is not None:
            options.setdefault("time_unit", "s")
        return plot_spectrum(self.rows, self.time if timed else None, **options)

    def _time_label(self) -> str:
        return "t (s)" if self.fs is not None else ("t" if self.t is not None else "sample")
