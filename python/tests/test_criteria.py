"""The stopping criteria of a decomposition, as emd and EMD, cemd, cemd2 and
ComplexEMD take them."""
import numpy as np
import pytest

import emd_c

T = np.arange(512)
X = np.sin(2 * np.pi * T / 9) + 0.6 * np.sin(2 * np.pi * T / 61) + 0.002 * T


def test_each_criterion_stops_where_the_engine_says():
    plain = emd_c.emd(X)[1]
    # A bound no change can exceed ends each IMF after its first sifting.
    assert set(emd_c.emd(X, criterion="cauchy", sd=1e9)[1]) == {1}
    # More siftings in a row asked of s_number never stop it sooner.
    few, many = (emd_c.emd(X, criterion="s_number", s_number=s)[1] for s in (1, 8))
    assert few[0] < many[0] and many[0] <= 1000
    fixed = emd_c.emd(X, criterion="fixed", iterations=3)
    np.testing.assert_array_equal(fixed[0], emd_c.emd_fix(X, iterations=3)[0])
    assert emd_c.emd(X, max_iterations=2)[1].max() <= 2 < plain.max()
    # The class and the function give the same IMFs (the class keeps the residue apart).
    rows = emd_c.EMD(criterion="s_number", s_number=3).decompose(X)
    np.testing.assert_array_equal(rows.imfs,
                                  emd_c.emd(X, criterion="s_number", s_number=3)[0][:-1])


Z = np.exp(2j * np.pi * T / 9) + 0.6 * np.exp(-2j * np.pi * T / 61) + 0.002 * T


@pytest.mark.parametrize("function,kind", [(emd_c.cemd, "curves"), (emd_c.cemd2, "projections")])
def test_each_criterion_stops_a_complex_decomposition_where_the_engine_says(function, kind):
    plain = function(Z)[1]
    assert set(function(Z, criterion="cauchy", sd=1e9)[1]) == {1}
    few, many = (function(Z, criterion="s_number", s_number=s)[1] for s in (1, 8))
    assert few[0] < many[0] and many[0] <= 1000
    assert function(Z, max_iterations=1)[1].max() <= 1 < plain.max()
    rows = emd_c.ComplexEMD(kind, criterion="s_number", s_number=3).decompose(Z)
    np.testing.assert_array_equal(rows.imfs, function(Z, criterion="s_number", s_number=3)[0][:-1])
    fixed = emd_c.ComplexEMD(kind, criterion="fixed").decompose(Z).rows
    np.testing.assert_array_equal(fixed, (emd_c.cemd_fix if kind == "curves" else emd_c.cemd2_fix)(Z)[0])


@pytest.mark.parametrize("call,text", [
    (lambda: emd_c.cemd(Z, criterion="fixed"), "cemd: criterion must be threshold, cauchy or s_number for a "
                                                "stopping test, got 'fixed' (a fixed number of iterations is the "
                                                "_fix function's)"),
    (lambda: emd_c.cemd2(Z, s_number=2), "cemd2: s_number applies to criterion='s_number', got "
                                          "criterion='threshold'"),
    (lambda: emd_c.ComplexEMD(iterations=4, criterion="cauchy").decompose(Z),
     "ComplexEMD: iterations applies to criterion='fixed', got criterion='cauchy'"),
    (lambda: emd_c.emd(X, criterion="sharp"), "emd: criterion must be one of threshold, cauchy, s_number, fixed, "
                                               "got 'sharp'"),
    (lambda: emd_c.emd(X, sd=0.1), "emd: sd applies to criterion='cauchy', got criterion='threshold'"),
    (lambda: emd_c.emd(X, iterations=4), "emd: iterations applies to criterion='fixed', got criterion='threshold'"),
])
def test_misplaced_options_are_refused(call, text):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == text
