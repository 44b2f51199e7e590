"""Masked sifting from Python: a burst over a slow tone that emd mixes comes
apart; the class gives the function's bits, for any thread count; the
refusals name the argument."""
import numpy as np
import pytest

import emd_c

FS = 1000.0


def burst(n=4000):
    t = np.arange(n) / FS

    def on(a, b):
        inside = (t >= a) & (t <= b)
        return np.where(inside, np.abs(np.sin(np.pi * (t - a) / (b - a))) ** 0.25, 0.0)

    fast = 0.8 * (on(0.6, 1.3) + on(2.2, 3.0)) * np.sin(2 * np.pi * 60 * t)
    slow = np.sin(2 * np.pi * 5 * t + 0.3)
    return fast, slow, fast + slow


def corr(a, b):
    return np.corrcoef(a, b)[0, 1]


def test_a_mask_between_the_tones_separates_them():
    fast, slow, x = burst()
    plain, _ = emd_c.emd(x)
    assert corr(plain[0], fast) < 0.8 and corr(plain[0], slow) > 0.3
    imfs, iterations = emd_c.mask_sift(x, fs=FS, masks=[20.0])
    assert corr(imfs[0], fast) >= 0.95 and corr(imfs[1], slow) >= 0.95
    assert iterations.shape == (imfs.shape[0] - 1,) and iterations[0] > 0
    np.testing.assert_allclose(imfs.sum(axis=0), x, atol=1e-12)
    # The same masks in cycles per unit of t.
    imfs_t, _ = emd_c.mask_sift(x, t=np.arange(x.size) / FS, masks=20.0)
    assert corr(imfs_t[0], fast) >= 0.95


def test_class_function_and_threads_agree():
    _, _, x = burst()
    imfs, iterations = emd_c.mask_sift(x, fs=FS, masks=None, amplitude=0.5, phases=4, nb_imfs=3, threads=1)
    method = emd_c.MaskSift(amplitude=0.5, phases=4, nb_imfs=3, threads=4)
    d = method.decompose(x, fs=FS)
    assert np.array_equal(np.vstack([d.imfs, d.residue]), imfs)
    assert np.array_equal(d.iterations, iterations)
    many = method.decompose_many([x, x[:3000]], fs=FS, threads=2)
    assert np.array_equal(many[0].imfs, d.imfs)
    assert np.array_equal(many[1].imfs, emd_c.MaskSift(amplitude=0.5, phases=4, nb_imfs=3).decompose(x[:3000], fs=FS).imfs)


X = burst(400)[2]


@pytest.mark.parametrize("kwargs,error,message", [
    (dict(masks=[20.0, 600.0], fs=FS), ValueError, "masks[1] must be at most the Nyquist frequency 500.0, got 600.0"),
    (dict(masks=0.6), ValueError, "masks must be at most the Nyquist frequency 0.5, got 0.6"),
    (dict(masks=[np.nan]), ValueError, "masks must be a number, got nan"),
    (dict(masks="20"), TypeError, "masks must be a real number or a sequence of them, got str"),
    (dict(masks=[0.1, 0.05, 0.02], amplitude=[1.0, 2.0]), ValueError,
     "amplitude must be one number or one per mask (3), got 2"),
    (dict(amplitude=[1.0, 2.0]), ValueError, "amplitude must be one number with automatic masks, got 2"),
    (dict(masks=[0.1, 0.05], amplitude=[1.0, np.inf]), ValueError, "amplitude[1] must be finite, got inf"),
    (dict(masks=0.1, amplitude=1j), TypeError, "amplitude must be a real number or a sequence of them, got complex"),
    (dict(fs=FS, t=np.arange(400.0)), ValueError, "t and fs must not be given together"),
    (dict(masks=0.1, phases=65), ValueError, "phases must be at most 64, got 65"),
    (dict(masks=0.1, criterion="cauchy", sd=-1), ValueError, "sd must be at least 0, got -1"),
])
def test_refusals_name_the_argument(kwargs, error, message):
    with pytest.raises(error) as raised:
        emd_c.mask_sift(X, **kwargs)
    assert str(raised.value) == f"mask_sift: {message}"
