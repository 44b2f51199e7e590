"""The module's rows are the host commands' rows, to the bit, and its
refusals the commands' refusals, in Python's words."""

import numpy as np
import pytest

import emd_c
from host_oracle import refused_alike

COMMANDS = {"emd": "emdc", "emd_fix": "emdc_fix", "cemd": "cemdc", "cemd_fix": "cemdc_fix",
            "cemd2": "cemdc2", "cemd2_fix": "cemdc2_fix"}
OPTIONAL = ["third", "nb_imfs", "nbphases"]


def host_args(kwargs):
    """The host's argument list for the same call: T, X, then the optional
    arguments in their positions, empty matrices (the defaults) for gaps."""
    third = kwargs.get("stop", kwargs.get("iterations"))
    values = [third, kwargs.get("nb_imfs"), kwargs.get("nbphases")]
    while values and values[-1] is None:
        values.pop()
    return [kwargs.get("t"), kwargs["x"], *values]


def module_call(fname, kwargs):
    return getattr(emd_c, fname)(**kwargs)


def same_bits(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


rng = np.random.default_rng(7)
i400 = np.arange(400)
SINES = np.sin(2 * np.pi * i400 / 40) + 0.5 * np.sin(2 * np.pi * i400 / 7) + i400 / 400
UNEVEN_T = np.cumsum(rng.uniform(0.2, 1.8, 400))
NOISE = rng.standard_normal(257)
PLANE = np.exp(1j * i400 / 8) + 0.4 * np.exp(-1j * i400 / 3) + i400 / 400
SIGNALS = {
    "sines": dict(x=SINES),
    "uneven instants": dict(x=SINES, t=UNEVEN_T),
    "noise": dict(x=NOISE),
    "one sample": dict(x=[1.5]),
    "five samples": dict(x=[0.0, 1.0, -1.0, 2.0, 0.5]),
    "monotone": dict(x=np.linspace(-1, 3, 100)),
    "constant": dict(x=np.full(64, 2.0)),
}
CASES = []
for name, signal in SIGNALS.items():
    CASES += [("emd", name, signal), ("emd_fix", name, signal)]
CASES += [
    ("emd", "sines, stop pair", dict(x=SINES, stop=(0.1, 0.2))),
    ("emd", "noise, threshold alone", dict(x=NOISE, stop=0.3)),
    ("emd", "noise, a whole stop is the number of IMFs", dict(x=NOISE, stop=2)),
    ("emd", "noise, two IMFs", dict(x=NOISE, nb_imfs=2)),
    ("emd", "sines, no limit past 2**31", dict(x=SINES, nb_imfs=2**32 - 1)),
    ("emd_fix", "noise, 3 iterations, 1 IMF", dict(x=NOISE, iterations=3, nb_imfs=1)),
]
for fname in ["cemd", "cemd2", "cemd_fix", "cemd2_fix"]:
    CASES += [
        (fname, "plane", dict(x=PLANE)),
        (fname, "plane, uneven instants, 3 directions", dict(x=PLANE, t=UNEVEN_T, nbphases=3)),
        (fname, "complex noise, 8 directions, 2 IMFs",
         dict(x=NOISE + 1j * NOISE[::-1], nb_imfs=2, nbphases=8)),
        (fname, "three samples", dict(x=np.array([1 + 1j, -1j, 2.0 + 0j]))),
    ]
CASES += [
    ("cemd", "plane, stop pair", dict(x=PLANE, stop=(0.2, 0.1))),
    ("cemd2_fix", "plane, 1 iteration", dict(x=PLANE, iterations=1)),
]


@pytest.mark.parametrize("fname,name,kwargs", CASES, ids=[f"{c[0]}: {c[1]}" for c in CASES])
def test_rows_are_the_commands_rows(host, fname, name, kwargs):
    expected, expected_counts = host.run(COMMANDS[fname], *host_args(kwargs))
    assert expected is not None, expected_counts
    imfs, counts = module_call(fname, kwargs)
    assert same_bits(imfs, expected)
    assert counts.tolist() == expected_counts.tolist()


X5 = [0.0, 1.0, -1.0, 2.0, 0.5]
Z5 = np.array(X5) * (1 + 1j)
ERRORS = [
    # fname, arguments, exception
    ("emd", dict(x=[]), ValueError),
    ("emd", dict(x=np.ones((2, 3))), ValueError),
    ("emd", dict(x=Z5), TypeError),
    ("emd", dict(x="abc"), TypeError),
    ("emd", dict(x=X5, t=[0, 1, 2]), ValueError),
    ("emd", dict(x=X5, t=np.arange(5) * 1j), TypeError),
    ("emd", dict(x=X5, t=np.ones((2, 2))), ValueError),
    ("emd", dict(x=X5, t=[0, 1, 1, 2, 3]), ValueError),
    ("emd", dict(x=X5, t=[0, 1, np.nan, 2, 3]), ValueError),
    ("emd", dict(x=X5, stop=[0.1, 0.1, 0.1]), ValueError),
    ("emd", dict(x=X5, stop=0.1j), TypeError),
    ("emd", dict(x=X5, stop=0.0), ValueError),
    ("emd", dict(x=X5, stop=1.5), ValueError),
    ("emd", dict(x=X5, stop=(0.1, -0.5)), ValueError),
    ("emd", dict(x=X5, stop=(0.1, 1.0)), ValueError),
    ("emd", dict(x=X5, nb_imfs=-1), ValueError),
    ("emd", dict(x=X5, nb_imfs=1.5), ValueError),
    ("emd", dict(x=X5, nb_imfs=2.0**32), ValueError),
    ("emd", dict(x=X5, nb_imfs=[1, 2]), ValueError),
    ("emd", dict(x=X5, nb_imfs="two"), TypeError),
    # The first problem in the commands' order is the one reported.
    ("emd", dict(x=X5, t=[3, 2, 1, 0, -1], stop=2.0), ValueError),
    ("emd", dict(x=[], t=[0, 1], stop=2.0), ValueError),
    ("emd_fix", dict(x=X5, iterations=1.5), ValueError),
    ("emd_fix", dict(x=X5, iterations=2.0**31), ValueError),
    ("emd_fix", dict(x=X5, iterations=[1, 2]), ValueError),
    ("emd_fix", dict(x=X5, iterations="ten"), TypeError),
    ("cemd", dict(x=np.zeros(0, dtype=complex)), ValueError),
    ("cemd", dict(x=np.ones((3, 3), dtype=complex)), ValueError),
    ("cemd", dict(x="abc"), TypeError),
    ("cemd", dict(x=Z5, t=[0, 1]), ValueError),
    ("cemd", dict(x=Z5, stop=(0.5, 2.0)), ValueError),
    ("cemd2", dict(x=Z5, nbphases=0), ValueError),
    ("cemd2", dict(x=Z5, nbphases=2.5), ValueError),
    ("cemd2", dict(x=Z5, nbphases=[2, 3]), ValueError),
    ("cemd2", dict(x=Z5, nbphases="four"), TypeError),
    ("cemd2", dict(x=Z5, t=[0, 2, 1, 3, 4], nbphases=0), ValueError),
    ("cemd_fix", dict(x=Z5, iterations=-1), ValueError),
    ("cemd_fix", dict(x=Z5, iterations=2.7), ValueError),
    ("cemd_fix", dict(x=Z5, iterations=2.0**33), ValueError),
    ("cemd_fix", dict(x=Z5, iterations=[1, 2]), ValueError),
    ("cemd2_fix", dict(x=Z5, iterations=np.nan), ValueError),
]


@pytest.mark.parametrize("fname,kwargs,error", ERRORS, ids=[f"{e[0]}-{k}" for k, e in enumerate(ERRORS)])
def test_errors_refuse_what_the_commands_refuse(host, fname, kwargs, error):
    rows, message = host.run(COMMANDS[fname], *host_args(kwargs))
    assert rows is None, "the command accepted these arguments"
    with pytest.raises(error) as raised:
        module_call(fname, kwargs)
    assert refused_alike(fname, message, str(raised.value)), (message, str(raised.value))
