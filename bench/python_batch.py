#!/usr/bin/env python3
"""Files per second of examples/batch/decompose_folder.py on a local Dask
cluster of 1, 2 and 4 workers: 200 WAV files of 10^5 samples, emdc_fix with
10 iterations. The rate is the script's own, from the first task submitted to
the last result (the cluster's start is not in it).

    python3 bench/python_batch.py [FILES [SAMPLES]]

Run with the interpreter where emd_c is installed (build/python-venv/bin/python).
"""
import re
import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

SCRIPT = Path(__file__).resolve().parents[1] / "examples" / "batch" / "decompose_folder.py"


def main(files: int, samples: int) -> int:
    with tempfile.TemporaryDirectory() as scratch:
        in_dir, out_dir = Path(scratch) / "in", Path(scratch) / "out"
        in_dir.mkdir()
        rng = np.random.default_rng(1)
        i = np.arange(samples)
        for k in range(files):
            x = np.sin(2 * np.pi * i / rng.uniform(20, 60)) + 0.5 * np.sin(2 * np.pi * i / 7.3) \
                + 0.1 * rng.standard_normal(samples)
            with wave.open(str(in_dir / f"signal{k:03}.wav"), "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(10000)
                w.writeframes((x * 10000).astype("<i2").tobytes())
        print(f"{files} files of {samples} samples, emdc_fix with 10 iterations")
        base = None
        for workers in [1, 2, 4]:
            shutil.rmtree(out_dir, ignore_errors=True)
            done = subprocess.run([sys.executable, str(SCRIPT), str(in_dir), str(out_dir), "--workers", str(workers),
                                   "--command", "emdc_fix", "--iterations", "10"],
                                  capture_output=True, text=True, check=True)
            rate = float(re.search(r"([0-9.]+) files/s", done.stdout).group(1))
            base = base or rate
            print(f"  {workers} worker(s): {rate:7.2f} files/s, speed-up {rate / base:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(*(int(a) for a in sys.argv[1:3])) if len(sys.argv) > 1 else main(200, 10**5))
