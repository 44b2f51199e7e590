"""What the module adds to the engine: array conversion, the interpreter's
lock, Ctrl-C, the returned arrays and the signal reader."""
import _thread
import gc
import importlib.metadata
import re
import subprocess
import threading
import time
import wave

import numpy as np
import pytest

import emd_c
from emd_c import _arguments
from host_oracle import REPO, build_dir

N = 600
I = np.arange(N)
SIGNAL = np.sin(2 * np.pi * I / 30) + 0.4 * np.sin(2 * np.pi * I / 7) + I / N


def test_array_likes_give_the_rows_of_the_float64_array():
    expected, counts = emd_c.emd(SIGNAL)
    wide = np.zeros(2 * N)
    wide[::2] = SIGNAL
    pandas = pytest.importorskip("pandas")
    for like in [SIGNAL.tolist(), wide[::2], SIGNAL.reshape(1, -1), SIGNAL.reshape(-1, 1),
                 pandas.Series(SIGNAL)]:
        imfs, got = emd_c.emd(like)
        assert imfs.tobytes() == expected.tobytes() and got.tolist() == counts.tolist()
    # float32 samples are widened exactly; the result is that of the widened array.
    narrow = SIGNAL.astype(np.float32)
    assert emd_c.emd(narrow)[0].tobytes() == emd_c.emd(narrow.astype(np.float64))[0].tobytes()
    # A real signal given to a complex function is a complex one with imaginary part 0.
    assert emd_c.cemd2(SIGNAL)[0].tobytes() == emd_c.cemd2(SIGNAL + 0j)[0].tobytes()


def test_no_copy_of_an_array_already_in_shape():
    reject = _arguments.Rejection("emd")
    pandas = pytest.importorskip("pandas")
    series = pandas.Series(SIGNAL)
    for given in [SIGNAL, series, SIGNAL.reshape(1, -1)]:
        assert np.shares_memory(_arguments.signal(reject, given, complex_signal=False), SIGNAL)
    z = SIGNAL * (1 + 1j)
    assert np.shares_memory(_arguments.signal(reject, z, complex_signal=True), z)


def test_results_own_their_rows_and_add_up():
    imfs, counts = emd_c.emd(SIGNAL)
    assert imfs.dtype == np.float64 and imfs.shape == (len(counts) + 1, N) and imfs.flags.c_contiguous
    assert np.abs(imfs.sum(axis=0) - SIGNAL).max() < 1e-12
    row = imfs[0]
    del imfs
    gc.collect()
    assert np.all(np.isfinite(row))  # the storage lives as long as any view of it
    z, _ = emd_c.cemd(SIGNAL * np.exp(1j * I / 5))
    assert z.dtype == np.complex128


def test_threads_decompose_side_by_side_with_the_same_bits():
    rng = np.random.default_rng(3)
    signals = [rng.standard_normal(3000) for _ in range(8)]
    serial = [emd_c.emd_fix(s, iterations=20)[0].tobytes() for s in signals]
    results = [None] * len(signals)

    def work(k):
        results[k] = emd_c.emd_fix(signals[k], iterations=20)[0].tobytes()

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(signals))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == serial


def long_signal():
    rng = np.random.default_rng(5)
    return rng.standard_normal(200_000)


def test_the_lock_is_released_during_a_decomposition():
    x = long_signal()
    entered, finished = threading.Event(), []

    def work():
        entered.set()
        emd_c.emd_fix(x, iterations=400, nb_imfs=1)
        finished.append(time.perf_counter())

    worker = threading.Thread(target=work)
    worker.start()
    entered.wait()
    time.sleep(0.02)
    # With the lock held through the call, this line could only run after it.
    main_ran = time.perf_counter()
    worker.join()
    assert main_ran < finished[0]


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def test_ctrl_c_stops_a_long_call_and_leaks_nothing(watchdog):
    x = long_signal()

    def interrupted():
        timer = threading.Timer(0.15, _thread.interrupt_main)
        timer.start()
        try:
            with pytest.raises(KeyboardInterrupt):
                emd_c.emd_fix(x, iterations=10**7, nb_imfs=1)
        finally:
            timer.cancel()

    interrupted()
    before = resident_bytes()
    for _ in range(6):
        interrupted()
    # One call holds about 10 MB of workspace and rows: six leaked calls would show.
    assert resident_bytes() - before < 20 * 2**20
    assert emd_c.emd_fix(x[:1000])[0].shape[1] == 1000  # the module still works


