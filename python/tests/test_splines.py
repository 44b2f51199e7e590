"""The envelopes' splines through Python and the shell tool: each kind's
envelopes and rows, real and complex, the ensembles' default, and the names
refused."""
import subprocess

import numpy as np
import pytest

import emd_c
from host_oracle import build_dir

SPLINES = ["natural", "not-a-knot", "pchip", "akima"]
RANDOM = np.random.default_rng(3)
N = 1200
T = np.cumsum(RANDOM.uniform(0.5, 1.5, N))
X = np.sin(T / 8.0) + 0.5 * np.sin(T / 2.3) + 0.1 * RANDOM.standard_normal(N)
# Two rotations of opposite senses and a drift.
Z = np.exp(1j * T / 2.3) + 0.6 * np.exp(-1j * T / 11.0) + 0.002 * T + 0.05 * RANDOM.standard_normal(N)


@pytest.mark.parametrize("spline", SPLINES)
def test_each_spline_gives_envelopes_and_rows_that_add_up(spline):
    upper, lower = emd_c.envelopes(X, T, spline=spline)
    assert upper.shape == lower.shape == X.shape
    # Through every extremum.
    inner = X[1:-1]
    maxima = 1 + np.flatnonzero((inner > X[:-2]) & (inner > X[2:]))
    minima = 1 + np.flatnonzero((inner < X[:-2]) & (inner < X[2:]))
    np.testing.assert_allclose(upper[maxima], X[maxima], rtol=0, atol=1e-12)
    np.testing.assert_allclose(lower[minima], X[minima], rtol=0, atol=1e-12)
    if spline == "pchip":
        assert upper.max() <= X.max() and lower.min() >= X.min()
    for imfs, _ in (emd_c.emd(X, T, spline=spline), emd_c.emd_fix(X, T, spline=spline),
                    (emd_c.EMD(spline=spline).decompose(X, T).rows, None)):
        np.testing.assert_allclose(imfs.sum(axis=0), X, rtol=0, atol=1e-12)
    for method in (emd_c.eemd, emd_c.ceemdan):
        imfs, _ = method(X, T, ensemble=4, spline=spline)
        np.testing.assert_allclose(imfs.sum(axis=0), X, rtol=0, atol=1e-12)


@pytest.mark.parametrize("spline", SPLINES)
def test_each_spline_gives_complex_rows_that_add_up(spline):
    natural = emd_c.cemd2(Z, T)[0]
    decompositions = [emd_c.cemd(Z, T, spline=spline), emd_c.cemd_fix(Z, T, spline=spline),
                      emd_c.cemd2(Z, T, spline=spline, max_iterations=100), emd_c.cemd2_fix(Z, T, spline=spline),
                      (emd_c.ComplexEMD("curves", spline=spline, criterion="cauchy").decompose(Z, T).rows, None),
                      (emd_c.ComplexEMD(iterations=5, spline=spline).decompose(Z, T).rows, None),
                      emd_c.eemd(Z, T, ensemble=2, spline=spline), emd_c.ceemdan(Z, T, ensemble=2, spline=spline)]
    for imfs, _ in decompositions:
        assert imfs.dtype == np.complex128
        np.testing.assert_allclose(imfs.sum(axis=0), Z, rtol=0, atol=1e-12)
    # The class and the function give the same rows; another spline, other rows.
    ours = emd_c.cemd2(Z, T, spline=spline)[0]
    np.testing.assert_array_equal(emd_c.ComplexEMD(spline=spline).decompose(Z, T).rows, ours)
    assert np.array_equal(ours, natural) == (spline == "natural")


