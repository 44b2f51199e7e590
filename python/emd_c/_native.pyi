# The compiled half of emd_c: calls on arrays the Python half has checked.
from typing import Callable, List, Optional, Tuple

import numpy as np

REAL: int
COMPLEX_CURVES: int
COMPLEX_PROJECTIONS: int
STOPPING_TEST: int
FIXED_ITERATIONS: int
THRESHOLD: int
CAUCHY: int
S_NUMBER: int
EEMD: int
CEEMDAN: int

# (imfs, iterations, too_many_extrema): rows x n, the residue last; one count per row.
EngineRows = Tuple[np.ndarray, np.ndarray, int]
Progress = Optional[Callable[[int, int], object]]

def decompose(kind: int, t: Optional[np.ndarray], x: np.ndarray, ending: int, threshold: float, tolerance: float,
              iterations: int, nb_imfs: int, nbphases: int, threads: int, unsifted_ends: bool, spline: int,
              criterion: int, sd: float, s_number: int, max_iterations: int) -> EngineRows: ...
def mask_sift(t: Optional[np.ndarray], x: np.ndarray, masks: Optional[np.ndarray], amplitudes: Optional[np.ndarray],
              fs: float, phases: int, ending: int, threshold: float, tolerance: float, iterations: int, nb_imfs: int,
              threads: int, spline: int, criterion: int, sd: float, s_number: int, max_iterations: int
              ) -> EngineRows: ...
def envelopes(t: Optional[np.ndarray], x: np.ndarray, spline: int) -> Tuple[np.ndarray, np.ndarray]: ...
def spline_from_name(name: str) -> int: ...
def rows_bound(n: int, nb_imfs: int) -> int: ...
def ensemble(method: int, t: Optional[np.ndarray], x: np.ndarray, noise: float, ensemble: int, iterations: int,
             nb_imfs: int, seed: int, nbphases: int, threads: int, spline: int) -> EngineRows: ...
def ensemble_default_imfs(n: int) -> int: ...
def decompose_many(xs: List[np.ndarray], ts: List[Optional[np.ndarray]], kind: int, ending: int, threshold: float,
                   tolerance: float, iterations: int, nb_imfs: int, nbphases: int, unsifted_ends: bool,
                   spline: int, criterion: int, sd: float, s_number: int, max_iterations: int, threads: int,
                   progress: Progress) -> List[EngineRows]: ...
def ensemble_many(xs: List[np.ndarray], ts: List[Optional[np.ndarray]], complex: bool, method: int, noise: float,
                  ensemble: int, iterations: int, nb_imfs: int, seed: int, nbphases: int, spline: int,
                  threads: int, progress: Progress) -> List[EngineRows]: ...
def hht(t: Optional[np.ndarray], imfs: np.ndarray) -> Tuple[np.ndarray, np.ndarray]: ...
def hilbert_spectrum(t: Optional[np.ndarray], imfs: np.ndarray, nb_freq: int, fmin: float, fmax: float,
                     nb_time: int, log_frequency: bool, energy: bool
                     ) -> Tuple[np.ndarray, np.ndarray, np.ndarray, np.ndarray]: ...
def parse_signal(data: bytes, name: str) -> Tuple[Optional[np.ndarray], np.ndarray]: ...
