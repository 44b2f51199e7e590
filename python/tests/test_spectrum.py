"""hht and hilbert_spectrum: the results of hhtc and hhspectrumc to the
bit (the commands leave the residue row out, the functions analyse every
row given), their messages, and the options the commands do not have."""

import numpy as np
import pytest

import emd_c
from host_oracle import refused_alike


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


rng = np.random.default_rng(17)
i500 = np.arange(500)
UNEVEN_T = np.cumsum(rng.uniform(0.4, 1.6, 500))
REAL_IMFS = emd_c.emd(np.sin(2 * np.pi * i500 / 40) + 0.5 * np.sin(2 * np.pi * i500 / 9) + i500 / 500)[0]
PLANE_IMFS = emd_c.cemd2(np.exp(1j * i500 / 7) + 0.4 * np.exp(-1j * i500 / 2) + i500 / 500)[0]
SIGNALS = {
    "real": dict(imfs=REAL_IMFS),
    "real, uneven instants": dict(imfs=REAL_IMFS, t=UNEVEN_T),
    "complex": dict(imfs=PLANE_IMFS),
    "complex, uneven instants": dict(imfs=PLANE_IMFS, t=UNEVEN_T),
    "odd length, 3 rows": dict(imfs=rng.standard_normal((3, 257))),
}


@pytest.mark.parametrize("name", list(SIGNALS))
def test_hht_is_hhtc(host, name):
    kwargs = SIGNALS[name]
    expected = host.results("hhtc", kwargs.get("t"), kwargs["imfs"])
    assert not isinstance(expected, str), expected
    amplitude, frequency = emd_c.hht(kwargs["imfs"][:-1], t=kwargs.get("t"))
    assert amplitude.shape == (kwargs["imfs"].shape[0] - 1, kwargs["imfs"].shape[1])
    assert same_bits(amplitude, expected[0]) and same_bits(frequency, expected[1])


SPECTRA = [(name, kwargs) for name, kwargs in SIGNALS.items()] + [
    ("real, 40 bins", dict(SIGNALS["real"], nb_freq=40)),
    ("complex, uneven, 16 bins from -0.2 to 0.3",
     dict(SIGNALS["complex, uneven instants"], nb_freq=16, fmin=-0.2, fmax=0.3)),
    ("real, 1 bin", dict(SIGNALS["real"], nb_freq=1, fmin=0.01, fmax=0.1)),
]


@pytest.mark.parametrize("name,kwargs", SPECTRA, ids=[s[0] for s in SPECTRA])
def test_hilbert_spectrum_is_hhspectrumc(host, name, kwargs):
    args = [kwargs.get("t"), kwargs["imfs"], kwargs.get("nb_freq")]
    if "fmin" in kwargs:
        args += [kwargs["fmin"], kwargs["fmax"]]
    expected = host.results("hhspectrumc", *args, lhs=3)
    assert not isinstance(expected, str), expected
    S, taxis, faxis, marginal = emd_c.hilbert_spectrum(**dict(kwargs, imfs=kwargs["imfs"][:-1]))
    assert same_bits(S, expected[0])
    assert same_bits(taxis, expected[1].reshape(-1)) and same_bits(faxis, expected[2].reshape(-1))
    assert np.allclose(marginal, S.sum(axis=1), rtol=1e-12, atol=0)


ROWS = np.array([[0.0, 1.0, -1.0, 2.0, 0.5], [1.0, 1.0, 1.0, 1.0, 1.0]])
ERRORS = [
    # fname, arguments, exception
    ("hht", dict(imfs=np.zeros((0, 4))), ValueError),
    ("hht", dict(imfs="abc"), TypeError),
    ("hht", dict(imfs=ROWS, t=[0, 1, 2]), ValueError),
    ("hht", dict(imfs=ROWS, t=np.ones((2, 5))), ValueError),
    ("hht", dict(imfs=ROWS, t=np.arange(5) * 1j), TypeError),
    ("hht", dict(imfs=ROWS, t=[0, 1, 1, 2, 3]), ValueError),
    ("hht", dict(imfs=ROWS, t=[0, 1, 2, 3, np.inf]), ValueError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq=0), ValueError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq=2.5), ValueError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq="many"), TypeError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq=8, fmin=0.1), ValueError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq=8, fmin=np.nan, fmax=1.0), ValueError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq=8, fmin=0.1, fmax=1j), TypeError),
    ("hilbert_spectrum", dict(imfs=ROWS, nb_freq=8, fmin=0.3, fmax=0.3), ValueError),
    # The first problem in the commands' order is the one reported.
    ("hilbert_spectrum", dict(imfs=ROWS, t=[4, 3, 2, 1, 0], nb_freq=0), ValueError),
]


def host_spectrum_args(kwargs):
    args = [kwargs.get("t"), kwargs["imfs"]]
    if "nb_freq" in kwargs:
        args.append(kwargs["nb_freq"])
    if "fmin" in kwargs:
        args.append(kwargs["fmin"])
    if "fmax" in kwargs:
        args.append(kwargs["fmax"])
    return args


@pytest.mark.parametrize("fname,kwargs,error", ERRORS, ids=[f"{e[0]}-{k}" for k, e in enumerate(ERRORS)])
def test_errors_refuse_what_the_commands_refuse(host, fname, kwargs, error):
    command = {"hht": "hhtc", "hilbert_spectrum": "hhspectrumc"}[fname]
    message = host.results(command, *host_spectrum_args(kwargs), lhs=2)
    assert isinstance(message, str), "the command accepted these arguments"
    with pytest.raises(error) as raised:
        getattr(emd_c, fname)(**kwargs)
    assert refused_alike(fname, message.split(": ", 1)[1], str(raised.value)), (message, str(raised.value))