def test_defaults_natural_for_emd_not_a_knot_for_the_ensembles():
    np.testing.assert_array_equal(emd_c.emd(X)[0], emd_c.emd(X, spline="natural")[0])
    np.testing.assert_array_equal(emd_c.envelopes(X)[0], emd_c.envelopes(X, spline="natural")[0])
    for method, cls in ((emd_c.eemd, emd_c.EEMD), (emd_c.ceemdan, emd_c.CEEMDAN)):
        default = method(X, ensemble=4)[0]
        np.testing.assert_array_equal(default, method(X, ensemble=4, spline="not-a-knot")[0])
        np.testing.assert_array_equal(default, cls(ensemble=4).decompose(X).rows)
        np.testing.assert_array_equal(cls(ensemble=4, spline="natural").decompose_many([X, X])[1].rows,
                                      method(X, ensemble=4, spline="natural")[0])
        assert not np.array_equal(default, method(X, ensemble=4, spline="natural")[0])


@pytest.mark.parametrize("call,fname", [
    (lambda s: emd_c.emd(X, spline=s), "emd"),
    (lambda s: emd_c.emd_fix(X, spline=s), "emd_fix"),
    (lambda s: emd_c.eemd(X, spline=s), "eemd"),
    (lambda s: emd_c.envelopes(X, spline=s), "envelopes"),
    (lambda s: emd_c.CEEMDAN(spline=s).decompose(X), "CEEMDAN"),
    (lambda s: emd_c.cemd(Z, spline=s), "cemd"),
    (lambda s: emd_c.cemd2_fix(Z, spline=s), "cemd2_fix"),
    (lambda s: emd_c.ComplexEMD(spline=s).decompose(Z), "ComplexEMD"),
])
def test_a_spline_of_another_name_or_type_is_refused(call, fname):
    with pytest.raises(ValueError) as raised:
        call("cubic")
    assert str(raised.value) == f"{fname}: spline must be one of natural, not-a-knot, pchip, akima, got 'cubic'"
    with pytest.raises(TypeError) as raised:
        call(2)
    assert str(raised.value) == f"{fname}: spline must be a string, got int"


def test_a_signal_without_envelopes_is_refused():
    with pytest.raises(ValueError, match="^envelopes: x has too few extrema for envelopes$"):
        emd_c.envelopes([0.0, 1.0, 0.0, 1.0, 2.0])


def test_the_tool_takes_spline_and_refuses_other_names(tmp_path):
    path = tmp_path / "x.csv"
    np.savetxt(path, X[:, None])
    emd = str(build_dir() / "tools" / "emd" / "emd")

    def rows(*options):
        out = tmp_path / "rows.csv"
        done = subprocess.run([emd, "--quiet", *options, "-o", str(out), str(path)], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return np.loadtxt(out, delimiter=",", skiprows=1)[:, 1:].T

    np.testing.assert_allclose(rows("--spline", "pchip"), emd_c.emd(X, spline="pchip")[0], rtol=0, atol=1e-12)
    np.testing.assert_allclose(rows("--method", "eemd", "--ensemble", "4", "--spline", "natural"),
                               emd_c.eemd(X, ensemble=4, spline="natural")[0], rtol=0, atol=1e-12)
    # A complex signal: T, real part, imaginary part; cemdc's curves.
    complex_path = tmp_path / "z.csv"
    np.savetxt(complex_path, np.column_stack([T, Z.real, Z.imag]), delimiter=",")
    out = tmp_path / "complex_rows.csv"
    done = subprocess.run([emd, "--quiet", "--spline", "akima", "--criterion", "cauchy", "-o", str(out),
                           str(complex_path)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    table = np.loadtxt(out, delimiter=",", skiprows=1)[:, 1:].T
    np.testing.assert_allclose(table[0::2] + 1j * table[1::2], emd_c.cemd(Z, T, spline="akima", criterion="cauchy")[0],
                               rtol=0, atol=1e-12)
    done = subprocess.run([emd, "--spline", "cubic", str(path)], capture_output=True, text=True)
    assert done.returncode == 2
    assert done.stderr.splitlines()[0] == "emd: --spline: 'cubic' is none of natural, not-a-knot, pchip, akima"