def test_version_is_the_projects():
    project = re.search(r"^project\(emd_c VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text(), re.M)
    assert emd_c.__version__ == project.group(1) == importlib.metadata.version("emd_c")


def write_wave(path, channels, frames):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(np.asarray(frames, dtype="<i2").tobytes())


def test_read_signal_formats(tmp_path):
    cases = [
        ("one.csv", "x\n1.5\n-2\n3\n", None, [1.5, -2, 3]),
        ("two.tsv", "# comment\n0.5\t1\n1.5\t2\n", [0.5, 1.5], [1, 2]),
        ("three.txt", "0 1 2\n1 3 -4\n", [0, 1], [1 + 2j, 3 - 4j]),
    ]
    for name, text, t, x in cases:
        (tmp_path / name).write_text(text)
        got_t, got_x = emd_c.read_signal(tmp_path / name)
        assert (got_t is None) == (t is None) and (t is None or got_t.tolist() == t)
        assert got_x.tolist() == x and got_x.dtype == (np.complex128 if np.iscomplexobj(x) else np.float64)
    write_wave(tmp_path / "mono.wav", 1, [0, 16384, -32768])
    t, x = emd_c.read_signal(tmp_path / "mono.wav")
    assert t.tolist() == [0, 1 / 8000, 2 / 8000] and x.tolist() == [0, 0.5, -1]
    write_wave(tmp_path / "stereo.wav", 2, [0, 16384, -16384, 8192])
    assert emd_c.read_signal(tmp_path / "stereo.wav")[1].tolist() == [0.5j, -0.5 + 0.25j]


def test_read_signal_errors(tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("0,1\n1,2\n2,3,4\n")
    with pytest.raises(ValueError, match=r"^.*bad\.csv:3: expected 2 values, found 3$"):
        emd_c.read_signal(bad)
    (tmp_path / "empty.csv").write_text("# nothing\n")
    with pytest.raises(ValueError, match="no samples"):
        emd_c.read_signal(tmp_path / "empty.csv")
    with pytest.raises(FileNotFoundError):
        emd_c.read_signal(tmp_path / "missing.csv")


def test_example_signal_is_the_tools(tmp_path):
    # The tool writes its example's rows with the digits that read back exactly.
    tool = build_dir() / "tools" / "emd" / "emd"
    subprocess.run([str(tool), "--quiet", "--output", str(tmp_path / "rows.csv")], cwd=tmp_path, check=True,
                   capture_output=True)
    table = np.loadtxt(tmp_path / "rows.csv", delimiter=",", skiprows=1)
    t, x = emd_c.example_signal()
    imfs, _ = emd_c.emd(x, t)
    assert table[:, 0].tobytes() == t.tobytes()
    assert np.ascontiguousarray(table[:, 1:].T).tobytes() == imfs.tobytes()


@pytest.mark.parametrize("call,message", [
    (lambda: emd_c.emd([0.0, 1, 0, 1, 0], t=[0, 1, 2, 3, np.inf]), "emd: t must be finite and strictly increasing"),
    (lambda: emd_c.cemd([1j, 1, 0], t=[-np.inf, 0, 1]), "cemd: t must be finite and strictly increasing"),
    (lambda: emd_c.emd(SIGNAL, stop=np.nan), "emd: threshold must be a number, got nan"),
    (lambda: emd_c.cemd2(SIGNAL, stop=(0.1, np.nan)), "cemd2: tolerance must be a number, got nan"),
    (lambda: emd_c.emd(SIGNAL, threads=-1), "emd: threads must be at least 0, got -1"),
    (lambda: emd_c.emd_fix(SIGNAL, iterations=0), "emd_fix: iterations must be at least 1, got 0"),
    (lambda: emd_c.emd(np.ones((2, 100))), "emd: x must be a 1-D array of samples, got shape (2, 100)"),
    (lambda: emd_c.emd([]), "emd: x is empty"),
])
def test_refusals_name_the_argument_and_what_it_got(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message