def test_options_beyond_the_command():
    # One IMF of constant amplitude 2 at a tenth of the sampling rate, and a residue.
    i = np.arange(1000)
    imfs = np.vstack([2 * np.cos(2 * np.pi * i / 10), np.full(1000, 0.5)])
    S, taxis, faxis, _ = emd_c.hilbert_spectrum(imfs[:1], nb_time=25, nb_freq=50)
    assert S.shape == (50, 25) and taxis.shape == (25,)
    assert faxis[np.argmax(S.sum(axis=1))] == pytest.approx(0.1, abs=0.5 / 50)
    energy = emd_c.hilbert_spectrum(imfs[:1], nb_time=25, nb_freq=50, energy=True)[0]
    assert energy.sum() == pytest.approx(2 * S.sum(), rel=1e-3)  # 4 per sample against 2
    _, _, log_axis, _ = emd_c.hilbert_spectrum(imfs[:1], nb_freq=12, fmin=0.01, fmax=0.5, log_frequency=True)
    assert np.allclose(log_axis[1:] / log_axis[:-1], (0.5 / 0.01) ** (1 / 12))
    # Every row given is analysed; a decomposition without IMFs has none to show.
    amplitude, frequency = emd_c.hht(imfs)
    assert amplitude.shape == frequency.shape == (2, 1000)
    assert np.allclose(amplitude[1, 100:-100], 0.5) and np.allclose(frequency[0, 100:-100], 0.1)
    bare = emd_c.Decomposition.from_rows(imfs[1:], np.zeros(0, np.int32))
    amplitude, frequency = emd_c.hht(bare)
    assert amplitude.shape == frequency.shape == (0, 1000)
    assert not emd_c.hilbert_spectrum(bare, nb_freq=4)[0].any()


@pytest.mark.parametrize("kwargs,message", [
    (dict(nb_time=-1), "nb_time must be at least 0, got -1"),
    (dict(nb_time=1.5), "nb_time must be a whole number, got 1.5"),
    (dict(fmin=0.0, fmax=0.5, log_frequency=True), "fmin must be positive on a logarithmic frequency axis"),
])
def test_errors_of_the_options_beyond_the_command(kwargs, message):
    with pytest.raises(ValueError) as raised:
        emd_c.hilbert_spectrum(ROWS, **kwargs)
    assert str(raised.value) == f"hilbert_spectrum: {message}"


def test_methods_follow_a_wave_that_turns_faster_at_its_crests():
    # cos(w i + 0.5 sin(w i)): f = w (1 + 0.5 cos(w i)) / 2 pi.
    i = np.arange(4000)
    w = 2 * np.pi * 0.01
    rows = np.vstack([np.cos(w * i + 0.5 * np.sin(w * i)), np.zeros(4000)])
    truth = 0.01 * (1 + 0.5 * np.cos(w * i))
    middle = slice(400, 3600)
    error = {}
    for method in ["hilbert", "nht", "dq", "zc"]:
        amplitude, frequency = emd_c.hht(rows, method=method)
        error[method] = np.median(np.abs(frequency[0, middle] - truth[middle]) / truth[middle])
        # The same bits on one thread as on all of them, also through the spectrum.
        assert same_bits(emd_c.hht(rows, method=method, threads=1)[1], frequency)
        assert same_bits(emd_c.hilbert_spectrum(rows, method=method)[0],
                         emd_c.hilbert_spectrum(rows, method=method, threads=1)[0])
    assert error["dq"] <= error["hilbert"] / 4
    assert error["dq"] < 1e-3 and max(error.values()) < 0.1


@pytest.mark.parametrize("kwargs,error,message", [
    (dict(method="hht"), ValueError, "method must be 'hilbert', 'nht', 'dq' or 'zc', got 'hht'"),
    (dict(method=2), TypeError, "method must be 'hilbert', 'nht', 'dq' or 'zc', got 2"),
    (dict(method="dq", imfs=np.ones((2, 2))), ValueError, "method 'dq' needs rows of at least 3 samples, got 2"),
])
def test_method_errors(kwargs, error, message):
    for fname in ["hht", "hilbert_spectrum"]:
        with pytest.raises(error) as raised:
            getattr(emd_c, fname)(**{"imfs": ROWS, **kwargs})
        assert str(raised.value) == f"{fname}: {message}"


def test_plot_spectrum_draws_into_a_new_figure_or_the_one_given():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    t, x = emd_c.example_signal()
    imfs = emd_c.emd(x, t)[0]
    figure = emd_c.plot_spectrum(imfs, t, time_unit="s", unit="V", title="example")
    assert isinstance(figure, matplotlib.figure.Figure)
    ax = figure.axes[0]
    assert ax.get_title() == "example" and ax.get_ylabel() == "frequency (Hz)"
    # The axis ends a little above the chirp's 50 Hz, not at half the rate (500 Hz).
    assert 50 < ax.get_ylim()[1] < 80
    given = plt.figure()
    assert emd_c.plot_spectrum(imfs, t, figure=given, method="dq", log_frequency=True, marginal=False) is given
    assert given.axes[0].get_yscale() == "log"
    plt.close("all")
    with pytest.raises(ValueError, match="plot_spectrum: db_range must be a positive number of decibels, got 0"):
        emd_c.plot_spectrum(imfs, t, db_range=0)
