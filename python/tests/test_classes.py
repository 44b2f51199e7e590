"""The objects: each class against the function it stands for, the
Decomposition's shapes, sums, spectra and pictures, and decompose_many
against decompose bit for bit, for any thread count and Ctrl-C."""
import signal
import subprocess
import sys
import textwrap
import time

import matplotlib
import numpy as np
import pytest

import emd_c

matplotlib.use("Agg")

i = np.arange(1200)
REAL = np.sin(2 * np.pi * i / 50) + 0.6 * np.sin(2 * np.pi * i / 11) * (i > 500) + i / 1200
PLANE = np.exp(1j * i / 9) + 0.4 * np.exp(-2j * i / 5) + i / 1200

# (object, the function it stands for, the signal)
METHODS = [
    (emd_c.EMD(), lambda x: emd_c.emd(x), REAL),
    (emd_c.EMD(iterations=6, nb_imfs=3), lambda x: emd_c.emd_fix(x, iterations=6, nb_imfs=3), REAL),
    (emd_c.ComplexEMD(), lambda x: emd_c.cemd2(x), PLANE),
    (emd_c.ComplexEMD("curves", iterations=4, nbphases=6), lambda x: emd_c.cemd_fix(x, iterations=4, nbphases=6),
     PLANE),
    (emd_c.EEMD(ensemble=8, nb_imfs=4, seed=3), lambda x: emd_c.eemd(x, ensemble=8, nb_imfs=4, seed=3), REAL),
    (emd_c.CEEMDAN(ensemble=6, seed=2), lambda x: emd_c.ceemdan(x, ensemble=6, seed=2), PLANE),
]
IDS = [repr(m[0]) for m in METHODS]


