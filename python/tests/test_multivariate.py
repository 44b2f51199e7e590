"""memd: shapes, rows, bits and refusals of the multivariate decomposition."""
import numpy as np
import pytest

import emd_c


def _tones(channels, n):
    i = np.arange(n)
    return np.stack([(1 + 0.3 * c) * np.sin(2 * np.pi * i / 40) + 2 * np.sin(2 * np.pi * i / (300 + 50 * c) + c)
                     for c in range(channels)])


@pytest.mark.parametrize("kwargs", [{}, {"criterion": 0.05}, {"criterion": (0.1, 0.1), "max_iterations": 50},
                                    {"noise_channels": 2, "seed": 5}, {"ndirs": 5, "iterations": 3},
                                    {"nb_imfs": 2}])
def test_rows_add_up_to_x(kwargs):
    x = _tones(3, 1500)
    imfs, iterations = emd_c.memd(x, **kwargs)
    assert imfs.ndim == 3 and imfs.shape[1:] == x.shape
    assert iterations.shape == (imfs.shape[0] - 1,)
    np.testing.assert_allclose(imfs.sum(axis=0), x, atol=1e-9)
    if "nb_imfs" in kwargs:
        assert imfs.shape[0] == kwargs["nb_imfs"] + 1


def test_one_channel_has_the_real_decompositions_shape():
    x = _tones(1, 2000)
    imfs, iterations = emd_c.memd(x[0])
    real, real_iterations = emd_c.emd_fix(x[0])
    assert imfs.shape == (real.shape[0], 1, 2000)
    np.testing.assert_allclose(imfs[:, 0, :], real, atol=1e-6)


def test_two_channels_agree_with_cemd_fix_inside():
    # With 2P directions round the circle, opposite directions give the same
    # envelope curves swapped, so the mean is that of cemd_fix's P directions
    # over the half-turn; the end extensions differ (the real rule on each
    # projection against the complex one), so the rows agree away from the
    # ends only.
    x = _tones(2, 3000)
    imfs, _ = emd_c.memd(x, ndirs=8)
    z, _ = emd_c.cemd_fix(x[0] + 1j * x[1], nbphases=4)
    inside = slice(300, 2700)
    first = imfs[0][:, inside]
    assert np.max(np.abs(first[0] - z[0].real[inside])) < 0.02
    assert np.max(np.abs(first[1] - z[0].imag[inside])) < 0.02


def test_same_bits_for_any_thread_count():
    x = _tones(5, 30000)
    one, counts = emd_c.memd(x, nb_imfs=2, threads=1)
    for threads in (3, 0):
        many, many_counts = emd_c.memd(x, nb_imfs=2, threads=threads)
        assert many.tobytes() == one.tobytes()
        np.testing.assert_array_equal(many_counts, counts)


@pytest.mark.parametrize("X, kwargs, error, text", [
    (np.zeros((0, 10)), {}, ValueError, "at least 1 channel, got 0"),
    ([[1.0, 2.0, 3.0], [1.0, 2.0]], {}, ValueError, "different lengths (2, 3)"),
    (np.array([[1.0, 2.0, 3.0], [1.0, np.nan, 2.0]]), {}, ValueError, "channel 1 holds NaN"),
    (np.ones((2, 3, 4)), {}, ValueError, "got 3 dimensions"),
    (np.ones((2, 10), dtype=complex), {}, TypeError, "not of complex128"),
    (np.ones((2, 10)), {"ndirs": 0}, ValueError, "ndirs must be at least 1, got 0"),
    (np.ones((2, 10)), {"noise_channels": -1}, ValueError, "noise_channels must be"),
    (np.ones((2, 10)), {"criterion": 1.5}, ValueError, "criterion: threshold must be less than 1, got 1.5"),
    (np.ones((2, 10)), {"t": np.arange(9.0)}, ValueError, "one instant per sample (10), got 9"),
    (np.ones((2, 10)), {"noise": 0.0, "noise_channels": 1}, ValueError, "noise must be greater than 0, got 0"),
])
def test_refusals(X, kwargs, error, text):
    with pytest.raises(error) as caught:
        emd_c.memd(X, **kwargs)
    assert str(caught.value).startswith("memd: ")
    assert text in str(caught.value)


def test_memd_objects_give_the_functions_rows():
    x = _tones(3, 1200)
    method = emd_c.MEMD(ndirs=12, nb_imfs=3)
    one = method.decompose(x)
    rows, iterations = emd_c.memd(x, ndirs=12, nb_imfs=3)
    assert one.imfs.tobytes() == rows[:-1].tobytes() and one.residue.tobytes() == rows[-1].tobytes()
    np.testing.assert_array_equal(one.iterations, iterations)
    seen = []
    many = method.decompose_many([x, 2 * x], threads=2, progress=lambda done, total: seen.append((done, total)))
    assert many[0].imfs.tobytes() == one.imfs.tobytes()
    assert many[1].residue.shape == (3, 1200)
    assert seen[-1] == (2, 2)
