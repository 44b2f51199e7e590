"""The folder batch script on a local Dask cluster of two workers: rows as
direct calls give them, a bad file recorded without stopping the others, and
a restart that does only what is left."""
import csv
import subprocess
import sys
import wave
from pathlib import Path

import numpy as np

import emd_c

SCRIPT = Path(__file__).resolve().parents[2] / "examples" / "batch" / "decompose_folder.py"


def run(in_dir, out_dir, *options):
    done = subprocess.run([sys.executable, str(SCRIPT), str(in_dir), str(out_dir), "--workers", "2", *options],
                          capture_output=True, text=True, timeout=240)
    return done.returncode, done.stdout + done.stderr


def summary(out_dir):
    with open(out_dir / "summary.csv", newline="") as f:
        return {r["file"]: r for r in csv.DictReader(f)}


def make_folder(folder):
    folder.mkdir()
    i = np.arange(800)
    x = np.sin(2 * np.pi * i / 37) + 0.5 * np.sin(2 * np.pi * i / 9) + i / 800
    np.savetxt(folder / "one.csv", x)
    np.savetxt(folder / "two.tsv", np.c_[i * 0.01, x[::-1]], delimiter="\t")
    np.savetxt(folder / "three.txt", np.c_[i, np.cos(i / 6), np.sin(i / 4)])
    with wave.open(str(folder / "sound.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(1000)
        w.writeframes((x * 8000).astype("<i2").tobytes())
    (folder / "bad.csv").write_text("0,1\n1,2\n2,3,4\n")


def test_batch_on_two_workers_with_a_bad_file_and_a_restart(tmp_path):
    in_dir, out_dir = tmp_path / "in", tmp_path / "out"
    make_folder(in_dir)
    code, output = run(in_dir, out_dir, "--nb-imfs", "3")
    assert code == 1, output
    table = summary(out_dir)
    assert sorted(table) == ["bad.csv", "one.csv", "sound.wav", "three.txt", "two.tsv"]
    assert table["bad.csv"]["status"] == "failed" and "bad.csv:3: expected 2 values, found 3" in table["bad.csv"]["error"]
    for name in ["one.csv", "two.tsv", "three.txt", "sound.wav"]:
        assert table[name]["status"] == "done", table[name]
        saved = np.load(out_dir / f"{name}.npz")
        t, x = emd_c.read_signal(in_dir / name)
        direct = emd_c.cemd(x, t, nb_imfs=3) if np.iscomplexobj(x) else emd_c.emd(x, t, nb_imfs=3)
        assert saved["IMFs"].tobytes() == direct[0].tobytes()
        assert saved["iterations"].tolist() == direct[1].tolist()
        assert saved["T"].tolist() == (np.arange(x.size) if t is None else t).tolist()
        assert str(saved["command"]) == ("cemdc" if np.iscomplexobj(x) else "emdc") and int(saved["nb_imfs"]) == 3
    assert not [p for p in out_dir.iterdir() if p.name.startswith(".")]

    # A restart: the bad file mended and one output lost; the rest is not redone.
    (in_dir / "bad.csv").write_text("0,1\n1,2\n2,3\n")
    (out_dir / "one.csv.npz").unlink()
    kept = (out_dir / "two.tsv.npz").stat().st_mtime_ns
    code, output = run(in_dir, out_dir, "--nb-imfs", "3")
    assert code == 0, output
    table = summary(out_dir)
    assert {n: r["status"] for n, r in table.items()} == {
        "bad.csv": "done", "one.csv": "done", "sound.wav": "skipped", "three.txt": "skipped", "two.tsv": "skipped"}
    assert (out_dir / "two.tsv.npz").stat().st_mtime_ns == kept
    assert (out_dir / "one.csv.npz").exists()


def test_batch_options_as_the_tool_names_them(tmp_path):
    in_dir, out_dir = tmp_path / "in", tmp_path / "out"
    in_dir.mkdir()
    z = np.exp(1j * np.arange(300) / 5) + np.arange(300) / 300
    np.savetxt(in_dir / "z.txt", np.c_[np.arange(300), z.real, z.imag])
    code, output = run(in_dir, out_dir, "--command", "cemdc2_fix", "--iterations", "4", "--nbphases", "6")
    assert code == 0, output
    saved = np.load(out_dir / "z.txt.npz")
    t, x = emd_c.read_signal(in_dir / "z.txt")
    assert saved["IMFs"].tobytes() == emd_c.cemd2_fix(x, t, iterations=4, nbphases=6)[0].tobytes()
    code, output = run(in_dir, tmp_path / "other", "--command", "emdc", "--iterations", "4")
    assert code == 2 and "--iterations does not apply to emdc" in output