def same_bits(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


@pytest.mark.parametrize("method,function,x", METHODS, ids=IDS)
def test_decompose_is_the_function(method, function, x):
    rows, iterations = function(x)
    d = method.decompose(x, fs=250.0)
    assert same_bits(d.rows, rows) and same_bits(d.iterations, iterations)
    k, n = rows.shape[0] - 1, x.size
    assert d.imfs.shape == (k, n) and d.residue.shape == (n,) and d.iterations.shape == (k,)
    assert np.iscomplexobj(d.imfs) == np.iscomplexobj(x) and d.options == method.options
    assert np.allclose(d.reconstruct(), x, atol=1e-9 * np.abs(x).max())
    if k:
        assert same_bits(d.reconstruct(select=[0], residue=False), d.imfs[0])
        assert np.allclose(d.reconstruct(select=slice(1, None)), x - d.imfs[0])
    assert np.allclose(d.energies(), (np.abs(d.imfs) ** 2).sum(axis=1))
    assert np.allclose(d.time, i / 250.0)


@pytest.mark.parametrize("method,function,x", METHODS, ids=IDS)
def test_spectra_and_pictures_of_the_result(method, function, x):
    d = method.decompose(x, fs=250.0)
    amplitude, frequency = d.hht()
    # The IMFs alone, in Hz: the plain rows' frequency in cycles per sample times fs.
    plain = emd_c.hht(d.imfs) if d.n_imfs else (np.zeros((0, x.size)),) * 2
    assert amplitude.shape == frequency.shape == d.imfs.shape
    assert same_bits(amplitude, plain[0]) and np.array_equal(frequency, plain[1] * 250.0)
    if d.n_imfs:
        assert same_bits(emd_c.hht(d.imfs, fs=250.0)[1], frequency)
    S, taxis, faxis, _ = d.spectrum(nb_freq=32)
    assert S.shape == (32, 1024) and taxis[-1] < x.size / 250.0 and abs(faxis).max() < 125.0
    if d.n_imfs:
        assert same_bits(S, emd_c.hilbert_spectrum(d.imfs, nb_freq=32)[0])
    figure = d.plot()
    assert isinstance(figure, matplotlib.figure.Figure) and len(figure.axes) == d.n_imfs + 2
    assert figure.axes[-1].get_xlabel() == "t (s)"
    assert len(d.plot_spectrum(nb_freq=16).axes) == 3
    matplotlib.pyplot.close("all")


@pytest.mark.parametrize("method,function,x", METHODS, ids=IDS)
def test_decompose_many_is_decompose_for_any_threads(method, function, x):
    signals = [x, x[:700][::-1], x[100:1100] * 3]
    one_by_one = [method.decompose(s) for s in signals]
    for threads in [1, 3, 0]:
        many = method.decompose_many(signals, threads=threads)
        assert all(same_bits(a.rows, b.rows) and same_bits(a.iterations, b.iterations)
                   for a, b in zip(many, one_by_one)), threads


@pytest.mark.parametrize("method,x", [(emd_c.EMD, np.sin(2 * np.pi * i / 40)),
                                      (emd_c.ComplexEMD, np.exp(2j * np.pi * i / 40))], ids=["EMD", "ComplexEMD"])
def test_a_tone_is_an_imf_unless_unsifted_residues_end(method, x):
    kept, ended = method().decompose(x), method(unsifted_ends=True).decompose(x)
    assert kept.n_imfs == 1 and kept.iterations[0] == 0 and same_bits(kept.imfs[0], x)
    assert ended.n_imfs == 0 and same_bits(ended.residue, x)
    assert same_bits(method(unsifted_ends=True).decompose_many([x])[0].rows, ended.rows)


def test_decompose_many_of_a_matrix_with_progress():
    X = np.vstack([REAL, REAL[::-1], 2 * REAL])
    seen = []
    many = emd_c.decompose_many(X, threads=2, progress=lambda done, total: seen.append((done, total)), fs=100.0)
    assert [same_bits(d.rows, emd_c.emd(x)[0]) for d, x in zip(many, X)] == [True] * 3
    assert seen[-1] == (3, 3) and all(t == 3 for _, t in seen) and many[0].fs == 100.0
    with_bar = emd_c.decompose_many(X, progress=True)
    assert [same_bits(a.rows, b.rows) for a, b in zip(with_bar, many)] == [True] * 3

    def stop(done, total):
        raise RuntimeError("enough")
    with pytest.raises(RuntimeError, match="enough"):
        emd_c.decompose_many(X, progress=stop)


@pytest.mark.parametrize("call,error,message", [
    (lambda: emd_c.decompose_many([REAL, np.zeros((2, 3))]), ValueError, "decompose_many: signal 1: EMD: "),
    (lambda: emd_c.decompose_many([REAL], threads=-1), ValueError, "decompose_many: threads must be at least 0"),
    (lambda: emd_c.decompose_many([REAL], progress="yes"), TypeError, "progress must be a callable"),
    (lambda: emd_c.EMD().decompose(REAL, t=i, fs=10.0), ValueError, "t and fs must not be given together"),
    (lambda: emd_c.EMD().decompose(REAL, fs=0), ValueError, "fs must be greater than 0, got 0"),
    (lambda: emd_c.ComplexEMD("circles"), ValueError, "kind must be 'projections' or 'curves'"),
    (lambda: emd_c.hht(REAL, t=i, fs=1.0), ValueError, "t and fs must not be given together"),
])
def test_bad_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_ctrl_c_stops_a_batch(watchdog):
    script = textwrap.dedent("""
        import sys, time, numpy as np, emd_c
        X = [np.random.default_rng(1).standard_normal(20000)] * 4000
        print("ready", flush=True)
        start = time.monotonic()
        try:
            emd_c.decompose_many(X, threads=2)
        except KeyboardInterrupt:
            print("stopped after %.1f s" % (time.monotonic() - start), flush=True)
            sys.exit(0)
        sys.exit(3)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(1.0)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        child.kill()
    assert child.returncode == 0 and out.startswith("stopped"), out
