"""white_noise_test: white noise gives at most one IMF above its spread, a
tone in noise its own IMF; the bounds hold their level over many draws;
bad arguments are named."""
import numpy as np
import pytest

import emd_c


def test_noise_and_a_tone_in_noise():
    rng = np.random.default_rng(3)
    for _ in range(5):
        noise = rng.standard_normal(4096)
        assert emd_c.white_noise_test(emd_c.emd(noise)[0]).significant.sum() <= 1
    i = np.arange(4096)
    x = noise + 0.7 * np.sin(2 * np.pi * i / 64)
    imfs = emd_c.emd(x)[0]
    test = emd_c.white_noise_test(imfs)
    # The tone's IMF: the one of period nearest 64 samples, flagged.
    tone = int(np.argmin(np.abs(np.log(test.period / 64))))
    assert abs(test.period[tone] / 64 - 1) < 0.2
    assert test.significant[tone] and not test.significant[0]
    assert len(test.energy) == imfs.shape[0] - 1


def test_level_over_many_noise_draws():
    # The share of noise IMFs (all but the reference) above their bound
    # stays near or under alpha, at two lengths.
    rng = np.random.default_rng(11)
    for n, draws in [(1000, 60), (8192, 25)]:
        flagged = total = 0
        for _ in range(draws):
            test = emd_c.white_noise_test(emd_c.emd(rng.standard_normal(n))[0], alpha=0.1)
            flagged += test.significant[1:].sum()
            total += len(test.significant) - 1
        assert flagged / total < 0.1, (n, flagged, total)


@pytest.mark.parametrize("kwargs,error,message", [
    (dict(alpha=0), ValueError, "alpha must be greater than 0, got 0"),
    (dict(alpha=1.5), ValueError, "alpha must be less than 1, got 1.5"),
    (dict(alpha="5%"), TypeError, "alpha must be a number, got str"),
    (dict(imfs=np.ones((1, 10))), ValueError, "imfs must hold at least one IMF and the residue, got 1 row"),
    (dict(imfs=np.ones((2, 2))), ValueError, "imfs must have rows of at least 3 samples, got 2"),
    (dict(imfs=np.zeros((3, 10))), ValueError, "the first IMF has no energy to set the noise level"),
    (dict(imfs=np.full((2, 10), np.nan)), ValueError, "imfs must be finite"),
    (dict(imfs=np.ones((2, 10)) * 1j), TypeError, "imfs must be real: the test compares the energies of real IMFs"),
])
def test_errors(kwargs, error, message):
    args = {"imfs": np.vstack([np.sin(np.arange(100)), np.zeros(100)]), **kwargs}
    with pytest.raises(error) as raised:
        emd_c.white_noise_test(**args)
    assert str(raised.value) == f"white_noise_test: {message}"
