"""The packaging: a source distribution that carries what it builds, the
wheel built from it installed into a fresh virtual environment, and the
module run there, outside the repository, giving the rows of this one."""
import os
import subprocess
import sys
import tarfile
from pathlib import Path

import numpy as np

import emd_c

PACKAGE = Path(__file__).resolve().parents[1]


def run(*command, cwd):
    done = subprocess.run([str(c) for c in command], cwd=cwd, capture_output=True, text=True, timeout=600,
                          env=dict(os.environ, PYTHONPATH=""))
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def test_wheel_from_the_source_distribution_runs_in_a_fresh_environment(tmp_path):
    run(sys.executable, "setup.py", "-q", "sdist", "-d", tmp_path, cwd=PACKAGE)
    (archive,) = tmp_path.glob("emd_c-*.tar.gz")
    with tarfile.open(archive) as tar:
        tar.extractall(tmp_path / "unpacked")
    (source,) = (tmp_path / "unpacked").iterdir()
    run(sys.executable, "-m", "pip", "wheel", "-q", "--no-build-isolation", "--no-deps", "--no-index", source,
        "-w", tmp_path / "wheels", cwd=tmp_path)
    (wheel,) = (tmp_path / "wheels").glob("emd_c-*.whl")

    venv = tmp_path / "venv"
    run(sys.executable, "-m", "venv", "--system-site-packages", venv, cwd=tmp_path)
    python = venv / "bin" / "python"
    run(python, "-m", "pip", "install", "-q", "--no-deps", "--no-index", wheel, cwd=tmp_path)
    script = ("import sys, numpy as np, emd_c; t, x = emd_c.example_signal(); "
              "np.save(sys.argv[1], emd_c.EMD().decompose(x).rows); print(emd_c.__file__)")
    where = run(python, "-c", script, tmp_path / "rows.npy", cwd=tmp_path)
    assert Path(where.strip()).is_relative_to(venv)
    assert np.load(tmp_path / "rows.npy").tobytes() == emd_c.emd(emd_c.example_signal()[1])[0].tobytes()
